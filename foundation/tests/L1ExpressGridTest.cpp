// Grid utilities over real datasets: column classes, columns made from a dataset,
// key values of selected rows, and group mode.

#include "foundation/L1ExpressGrid.h"
#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylGridExport.h"
#include "foundation/ZylGridGroupPanel.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/Patience.h"
#include "tests/support/TestSession.h"

#include <QApplication>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using platform::DataSet;
using platform::Field;
using platform::FieldDefinition;

namespace {

class GridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        platform::Query q;
        q.setSession(session.get());
        q.setSql(QStringLiteral(
            "create temp table grid_rows (rowid bigint generated always as identity unique, id int, grp text, "
            "sub int, ok boolean, born date, pic bytea)"));
        q.execute();
        q.setSql(QStringLiteral(
            "insert into grid_rows (id, grp, sub, ok, born, pic) values "
            "(10, 'b', 2, true, date '2001-01-01', null), (20, 'a', 1, false, null, '\\x01'), "
            "(30, 'b', 1, null, null, null), (40, 'a', 2, true, null, null), (50, null, 1, false, null, null)"));
        q.execute();
        dataSet = std::make_unique<DataSet>();
        dataSet->setSession(session.get());
        dataSet->setSql(QStringLiteral("select rowid, id, grp, sub, ok, born, pic from grid_rows order by id"));
        dataSet->open();
        grid.setObjectName(QStringLiteral("gridResults"));
        grid.setDataSource(&source);
    }

    QStringList shownIds() const {
        QStringList ids;
        int id = 0;
        while (grid.column(id)->fieldName() != "ID")
            ++id;
        for (int r = 0; r < grid.rowCount(); ++r)
            if (!grid.isGroupRow(r))
                ids << grid.cellValue(r, id).toString();
        return ids;
    }
    int columnOf(const char* fieldName) const {
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.column(c)->fieldName() == QLatin1String(fieldName))
                return c;
        return -1;
    }
    // Each line as shown: a group row's text, a data row's ID.
    QStringList lines() const {
        QStringList out;
        for (int r = 0; r < grid.rowCount(); ++r)
            out << (grid.isGroupRow(r) ? grid.model()->index(r, grid.firstVisibleColumn()).data().toString()
                                       : grid.cellValue(r, columnOf("ID")).toString());
        return out;
    }

    std::unique_ptr<platform::Session> session;
    std::unique_ptr<DataSet> dataSet;
    TZylDataSource source;
    TZylGrid grid;
};

QStringList linesOf(const TStringList& list) {
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list[i];
    return lines;
}

TEST(L1ExpressGridColumnClass, FollowsTheFieldTypeAndLookupKind) {
    using C = TZylGridColumnClass;
    const struct {
        platform::TFieldType type;
        platform::FieldKind kind;
        C expected;
    } cases[] = {
        {platform::ftString, platform::fkLookup, C::Lookup}, {platform::ftBoolean, platform::fkLookup, C::Lookup},
        {platform::ftBoolean, platform::fkData, C::Check},   {platform::ftDate, platform::fkData, C::Date},
        {platform::ftDateTime, platform::fkData, C::Date},   {platform::ftTime, platform::fkData, C::Mask},
        {platform::ftBytes, platform::fkData, C::Blob},      {platform::ftVarBytes, platform::fkData, C::Blob},
        {platform::ftBlob, platform::fkData, C::Blob},       {platform::ftMemo, platform::fkData, C::Blob},
        {platform::ftFmtMemo, platform::fkData, C::Blob},    {platform::ftParadoxOle, platform::fkData, C::Blob},
        {platform::ftDBaseOle, platform::fkData, C::Blob},   {platform::ftGraphic, platform::fkData, C::Graphic},
        {platform::ftTypedBinary, platform::fkData, C::Button}, {platform::ftInteger, platform::fkData, C::Mask},
        {platform::ftOraClob, platform::fkCalculated, C::Mask},
    };
    for (const auto& c : cases) {
        FieldDefinition definition;
        definition.name = QStringLiteral("F");
        definition.type = c.type;
        definition.kind = c.kind;
        const Field field(nullptr, 0, definition);
        EXPECT_EQ(L1ExpressGrid_ColumnClassForField(&field), c.expected) << "type " << c.type << " kind " << c.kind;
    }
}

