#pragma once
// Small pieces every sub-editor of the article editor builds its datasets and grids with.

#include "foundation/ZylGridColumn.h"

#include <QString>

class TZylGrid;
namespace platform {
class DataSet;
}

// A field's value as text.
QString FieldText(platform::DataSet* dataSet, const char* field);
// Whether the dataset stands on a row.
bool HasCurrentRecord(platform::DataSet* dataSet);
// Whether the dataset holds a row in edit or insert.
bool IsEditing(platform::DataSet* dataSet);
// A column over a field; a width of 0 keeps the grid's default.
TZylGridColumn* AddGridColumn(TZylGrid* grid, const char* field, const QString& caption, int width, bool visible = true,
                              TZylGridColumnClass columnClass = TZylGridColumnClass::Mask);
