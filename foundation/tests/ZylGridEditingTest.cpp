// Editing in the grid: cells edit the dataset's row in place, the copy follows the
// dataset's edits, inserts, posts, cancels and deletes, and the key field names rows.

#include "foundation/L1ExpressGrid.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using platform::DataSet;

namespace {

// Drives a grid bound to a real PostgreSQL table and compares what it displays with what the table
// holds. SetUp commits three rows, opens a dataset over them and builds the grid's columns; the
// tests then write through the grid's model, the keyboard or the dataset itself. They read the
// results back as compact strings, shown() from the grid and stored() from the table. The dataset
// and stored() share one session, so posts show up in stored() before any commit. A second session
// exists to hold a competing row lock.
class GridEditing : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        other = testsupport::connectedSession();
        table = testsupport::uniqueName("grid_edit");
        session->execute(QStringLiteral("drop table if exists %1").arg(table));
        session->executeScript(QStringLiteral(
            "create table %1 (rowid bigint generated always as identity unique, id int, navn text, pic bytea);"
            "insert into %1 (id, navn) values (10, 'a'), (20, 'b'), (30, 'c');").arg(table));
        // Makes the table visible to the other session and fixes the state that a later rollback
        // returns to: three rows, 10, 20 and 30.
        session->commit();
        dataSet = std::make_unique<DataSet>();
        dataSet->setSession(session.get());
        // Posts stay in the open transaction, so a rollback can undo them.
        dataSet->setCommitOnPost(false);
        dataSet->setSql(QStringLiteral("select rowid, id, navn, pic from %1 order by id").arg(table));
        dataSet->open();
        grid.setDataSource(&source);
        L1ExpressGrid_CreateColumnsFromDataset(&grid, dataSet.get(), true);
    }
    void TearDown() override {
        // Goes first because a transaction still open on the table in the other session would make
        // the drop below wait for its lock.
        other.reset();
        // GoogleTest calls TearDown even when SetUp stopped early, so there may be no session yet.
        if (!session) return;
        // Discards uncommitted posts, and also ends a transaction that a failed statement has
        // aborted, in which PostgreSQL would refuse the drop.
        session->rollback();
        session->execute(QStringLiteral("drop table if exists %1").arg(table));
        session->commit();
    }

    int columnOf(const char* field) const { return grid.columnByFieldName(field) ? indexOf(grid.columnByFieldName(field)) : -1; }
    // Searches by pointer on each call instead of remembering positions, since a test may destroy
    // the columns and create others. Gives -1 for a column the grid doesn't hold.
    int indexOf(const TZylGridColumn* column) const {
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.column(c) == column)
                return c;
        return -1;
    }
    QModelIndex cell(int row, const char* field) const { return grid.model()->index(row, columnOf(field)); }
    // Each row as "ID|NAVN" ("-" for null, "#" a group row), the row being inserted included.
    QString shown() const {
        QStringList rows;
        for (int r = 0; r < grid.rowCount(); ++r) {
            if (grid.isGroupRow(r)) {
                rows << QStringLiteral("#");
                continue;
            }
            QStringList cells;
            for (const char* f : {"ID", "NAVN"}) {
                const QVariant v = grid.cellValue(r, columnOf(f));
                cells << (v.isNull() ? QStringLiteral("-") : v.toString());
            }
            rows << cells.join(u'|');
        }
        return rows.join(u',');
    }
    // Reads through the dataset's own session, so uncommitted posts count. Rows come in id order
    // whatever the grid's sorting, and "-" stands for a null navn; an empty string would leave
    // nothing after the bar.
    QString stored() {
        const platform::PgResult r = session->execute(QStringLiteral("select id, coalesce(navn, '-') from %1 order by id").arg(table));
        QStringList rows;
        for (int i = 0; i < r.rowCount(); ++i)
            rows << r.text(i, 0) + u'|' + r.text(i, 1);
        return rows.join(u',');
    }

    // Members are destroyed in reverse order: the grid goes before the source and dataset it was
    // given pointers to, and the session goes last.
    std::unique_ptr<platform::Session> session, other;
    QString table;
    std::unique_ptr<DataSet> dataSet;
    TZylDataSource source;
    TZylGrid grid;
};