TEST_F(GridFixture, ColumnsFromDatasetBindEveryFieldInOrderAndHideTheRowid) {
    using C = TZylGridColumnClass;
    const QStringList names{"ID", "GRP", "SUB", "OK", "BORN", "PIC"};
    const QList<C> classes{C::Mask, C::Mask, C::Mask, C::Check, C::Date, C::Blob};
    for (const bool allFields : {false, true}) {
        L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), allFields);
        EXPECT_EQ(source.dataSet(), dataSet.get());
        const int first = allFields ? 1 : 0;
        ASSERT_EQ(grid.columnCount(), names.size() + first) << allFields;
        if (allFields) {
            EXPECT_EQ(grid.column(0)->fieldName(), "ROWID");
            EXPECT_FALSE(grid.column(0)->visible());
        }
        for (int i = 0; i < names.size(); ++i) {
            const TZylGridColumn* column = grid.column(first + i);
            EXPECT_EQ(column->fieldName(), names[i]);
            EXPECT_EQ(column->columnClass(), classes[i]) << names[i].toStdString();
            EXPECT_TRUE(column->visible());
        }
        EXPECT_EQ(grid.rowCount(), 5);
    }
    // The values shown are the dataset's, and reading them left the dataset where it was.
    dataSet->first();
    dataSet->next();
    grid.refresh();
    EXPECT_EQ(dataSet->fieldByName("ID")->asInteger(), 20);
    EXPECT_EQ(grid.cellValue(0, 1).toInt(), 10);
    EXPECT_EQ(grid.focusedRow(), 1);
    EXPECT_FALSE(source.controlsDisabled());
}

// A date shows in the workstation's short format, in a date column and in a column of
// another class that a layout gave it (the result grids' columns are text columns).
TEST_F(GridFixture, ADateShowsInTheWorkstationsShortFormatWhateverItsColumn) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    const QString expected = QLocale().toString(QDate(2001, 1, 1), QLocale::ShortFormat);
    EXPECT_EQ(expected, QStringLiteral("01.01.2001"));
    for (const TZylGridColumnClass columnClass : {TZylGridColumnClass::Date, TZylGridColumnClass::Mask}) {
        TZylGridColumn* born = grid.createColumn(columnClass);
        born->setFieldName(QStringLiteral("BORN"));
        source.setDataSet(dataSet.get());
        grid.refresh();
        EXPECT_EQ(grid.model()->index(0, grid.columnCount() - 1).data().toString(), expected);
    }
    QLocale::setDefault(before);
}

TEST_F(GridFixture, SelectedRowsGiveTheirKeysInSelectionOrder) {
    const struct {
        const char* name;
        bool multiSelect;
        QList<int> selectRows;   // in the order the user picks them
        int focusedRow;          // -1: none
        int expectedResult;
        QStringList expectedIds;
        int expectedPosition;    // id the dataset stands on afterwards
    } cases[] = {
        {"two rows picked backwards", true, {2, 0}, 2, 2, {"30", "10"}, 10},
        {"single select, nothing picked, focused row", false, {}, 1, 0, {"20"}, 20},
        {"multi select, nothing picked", true, {}, 1, 0, {}, 20},
        {"single select, no focus: the dataset stays", false, {}, -1, 0, {}, 20},
        {"single select, one picked", false, {3}, 3, 1, {"40"}, 40},
    };
    L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), false);
    for (const auto& c : cases) {
        grid.setMultiSelect(c.multiSelect);
        grid.refresh();
        grid.clearSelection();
        for (int row : c.selectRows)
            grid.selectionModel()->select(grid.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid.setFocusedRow(c.focusedRow);
        TStringList list;
        list.add(QStringLiteral("kept"));
        EXPECT_EQ(L1ExpressGrid_AddIDsOfSelectedRecords(&grid, QStringLiteral("ID"), list), c.expectedResult) << c.name;
        EXPECT_EQ(linesOf(list), QStringList{"kept"} + c.expectedIds) << c.name;
        EXPECT_EQ(dataSet->fieldByName("ID")->asInteger(), c.expectedPosition) << c.name;
        EXPECT_FALSE(source.controlsDisabled()) << c.name;
    }
}

