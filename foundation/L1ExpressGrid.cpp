/*
 * Works on a grid and the dataset behind it: grouping, moving the focus, walking, deleting or
 * copying the selected rows, and building columns from fields. Routines that need records go from
 * a grid row to its bookmark and move the dataset there, with the controls disabled meanwhile.
 * Group rows stand for no record, so the selection routines pass over them. The dataset is not
 * moved back afterwards, so callers find it at another record than before.
 */
#include "foundation/L1ExpressGrid.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"


#include <algorithm>

using platform::DataSet;
using platform::Field;

namespace {

QString missingLinkText(const TZylGrid* grid, const QString& link) {
    return QStringLiteral("Grid '%1' must have %2<>nil before calling the L1ExpressGrid_AddIDsOfSelectedRecords routine.")
        .arg(grid->name(), link);
}

// Restores the dataset's controls however the walk ends.
class ControlsDisabled {
public:
    // The source is only borrowed and must outlive this object.
    explicit ControlsDisabled(TZylDataSource* source) : source_(source) { source_->disableControls(); }
    ~ControlsDisabled() { source_->enableControls(); }
    // A copy would enable the controls a second time for one disabling.
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    TZylDataSource* source_;
};

} // namespace

void L1ExpressGrid_SetGroupMode(TZylGrid* grid, bool on) {
    ZYL_ASSERT(grid);
    if (on) {
        grid->setLoadAllRecords(true);
        grid->setGroupPanelVisible(true);
    } else {
        grid->setLoadAllRecords(false);
        // Ungroups before the panel is hidden, so that no grouping stays in force without the
        // panel that shows it.
        L1ExpressGrid_UngroupAll(grid);
        grid->setGroupPanelVisible(false);
    }
}

void L1ExpressGrid_UngroupAll(TZylGrid* grid) {
    ZYL_ASSERT(grid);
    // Runs from the last column down because ungrouping shortens the list. Going upwards with
    // three columns, removing number 0 would move the others to 0 and 1, and the next step would
    // skip one.
    for (int i = grid->groupColumnCount() - 1; i >= 0; --i)
        grid->ungroup(grid->groupColumn(i));
}

void L1ExpressGrid_ApplyBestFitAll(TZylGrid* grid) {
    ZYL_ASSERT(grid);
    grid->applyBestFit();
}

bool L1ExpressGrid_FocusNextDataRow(TZylGrid* grid, bool forward) {
    ZYL_ASSERT(grid);
    int row = grid->focusedRow();
    do {
        row += forward ? 1 : -1;
        // Opened before the loop condition reads rowCount() again. With a closed group in row 4 of
        // a 5-row grid, opening it adds rows, so row 5 now exists and takes the focus. Going
        // backward opens nothing, so the rows of a closed group are passed over.
        if (forward && row < grid->rowCount() && grid->isGroupRow(row) && !grid->groupExpanded(row))
            grid->setGroupExpanded(row, true);
    } while (row >= 0 && row < grid->rowCount() && grid->isGroupRow(row));
    if (row < 0 || row >= grid->rowCount())
        return false;
    grid->setFocusedRow(row);
    return true;
}

int L1ExpressGrid_AddIDsOfSelectedRecords(TZylGrid* grid, const QString& fieldName, TStringList& list) {
    ZYL_ASSERT(grid);
    TZylDataSource* source = grid->dataSource();
    if (!source)
        L1InternalError(missingLinkText(grid, QStringLiteral("Datasource")));
    DataSet* dataSet = source->dataSet();
    if (!dataSet)
        L1InternalError(missingLinkText(grid, QStringLiteral("Datasource.Dataset")));
    // Fetched once; its text follows the dataset's current record, so reading it after each move
    // gives that record's value.
    Field* field = dataSet->fieldByName(fieldName);
    if (grid->selectedRowCount() == 0) {
        // The focused row stands in for a selection only on a single-select grid. With
        // multi-select, an empty selection adds nothing, and a focused group row has no value to
        // add.
        if (!grid->multiSelect() && grid->focusedRow() >= 0 && !grid->isGroupRow(grid->focusedRow())) {
            ControlsDisabled hold(source);
            dataSet->gotoBookmark(grid->rowBookmark(grid->focusedRow()));
            list.add(field->asString());
        }
        return 0;
    }
    return L1ExpressGrid_ForEachSelectedRecord(grid, [&] { list.add(field->asString()); });
}