TEST_F(GridEditing, CellsAreEditableOnlyWithEditingOnInWritableBoundColumnsOfDataRows) {
    QAbstractItemModel* model = grid.model();
    EXPECT_FALSE(model->flags(cell(0, "NAVN")) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(cell(0, "NAVN"), "x", Qt::EditRole));
    grid.setEditing(true);
    EXPECT_TRUE(model->flags(cell(0, "NAVN")) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(cell(0, "ID")) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(cell(0, "ROWID")) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(cell(0, "PIC")) & Qt::ItemIsEditable);   // a picture
    grid.groupBy(grid.columnByFieldName("NAVN"));
    EXPECT_FALSE(model->flags(cell(0, "ID")) & Qt::ItemIsEditable);   // a group row
    EXPECT_FALSE(model->setData(cell(0, "ID"), 1, Qt::EditRole));
    EXPECT_TRUE(model->flags(cell(1, "ID")) & Qt::ItemIsEditable);
    grid.ungroup(grid.columnByFieldName("NAVN"));
    grid.sortBy(columnOf("NAVN"));
    EXPECT_TRUE(model->flags(cell(0, "ID")) & Qt::ItemIsEditable);
    grid.setLoadAllRecords(true);
    grid.sortBy(-1);
    // A read-only dataset overrides the grid's own editing switch, which is still on.
    dataSet->setReadOnly(true);
    EXPECT_FALSE(model->flags(cell(0, "NAVN")) & Qt::ItemIsEditable);
    EXPECT_EQ(stored(), "10|a,20|b,30|c");
}

TEST_F(GridEditing, AnEditedCellEditsTheRowAndMovingOnPostsIt) {
    grid.setEditing(true);
    // Writing to the second line moves the dataset to record 20 and puts it in edit state, but
    // posts nothing yet.
    ASSERT_TRUE(grid.model()->setData(cell(1, "NAVN"), "B", Qt::EditRole));
    EXPECT_EQ(dataSet->state(), platform::dsEdit);
    EXPECT_EQ(dataSet->fieldByName("ID")->asInteger(), 20);
    EXPECT_EQ(shown(), "10|a,20|B,30|c");
    EXPECT_EQ(grid.model()->index(1, columnOf("NAVN")).data(Qt::EditRole).toString(), "B");
    // The stored result is "30|-", which only a null gives, so clearing a cell's text stores null
    // rather than an empty string.
    ASSERT_TRUE(grid.model()->setData(cell(2, "NAVN"), "", Qt::EditRole));   // posts row 2 first
    dataSet->post();
    EXPECT_EQ(stored(), "10|a,20|B,30|-");
    EXPECT_EQ(shown(), "10|a,20|B,30|-");
    // The dataset still stands on record 30 after its post, so a field set directly shows in the
    // third line until the cancel brings back the null.
    dataSet->edit();
    dataSet->fieldByName("NAVN")->setAsString("x");
    EXPECT_EQ(shown(), "10|a,20|B,30|x");
    dataSet->cancel();
    EXPECT_EQ(shown(), "10|a,20|B,30|-");
}

// Under group rows an edit reaches the line's own record; a post keeps the row in its
// line unless it changed a grouping value, which places it anew.
TEST_F(GridEditing, DataRowsUnderGroupRowsEditTheirOwnRecord) {
    grid.setEditing(true);
    grid.setLoadAllRecords(true);
    grid.groupBy(grid.columnByFieldName("PIC"));   // all null: one group
    grid.sortBy(columnOf("ID"));
    grid.sortBy(columnOf("ID"));                   // descending
    ASSERT_EQ(shown(), "#,30|c,20|b,10|a");
    ASSERT_TRUE(grid.model()->setData(cell(2, "NAVN"), "B", Qt::EditRole));
    EXPECT_EQ(dataSet->state(), platform::dsEdit);
    EXPECT_EQ(dataSet->fieldByName("ID")->asInteger(), 20);
    EXPECT_EQ(shown(), "#,30|c,20|B,10|a");
    ASSERT_TRUE(grid.model()->setData(cell(3, "NAVN"), "A", Qt::EditRole));   // posts 20 first
    EXPECT_EQ(dataSet->fieldByName("ID")->asInteger(), 10);
    dataSet->post();
    // The table is listed by ascending id, hence the reverse of the grid's order.
    EXPECT_EQ(stored(), "10|A,20|B,30|c");
    EXPECT_EQ(shown(), "#,30|c,20|B,10|A");
    dataSet->edit();
    dataSet->fieldByName("NAVN")->setAsString("x");
    dataSet->cancel();
    EXPECT_EQ(shown(), "#,30|c,20|B,10|A");

    grid.ungroup(grid.columnByFieldName("PIC"));
    grid.groupBy(grid.columnByFieldName("NAVN"));
    ASSERT_EQ(shown(), "#,10|A,#,20|B,#,30|c");
    ASSERT_TRUE(grid.model()->setData(cell(1, "NAVN"), "d", Qt::EditRole));
    EXPECT_EQ(shown(), "#,10|d,#,20|B,#,30|c");   // placed on its post
    dataSet->post();
    EXPECT_EQ(shown(), "#,20|B,#,30|c,#,10|d");
    EXPECT_EQ(grid.focusedRow(), 5);
    EXPECT_EQ(stored(), "10|d,20|B,30|c");

    // A new record has no line until posted, and then its group (sorted by ID descending).
    dataSet->append();
    dataSet->fieldByName("ID")->setAsInteger(40);
    dataSet->fieldByName("NAVN")->setAsString("B");
    EXPECT_EQ(shown(), "#,20|B,#,30|c,#,10|d");
    dataSet->post();
    // Record 40 joins the existing group B and stands above 20 because the descending ID sort
    // still applies within groups.
    EXPECT_EQ(shown(), "#,40|B,20|B,#,30|c,#,10|d");
    EXPECT_EQ(grid.focusedRow(), 1);
}