TEST_F(GridFixture, SelectedKeysWithoutDatasourceOrDatasetAreInternalErrors) {
    TZylDataSource empty;
    TZylGrid loose;
    loose.setObjectName(QStringLiteral("gridLoose"));
    const struct {
        TZylDataSource* source;
        const char* expected;
    } cases[] = {
        {nullptr, "Grid 'gridLoose' must have Datasource<>nil before calling the L1ExpressGrid_AddIDsOfSelectedRecords routine."},
        {&empty, "Grid 'gridLoose' must have Datasource.Dataset<>nil before calling the L1ExpressGrid_AddIDsOfSelectedRecords routine."},
    };
    for (const auto& c : cases) {
        loose.setDataSource(c.source);
        TStringList list;
        try {
            L1ExpressGrid_AddIDsOfSelectedRecords(&loose, QStringLiteral("ID"), list);
            ADD_FAILURE() << "no error for " << c.expected;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
        EXPECT_EQ(list.count(), 0);
    }
}

TEST_F(GridFixture, GroupModeOrdersByGroupsAndOffRemovesEveryGrouping) {
    dataSet->close();
    dataSet->setReadBuffer(2);
    dataSet->open();
    L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), false);
    EXPECT_EQ(shownIds(), (QStringList{"10", "20"})) << "only the rows read so far";

    L1ExpressGrid_SetGroupMode(&grid, true);
    EXPECT_TRUE(grid.loadAllRecords());
    EXPECT_TRUE(grid.groupPanelVisible());
    grid.groupBy(grid.columnByFieldName("GRP"));
    grid.groupBy(grid.columnByFieldName("SUB"));
    EXPECT_EQ(shownIds(), (QStringList{"50", "20", "40", "30", "10"})) << "empty group first, then a/1, a/2, b/1, b/2";

    L1ExpressGrid_SetGroupMode(&grid, false);
    EXPECT_EQ(grid.groupColumnCount(), 0);
    EXPECT_FALSE(grid.groupPanelVisible());
    EXPECT_FALSE(grid.loadAllRecords());
    EXPECT_EQ(shownIds(), (QStringList{"10", "20", "30", "40", "50"})) << "dataset order; all rows are read by now";
}

// Grouped by two columns: a group row per value, nested in the order of the grouping
// columns, each expandable, all collapsed or expanded at once; group rows carry no
// values, are not counted, not exported and passed over by stepping.
TEST_F(GridFixture, GroupRowsNestPerGroupingColumnExpandAndCollapse) {
    L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), false);
    L1ExpressGrid_SetGroupMode(&grid, true);
    grid.groupBy(grid.columnByFieldName("GRP"));
    grid.groupBy(grid.columnByFieldName("SUB"));
    const QString grp = grid.columnByFieldName("GRP")->caption();
    const QString sub = QStringLiteral("    ") + grid.columnByFieldName("SUB")->caption();
    const auto group = [](const QString& caption, bool open, const char* value, int rows) {
        const QString indent = caption.startsWith(u' ') ? QStringLiteral("    ") : QString();
        return indent + (open ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ")) + caption.trimmed()
               + QStringLiteral(" : %1 (%2)").arg(QString::fromUtf8(value)).arg(rows);
    };
    const QStringList expanded{group(grp, true, "", 1), group(sub, true, "1", 1), "50",
                               group(grp, true, "a", 2), group(sub, true, "1", 1), "20", group(sub, true, "2", 1), "40",
                               group(grp, true, "b", 2), group(sub, true, "1", 1), "30", group(sub, true, "2", 1), "10"};
    EXPECT_EQ(lines(), expanded);
    EXPECT_EQ(grid.summaryText(), QStringLiteral(" Antall: 5"));
    EXPECT_EQ(grid.rowBookmark(0), 0u);
    EXPECT_TRUE(grid.cellValue(0, 0).isNull());

    grid.setFocusedRow(expanded.indexOf("40"));
    grid.collapseAll();
    EXPECT_EQ(lines(), (QStringList{group(grp, false, "", 1), group(grp, false, "a", 2), group(grp, false, "b", 2)}));
    EXPECT_EQ(grid.summaryText(), QStringLiteral(" Antall: 5"));
    grid.setGroupExpanded(1, true);
    EXPECT_EQ(lines(), (QStringList{group(grp, false, "", 1), group(grp, true, "a", 2), group(sub, false, "1", 1),
                                    group(sub, false, "2", 1), group(grp, false, "b", 2)}));
    grid.setGroupExpanded(3, true);
    EXPECT_EQ(lines().at(4), "40");
    grid.expandAll();
    EXPECT_EQ(lines(), expanded);
    EXPECT_EQ(grid.focusedRow(), expanded.indexOf("40")) << "the focus stays on its row";

    QTemporaryDir dir;
    ZylGridExportToHTML(&grid, dir.filePath(QStringLiteral("gruppert.html")), true);
    QFile written(dir.filePath(QStringLiteral("gruppert.html")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()).count(QStringLiteral("<tr>")), 6) << "caption and five rows";

    // Stepping goes from data row to data row in the grid's order, opening a closed group
    // on the way forward; the dataset follows.
    grid.setFocusedRow(expanded.indexOf("50"));
    grid.setGroupExpanded(expanded.indexOf("40") - 1, false);
    const auto walk = [&](bool forward) {
        QStringList walked;
        while (L1ExpressGrid_FocusNextDataRow(&grid, forward))
            walked << lines().at(grid.focusedRow());
        return walked;
    };
    EXPECT_EQ(walk(true), (QStringList{"20", "40", "30", "10"}));
    EXPECT_EQ(lines(), expanded);
    EXPECT_EQ(dataSet->fieldByName(QStringLiteral("ID"))->asString(), QStringLiteral("10"));
    EXPECT_EQ(walk(false), (QStringList{"30", "40", "20", "50"}));
    EXPECT_EQ(grid.focusedRow(), expanded.indexOf("50"));
}