// The selection is read afresh on each pass, so visit must not change it: a shorter or reordered
// list would make the index skip or repeat rows.
int L1ExpressGrid_ForEachSelectedRecord(TZylGrid* grid, const std::function<void()>& visit) {
    ZYL_ASSERT(grid);
    ZYL_ASSERT(grid->dataSource());
    DataSet* dataSet = grid->dataSource()->dataSet();
    ZYL_ASSERT(dataSet);
    ControlsDisabled hold(grid->dataSource());
    int visited = 0;
    for (int i = 0; i < grid->selectedRowCount(); ++i) {
        // Group rows are neither visited nor counted: with rows 2, 3 and 5 selected and row 3 a
        // group row, the result is 2.
        if (grid->isGroupRow(grid->selectedRow(i)))
            continue;
        dataSet->gotoBookmark(grid->rowBookmark(grid->selectedRow(i)));
        visit();
        ++visited;
    }
    return visited;
}

void L1ExpressGrid_DeleteSelectedRecords(TZylGrid* grid) {
    ZYL_ASSERT(grid);
    ZYL_ASSERT(grid->dataSource());
    DataSet* dataSet = grid->dataSource()->dataSet();
    ZYL_ASSERT(dataSet);
    // Taken first: every delete changes the rows the grid shows.
    QList<TZylGrid::Bookmark> rows;
    for (int i = 0; i < grid->selectedRowCount(); ++i)
        if (!grid->isGroupRow(grid->selectedRow(i)))
            rows << grid->rowBookmark(grid->selectedRow(i));
    {
        // The inner block ends this hold before refresh() runs, so the grid is refreshed with the
        // controls enabled again.
        ControlsDisabled hold(grid->dataSource());
        for (const TZylGrid::Bookmark row : std::as_const(rows)) {
            dataSet->gotoBookmark(row);
            dataSet->deleteRecord();
        }
    }
    grid->refresh();
}

QString L1ExpressGrid_SelectedRowsAsText(TZylGrid* grid) {
    ZYL_ASSERT(grid);
    QList<int> rows;
    for (int i = 0; i < grid->selectedRowCount(); ++i)
        if (!grid->isGroupRow(grid->selectedRow(i)))
            rows << grid->selectedRow(i);
    // The selection comes in the order it was made; sorting rows 7, 2, 5 gives the lines in the
    // order 2, 5, 7.
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const int row : std::as_const(rows)) {
        QStringList cells;
        // Hidden columns are left out, and with them a ROWID column that
        // L1ExpressGrid_CreateColumnsFromDataset made invisible.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->visible())
                cells << grid->cellValue(row, c).toString();
        lines << cells.join(u'\t');
    }
    // The last line also ends with a line break: two rows of two cells give "a\tb\nc\td\n".
    // Without data rows the text is empty, with no lone break.
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

TZylGridColumnClass L1ExpressGrid_ColumnClassForField(const Field* field) {
    ZYL_ASSERT(field);
    // Tested before the data type, because a lookup field has one too: a Boolean lookup field gets
    // a Lookup column, not a Check column.
    if (field->fieldKind() == platform::fkLookup)
        return TZylGridColumnClass::Lookup;
    switch (field->dataType()) {
    case platform::ftBoolean:
        return TZylGridColumnClass::Check;
    case platform::ftDate: case platform::ftDateTime:
        return TZylGridColumnClass::Date;
    case platform::ftBytes: case platform::ftVarBytes: case platform::ftBlob: case platform::ftMemo:
    case platform::ftFmtMemo: case platform::ftParadoxOle: case platform::ftDBaseOle:
        return TZylGridColumnClass::Blob;
    case platform::ftGraphic:
        return TZylGridColumnClass::Graphic;
    case platform::ftTypedBinary:
        return TZylGridColumnClass::Button;
    // Types without a case of their own, such as ftString and ftFloat, are edited as masked text.
    default:
        return TZylGridColumnClass::Mask;
    }
}

// The ROWID the access layer reads with a table's rows is the one field users never see.
void L1ExpressGrid_CreateColumnsFromDataset(TZylGrid* grid, DataSet* dataSet, bool allFields) {
    ZYL_ASSERT(grid);
    ZYL_ASSERT(dataSet);
    ZYL_ASSERT(grid->dataSource());
    grid->beginUpdate();
    // The old columns go before the dataset is exchanged, so none of them is left naming a field
    // of the former one.
    grid->destroyColumns();
    grid->dataSource()->setDataSet(dataSet);
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
        const Field* field = dataSet->field(i);
        const bool visible = !field->isRowId();
        // With fields ROWID, ID and NAME this makes two columns; with allFields it makes three,
        // the first one invisible.
        if (!visible && !allFields)
            continue;
        TZylGridColumn* column = grid->createColumn(L1ExpressGrid_ColumnClassForField(field));
        column->setFieldName(field->fieldName());
        column->setCaption(field->displayLabel());
        column->setVisible(visible);
    }
    grid->endUpdate();
}