TEST_F(GridEditing, TypingInTheViewEditsTheFocusedCell) {
    grid.setEditing(true);
    grid.show();
    // Key focus, and so the editor lookup through focusWidget() below, depends on the grid being
    // in the active window.
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    grid.setCurrentIndex(cell(0, "NAVN"));
    QTest::keyClick(&grid, 'n');   // opens the editor with the key
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && editor != &grid);
    QTest::keyClick(editor, 'y');
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's delegates commit after Return through the event loop, so the edit may not have arrived
    // when keyClick returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dataSet->state() == platform::dsEdit; }, testsupport::kPatienceMs));
    // The opening key replaced the old "a" and the second key was added to it: "n" and "y" give
    // "ny".
    EXPECT_EQ(dataSet->fieldByName("NAVN")->asString(), "ny");
    EXPECT_EQ(shown(), "10|ny,20|b,30|c");
}

TEST_F(GridEditing, ARowBeingInsertedShowsUntilPostedOrCancelled) {
    grid.setEditing(true);
    dataSet->append();
    EXPECT_EQ(shown(), "10|a,20|b,30|c,-|-");
    // A row not yet posted has bookmark 0; the post gives it the dataset's bookmark.
    EXPECT_EQ(grid.rowBookmark(3), 0u);
    ASSERT_TRUE(grid.model()->setData(cell(3, "ID"), 40, Qt::EditRole));
    ASSERT_TRUE(grid.model()->setData(cell(3, "NAVN"), "d", Qt::EditRole));
    EXPECT_EQ(shown(), "10|a,20|b,30|c,40|d");
    dataSet->post();
    EXPECT_EQ(grid.rowBookmark(3), dataSet->bookmark());
    EXPECT_EQ(stored(), "10|a,20|b,30|c,40|d");

    dataSet->first();
    // An insert opens its blank line before the current record, here the first, whereas append put
    // it last.
    dataSet->insert();
    EXPECT_EQ(shown(), "-|-,10|a,20|b,30|c,40|d");
    dataSet->cancel();
    EXPECT_EQ(shown(), "10|a,20|b,30|c,40|d");

    ASSERT_TRUE(dataSet->locate("ID", 20));
    dataSet->deleteRecord();
    EXPECT_EQ(shown(), "10|a,30|c,40|d");
}

TEST_F(GridEditing, ARowAnotherSessionHoldsIsRefusedAndTheCellKeepsItsValue) {
    grid.setEditing(true);
    // Left uncommitted, this update keeps record 20 locked while the dataset's session goes on
    // reading the old value "b".
    other->execute(QStringLiteral("update %1 set navn = 'låst' where id = 20").arg(table));
    testsupport::MessageRecorder recorder;
    EXPECT_FALSE(grid.model()->setData(cell(1, "NAVN"), "B", Qt::EditRole));
    ASSERT_EQ(recorder.texts().size(), 1);
    // PostgreSQL gives this text when a lock is asked for without waiting, so the edit is refused
    // at once, before the dataset leaves browse state.
    EXPECT_TRUE(recorder.texts().first().contains("could not obtain lock")) << recorder.texts().first().toStdString();
    EXPECT_EQ(dataSet->state(), platform::dsBrowse);
    EXPECT_EQ(shown(), "10|a,20|b,30|c");
    other->rollback();
}