// A header dropped on the group panel groups by its column and shows its caption there;
// the caption dropped back on the header ungroups it. Drops of other data do nothing.
TEST_F(GridFixture, TheGroupPanelTakesADraggedHeaderAndGivesItBack) {
    L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), false);
    QWidget owner;
    auto* layout = new QVBoxLayout(&owner);
    TZylGridGroupPanel* panel = grid.groupPanel();
    layout->addWidget(panel);
    layout->addWidget(&grid);
    owner.show();
    EXPECT_FALSE(panel->isVisible());
    L1ExpressGrid_SetGroupMode(&grid, true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->texts(), QStringList{"Dra en eller flere kolonneoverskrifter hit for å gruppere"});
    EXPECT_EQ(panel->backgroundColour(), QColor(128, 128, 128));
    EXPECT_EQ(panel->grab().toImage().pixelColor(panel->width() - 2, panel->height() / 2), QColor(128, 128, 128));
    panel->setBackgroundColour(QColor(10, 20, 30));
    EXPECT_EQ(panel->grab().toImage().pixelColor(panel->width() - 2, panel->height() / 2), QColor(10, 20, 30));

    const auto drop = [](QWidget* target, QMimeData* data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropped);
        delete data;
    };
    const int grp = columnOf("GRP");
    drop(panel, new QMimeData);
    EXPECT_EQ(grid.groupColumnCount(), 0) << "no column in the drag";
    drop(panel, TZylGridGroupPanel::columnMimeData(grp));
    ASSERT_EQ(grid.groupColumnCount(), 1);
    EXPECT_EQ(grid.groupColumn(0), grid.column(grp));
    EXPECT_EQ(panel->texts(), QStringList{grid.column(grp)->caption()});
    EXPECT_TRUE(grid.isGroupRow(0));

    drop(grid.horizontalHeader()->viewport(), TZylGridGroupPanel::columnMimeData(columnOf("SUB")));
    EXPECT_EQ(grid.groupColumnCount(), 1) << "a column not grouped stays as it is";
    drop(grid.horizontalHeader()->viewport(), TZylGridGroupPanel::columnMimeData(grp));
    EXPECT_EQ(grid.groupColumnCount(), 0);
    EXPECT_FALSE(grid.isGroupRow(0));
    EXPECT_EQ(panel->texts(), QStringList{"Dra en eller flere kolonneoverskrifter hit for å gruppere"});
    layout->removeWidget(&grid);
    grid.setParent(nullptr);
}

