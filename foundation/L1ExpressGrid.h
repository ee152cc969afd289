#pragma once
// Grid utilities that know datasets but not the metadata: group mode, best fit,
// the key values of the selected rows, and columns made from a dataset's fields.

#include <QString>

#include <functional>

class TStringList;
class TZylGrid;
enum class TZylGridColumnClass;
namespace platform {
class DataSet;
class Field;
}

void L1ExpressGrid_SetGroupMode(TZylGrid* grid, bool on);
void L1ExpressGrid_UngroupAll(TZylGrid* grid);
void L1ExpressGrid_ApplyBestFitAll(TZylGrid* grid);
// Focuses the next (or previous) data row in the grid's own order, passing group rows;
// going forward opens a closed group to reach its first row. False, with the focus
// left where it was, when there is no such row.
bool L1ExpressGrid_FocusNextDataRow(TZylGrid* grid, bool forward);
// Puts the dataset on every selected row in selection order, with its controls
// disabled, and calls visit there; the dataset stays on the last one. Returns the
// number of rows visited.
int L1ExpressGrid_ForEachSelectedRecord(TZylGrid* grid, const std::function<void()>& visit);
// Appends the named field's text of every selected row, in selection order; with no
// selection on a single-select grid, the focused row's value. Returns how many
// selected rows were visited (0 when only the focused row was taken).
int L1ExpressGrid_AddIDsOfSelectedRecords(TZylGrid* grid, const QString& fieldName, TStringList& list);
// Deletes the dataset's rows of the selected grid rows, one by one, with the controls
// disabled; a delete that raises stops there, the rows before it stay deleted.
void L1ExpressGrid_DeleteSelectedRecords(TZylGrid* grid);
// The selected rows as text, in grid order: the visible columns' texts joined by tabs,
// one line per row.
QString L1ExpressGrid_SelectedRowsAsText(TZylGrid* grid);
TZylGridColumnClass L1ExpressGrid_ColumnClassForField(const platform::Field* field);
void L1ExpressGrid_CreateColumnsFromDataset(TZylGrid* grid, platform::DataSet* dataSet, bool allFields);