TEST_F(GridEditing, TheKeyFieldNamesTheRows) {
    // With no key field set, rows have a null key and no key finds a row.
    EXPECT_TRUE(grid.rowKey(0).isNull());
    EXPECT_EQ(grid.rowOfKey(20), -1);
    grid.setKeyField("ID");
    EXPECT_EQ(grid.rowKey(0).toInt(), 10);
    EXPECT_EQ(grid.rowOfKey(30), 2);
    EXPECT_EQ(grid.rowOfKey(99), -1);
    grid.setEditing(true);
    dataSet->append();
    dataSet->fieldByName("ID")->setAsInteger(40);
    dataSet->post();
    EXPECT_EQ(grid.rowOfKey(40), 3);
}

// The key is read from a row's values: where the rows share the records with the key among
// the columns or past them, and where they are copies with the key after the columns; flat
// and grouped, through an edit that keeps a row in its line, one that places it anew, and
// an appended row.
TEST_F(GridEditing, TheKeyFollowsSharedAndCopiedRowsThroughEdits) {
    // The first and third sets match the leading fields of the select in order, while the second
    // skips ROWID. The third has no column for NAVN, the key field, so its key can't come from a
    // visible cell.
    const QList<QStringList> columnSets{{"ROWID", "ID", "NAVN", "PIC"}, {"ID", "NAVN", "PIC"}, {"ROWID", "ID"}};
    for (const QStringList& names : columnSets)
        for (const bool grouped : {false, true}) {
            SCOPED_TRACE(names.join(u',').toStdString() + (grouped ? " grouped" : " flat"));
            // Undoes the posts of the previous pass, and reopening rereads the rows, so each pass
            // starts from a, b and c.
            session->rollback();
            dataSet->close();
            dataSet->open();
            grid.beginUpdate();
            grid.destroyColumns();
            for (const QString& name : names)
                grid.createColumn(L1ExpressGrid_ColumnClassForField(dataSet->fieldByName(name)))->setFieldName(name);
            grid.setKeyField("NAVN");
            grid.endUpdate();
            if (grouped)
                grid.groupBy(grid.columnByFieldName("ID"));
            // Each data row as "ID=key".
            auto keys = [&] {
                QStringList rows;
                for (int r = 0; r < grid.rowCount(); ++r)
                    if (!grid.isGroupRow(r))
                        rows << grid.cellValue(r, columnOf("ID")).toString() + u'=' + grid.rowKey(r).toString();
                return rows.join(u',');
            };
            EXPECT_EQ(keys(), "10=a,20=b,30=c");
            EXPECT_EQ(grid.cellValue(grid.rowOfKey(QStringLiteral("b")), columnOf("ID")).toInt(), 20);

            ASSERT_TRUE(dataSet->locate("ID", 20));
            dataSet->edit();
            dataSet->fieldByName("NAVN")->setAsString("x");
            dataSet->post();
            EXPECT_EQ(keys(), "10=a,20=x,30=c");
            EXPECT_EQ(grid.rowOfKey(QStringLiteral("b")), -1);
            EXPECT_EQ(grid.cellValue(grid.rowOfKey(QStringLiteral("x")), columnOf("ID")).toInt(), 20);

            dataSet->edit();
            dataSet->fieldByName("ID")->setAsInteger(35);
            dataSet->post();
            // Grouped by ID, the row moves to group 35, after 30. The flat grid keeps it in the
            // second line, although the query orders by id, because a post doesn't rerun the
            // query.
            EXPECT_EQ(keys(), grouped ? "10=a,30=c,35=x" : "10=a,35=x,30=c");

            dataSet->append();
            dataSet->fieldByName("ID")->setAsInteger(40);
            dataSet->fieldByName("NAVN")->setAsString("d");
            dataSet->post();
            EXPECT_EQ(keys(), grouped ? "10=a,30=c,35=x,40=d" : "10=a,35=x,30=c,40=d");
            EXPECT_EQ(grid.cellValue(grid.rowOfKey(QStringLiteral("d")), columnOf("ID")).toInt(), 40);
            if (grouped)
                grid.ungroup(grid.columnByFieldName("ID"));
        }
}

} // namespace