// A header click sorts by its column, reading every row first; a second click sorts the
// other way; inside groups the rows follow the sort.
TEST_F(GridFixture, AHeaderClickSortsAndASecondClickReverses) {
    dataSet->close();
    dataSet->setReadBuffer(2);
    dataSet->open();
    L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), false);
    grid.resize(600, 300);
    grid.show();
    const int sub = columnOf("SUB");
    QHeaderView* header = grid.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(sub) + 5, 5));
    EXPECT_EQ(grid.sortColumn(), sub);
    EXPECT_EQ(shownIds(), (QStringList{"20", "30", "50", "10", "40"})) << "every row, by SUB, ties in dataset order";
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(sub) + 5, 5));
    EXPECT_FALSE(grid.sortAscending());
    EXPECT_EQ(shownIds(), (QStringList{"10", "40", "20", "30", "50"}));

    L1ExpressGrid_SetGroupMode(&grid, true);
    grid.groupBy(grid.columnByFieldName("GRP"));
    EXPECT_EQ(shownIds(), (QStringList{"50", "40", "20", "10", "30"}));
}

// 250 rows the dataset reads a block at a time, shown by a grid with a column of their own.
struct BlockReadGrid {
    BlockReadGrid() {
        dataSet.setSession(session.get());
        dataSet.setSql(QStringLiteral("select n as id from generate_series(1, 250) n order by n"));
        dataSet.setQueryAllRecords(false);
        dataSet.open();
        source.setDataSet(&dataSet);
        grid.setDataSource(&source);
        L1ExpressGrid_CreateColumnsFromDataset(&grid, &dataSet, false);
    }

    std::unique_ptr<platform::Session> session = testsupport::connectedSession();
    DataSet dataSet;
    TZylDataSource source;
    TZylGrid grid;
};

// A result of more than one block: the grid shows the first block at once and reads the
// rest as the view scrolls to its end; group mode reads every row.
TEST(GridFetchOnDemand, ScrollingReadsTheRestBlockByBlockAndGroupModeReadsAll) {
    BlockReadGrid rows;
    DataSet& dataSet = rows.dataSet;
    TZylGrid& grid = rows.grid;
    grid.resize(300, 200);
    grid.show();
    grid.refresh();
    const int firstBlock = dataSet.readBuffer();
    ASSERT_LT(firstBlock, 250);
    EXPECT_EQ(grid.rowCount(), firstBlock);
    EXPECT_EQ(grid.summaryText(), QStringLiteral(" Antall: %1").arg(firstBlock));

    grid.scrollToBottom();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        grid.scrollToBottom();
        return grid.rowCount() == 250;
    }, testsupport::kPatienceMs));
    for (int row : {0, firstBlock - 1, firstBlock, 249})
        EXPECT_EQ(grid.cellValue(row, 0).toInt(), row + 1) << row;
    EXPECT_EQ(grid.findChild<QLabel*>(QStringLiteral("footer"))->text(), QStringLiteral(" Antall: 250"));

    dataSet.close();
    dataSet.open();
    grid.refresh();
    EXPECT_EQ(grid.rowCount(), firstBlock);
    // Export of all rows reads them all first.
    QTemporaryDir dir;
    ZylGridExportToHTML(&grid, dir.filePath(QStringLiteral("alle.html")), true);
    EXPECT_EQ(grid.rowCount(), 250);
    QFile written(dir.filePath(QStringLiteral("alle.html")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()).count(QStringLiteral("<tr>")), 251);

    dataSet.close();
    dataSet.open();
    grid.refresh();
    L1ExpressGrid_SetGroupMode(&grid, true);
    EXPECT_EQ(grid.rowCount(), 250);
}

// The focus follows the dataset's moves, reading on when the row lies past the rows the
// grid holds; a row being inserted is left alone until it is posted.
TEST(GridFollowsDataSet, FocusFollowsMovesAndReadsOnToTheRow) {
    BlockReadGrid rows;
    DataSet& dataSet = rows.dataSet;
    TZylGrid& grid = rows.grid;
    grid.refresh();
    grid.setFocusedRow(0);
    dataSet.next();
    EXPECT_EQ(grid.focusedRow(), 1);
    dataSet.last();
    EXPECT_EQ(grid.focusedRow(), 249);
    EXPECT_EQ(grid.rowCount(), 250);
    dataSet.prior();
    EXPECT_EQ(grid.focusedRow(), 248);
    dataSet.insert();
    EXPECT_EQ(grid.focusedRow(), 248);
    EXPECT_EQ(dataSet.state(), platform::dsInsert);
    dataSet.cancel();
}

// A grid reads its rows without moving the dataset: a master's grid leaves the master
// and its detail alone, and a detail's grid shows the rows read for the master's row.
TEST(GridFollowsDataSet, ReadingMovesNothingAndADetailGridFollowsItsMaster) {
    const auto session = testsupport::connectedSession();
    DataSet master;
    master.setSession(session.get());
    master.setSql(QStringLiteral("select n as mid from generate_series(1, 3) n order by n"));
    master.open();
    DataSet detail;
    detail.setSession(session.get());
    detail.setSql(QStringLiteral("select mid * 10 + k as v, mid from (select :mid as mid) m, generate_series(1, mid) k order by k"));
    detail.setMaster(&master);
    detail.setDetailFields(QStringLiteral("MID"));
    detail.open();
    ASSERT_TRUE(master.locate("MID", 2));
    int masterMoves = 0;
    QObject::connect(&master, &DataSet::changed, [&] { ++masterMoves; });
    TZylDataSource masterSource, detailSource;
    masterSource.setDataSet(&master);
    detailSource.setDataSet(&detail);
    TZylGrid masterGrid, detailGrid;
    detailGrid.setDataSource(&detailSource);
    L1ExpressGrid_CreateColumnsFromDataset(&detailGrid, &detail, false);
    const auto detailRows = [&] {
        QStringList rows;
        for (int r = 0; r < detailGrid.rowCount(); ++r)
            rows << detailGrid.cellValue(r, 0).toString();
        return rows.join(u',');
    };
    ASSERT_EQ(detailRows(), "21,22");
    masterGrid.setDataSource(&masterSource);
    L1ExpressGrid_CreateColumnsFromDataset(&masterGrid, &master, false);
    for (bool readAll : {false, true}) {
        L1ExpressGrid_SetGroupMode(&masterGrid, readAll);
        EXPECT_EQ(masterGrid.rowCount(), 3) << readAll;
        EXPECT_EQ(masterMoves, 0) << readAll;
        EXPECT_EQ(master.fieldByName("MID")->asInteger(), 2) << readAll;
        EXPECT_EQ(detailRows(), "21,22") << readAll;
    }
    // The detail tells only of a move when its master moves: its grid reads the new rows.
    for (const auto& [mid, rows] : {std::pair{3, "31,32,33"}, std::pair{1, "11"}}) {
        ASSERT_TRUE(master.locate("MID", mid));
        EXPECT_EQ(detailRows(), rows) << mid;
        EXPECT_EQ(detailGrid.focusedRow(), 0) << mid;
    }
    // Within an update the grid reads them once, as the update ends.
    int resets = 0;
    QObject::connect(detailGrid.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    detailGrid.beginUpdate();
    for (int mid : {2, 3})
        ASSERT_TRUE(master.locate("MID", mid));
    EXPECT_EQ(resets, 0);
    detailGrid.endUpdate();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(detailRows(), "31,32,33");
    EXPECT_EQ(detailGrid.focusedRow(), 0);
}

TEST_F(GridFixture, TheDataSetsOwnDisabledControlsHoldItsSourcesAndGrids) {
    L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), false);
    grid.refresh();
    dataSet->first();
    ASSERT_EQ(grid.focusedRow(), 0);
    int notices = 0;
    QObject counting;  // the fixture's tear-down notifies after `notices` is gone
    QObject::connect(&source, &TZylDataSource::dataChanged, &counting, [&](platform::DataSetChange change, int) {
        ++notices;
        EXPECT_EQ(change, platform::DataSetChange::Scrolled);
    });

    dataSet->disableControls();
    source.disableControls();
    dataSet->disableControls();
    EXPECT_TRUE(source.controlsDisabled());
    dataSet->next();
    dataSet->next();
    EXPECT_EQ(grid.focusedRow(), 0);   // the grid does not follow
    grid.setFocusedRow(4);
    EXPECT_EQ(dataSet->fieldByName("ID")->asInteger(), 30);   // nor move the dataset
    dataSet->enableControls();
    source.enableControls();   // the dataset still holds them
    EXPECT_EQ(notices, 0);
    dataSet->enableControls();
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(source.controlsDisabled());
    EXPECT_EQ(grid.focusedRow(), 2);
    dataSet->enableControls();   // one too many changes nothing
    EXPECT_EQ(notices, 1);
    {
        platform::DataSetControlsDisabled guard(dataSet.get());
        EXPECT_TRUE(source.controlsDisabled());
    }
    EXPECT_FALSE(source.controlsDisabled());
}

// Rows added to the dataset at once reach the grid in one reset, flat and grouped.
TEST_F(GridFixture, RowsAddedAtOnceAreShownInOneReset) {
    L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), false);
    int resets = 0;
    QObject::connect(grid.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    dataSet->appendRows({{QVariant(), 60, QStringLiteral("a"), 3}, {QVariant(), 70, QStringLiteral("c"), 1}});
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(shownIds(), (QStringList{"10", "20", "30", "40", "50", "60", "70"}));
    EXPECT_EQ(grid.focusedRow(), 0) << "the dataset's row stays current";

    L1ExpressGrid_SetGroupMode(&grid, true);
    grid.groupBy(grid.columnByFieldName("GRP"));
    resets = 0;
    dataSet->appendRows({{QVariant(), 80, QStringLiteral("b"), 1}});
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(shownIds(), (QStringList{"50", "20", "40", "60", "10", "30", "80", "70"}));
}

// Columns in the fields' order (the rowid shown) share the dataset's rows, the others
// (the rowid left out) copy them: both show the same values in the same order, flat and
// grouped. Rows the grid holds stay readable after the dataset read others while its
// controls were held, until the grid follows it.
TEST_F(GridFixture, SharedAndCopiedRowsShowTheSameAndOutliveTheRowsTheyCameFrom) {
    const QString select = dataSet->sql();
    for (const bool allFields : {true, false}) {
        SCOPED_TRACE(allFields);
        dataSet->setSql(select);
        dataSet->open();
        L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), allFields);
        EXPECT_EQ(shownIds(), (QStringList{"10", "20", "30", "40", "50"}));
        EXPECT_EQ(grid.cellValue(1, columnOf("GRP")).toString(), "a");
        EXPECT_EQ(grid.cellValue(0, columnOf("BORN")).toDate(), QDate(2001, 1, 1));
        EXPECT_TRUE(grid.cellValue(4, columnOf("GRP")).isNull());
        L1ExpressGrid_SetGroupMode(&grid, true);
        grid.groupBy(grid.columnByFieldName("GRP"));
        EXPECT_EQ(shownIds(), (QStringList{"50", "20", "40", "10", "30"}));
        L1ExpressGrid_SetGroupMode(&grid, false);
        {
            const platform::DataSetControlsDisabled held(dataSet.get());
            dataSet->setSql(QStringLiteral("select rowid, id + 1000 as id, 'ny ' || grp as grp, sub, ok, born, pic "
                                           "from grid_rows order by id desc"));
            dataSet->open();
            EXPECT_EQ(shownIds(), (QStringList{"10", "20", "30", "40", "50"}));
            EXPECT_EQ(grid.cellValue(1, columnOf("GRP")).toString(), "a");
        }
        EXPECT_EQ(shownIds(), (QStringList{"1050", "1040", "1030", "1020", "1010"}));
        EXPECT_EQ(grid.cellValue(1, columnOf("GRP")).toString(), "ny a");
    }
}

// Best fit sizes the shown columns to their texts, leaves a hidden one alone and reads no
// row again.
TEST_F(GridFixture, BestFitSizesOnlyTheShownColumns) {
    L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), true);
    ASSERT_FALSE(grid.column(0)->visible());
    ASSERT_EQ(grid.column(0)->width(), 0);
    int resets = 0;
    QObject::connect(grid.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    L1ExpressGrid_ApplyBestFitAll(&grid);
    EXPECT_EQ(grid.column(0)->width(), 0);
    const int grp = columnOf("GRP");
    EXPECT_GT(grid.column(grp)->width(), 0);
    EXPECT_EQ(grid.column(grp)->width(), grid.columnWidth(grp));
    EXPECT_EQ(resets, 0) << "the rows are not read again";
}

// Of many rows, best fit finds the widest text wherever it lies, also past the first
// thousand rows, and keeps a caption wider than every text whole.
TEST_F(GridFixture, BestFitFindsTheWidestTextAmongManyRows) {
    platform::Query q;
    q.setSession(session.get());
    q.setSql(QStringLiteral("create temp table many_rows as select g as id, case when g = 1400 then repeat('W', 60) "
                            "else 'kort ' || g end as txt, 'x' as smalltext from generate_series(1, 1500) g"));
    q.execute();
    dataSet->close();
    dataSet->setSql(QStringLiteral("select id, txt, smalltext from many_rows order by id"));
    dataSet->open();
    grid.setLoadAllRecords(true);
    L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), true);
    const int small = columnOf("SMALLTEXT");
    grid.column(small)->setCaption(QStringLiteral("Ein lang overskrift"));
    ASSERT_EQ(grid.rowCount(), 1500);
    L1ExpressGrid_ApplyBestFitAll(&grid);
    const int txt = columnOf("TXT");
    EXPECT_GT(grid.columnWidth(txt), grid.fontMetrics().horizontalAdvance(QString(60, u'W')));
    EXPECT_EQ(grid.column(txt)->width(), grid.columnWidth(txt));
    EXPECT_EQ(grid.columnWidth(small), grid.horizontalHeader()->sectionSizeHint(small));
}

// A column nobody sized shows its whole caption however often the rows are read, also
// after the header's font grew and once the header shows the sort indicator.
TEST_F(GridFixture, AColumnNobodySizedShowsItsWholeCaptionAsTheHeaderChanges) {
    L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), true);
    const int grp = columnOf("GRP");
    grid.column(grp)->setCaption(QStringLiteral("Ein lang overskrift til gruppa"));
    QHeaderView* header = grid.horizontalHeader();
    const auto fits = [&] { return grid.columnWidth(grp) >= header->sectionSizeHint(grp); };
    grid.refresh();
    EXPECT_TRUE(fits()) << "first reading";
    const int before = grid.columnWidth(grp);
    grid.refresh();
    EXPECT_EQ(grid.columnWidth(grp), before) << "read again";
    QFont larger = header->font();
    larger.setPointSizeF(larger.pointSizeF() * 3);
    header->setFont(larger);
    grid.refresh();
    EXPECT_TRUE(fits()) << "a larger font";
    EXPECT_GT(grid.columnWidth(grp), before);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(grp, Qt::AscendingOrder);
    grid.refresh();
    EXPECT_TRUE(fits()) << "the sort indicator";
}

// Header sections as wide again as the style gives them: another style's measure.
class WideHeaderStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        const int size = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_HeaderMargin ? size + 40 : size;
    }
};

// A header measures its captions anew once its style is replaced or a style sheet reaches
// it from its grid: a caption keeps fitting, and a wider measure widens its column.
TEST_F(GridFixture, AHeaderWhoseStyleChangesMeasuresItsCaptionsAnew) {
    L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), true);
    const int grp = columnOf("GRP");
    grid.column(grp)->setCaption(QStringLiteral("Ein lang overskrift til gruppa"));
    QHeaderView* header = grid.horizontalHeader();
    grid.refresh();
    int before = grid.columnWidth(grp);
    WideHeaderStyle wide;
    header->setStyle(&wide);
    const auto ownStyle = qScopeGuard([&] { header->setStyle(nullptr); });
    grid.refresh();
    EXPECT_GE(grid.columnWidth(grp), header->sectionSizeHint(grp)) << "another style";
    EXPECT_GT(grid.columnWidth(grp), before) << "another style";
    before = grid.columnWidth(grp);
    grid.setStyleSheet(QStringLiteral("QHeaderView::section { padding-left: 300px; }"));
    grid.refresh();
    EXPECT_GE(grid.columnWidth(grp), header->sectionSizeHint(grp)) << "a style sheet";
    EXPECT_GT(grid.columnWidth(grp), before) << "a style sheet";
}

} // namespace
