// A grid's cell editors seen from outside: memo cells edit several lines and Enter ends
// the edit; a pick list offers its strings and takes any text, a list-only one none but
// its strings; an unbound check column shows a value computed from its row; the open
// editor's text and selection can be read and set; columns the user sizes keep their
// width; entering the grid is told.

#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "tests/support/Patience.h"
#include "tests/support/TestSession.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Drives a grid over a two-row temporary table in a shown window, acting as a user would and then
// reading the data set back. SetUp fills row 0, leaves row 1 null and creates four columns in the
// order of these numbers, so a column added or moved there must be matched here. A test of an
// editor opens a cell with open(), fetches its widget with editor(), sends keys or moves the
// focus, waits until editing has ended, and compares the stored text through value().
enum Col { Tekst, Merknad, Type, Tom };

// Members are destroyed in reverse order, so the grid goes before the source, data set and session
// it works on. Keep the session declared first.
class GridCellEditor : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        session->execute(QStringLiteral("create temp table grid_celle (rowid bigint generated always as identity unique, "
                                        "tekst text, merknad text, type text)"));
        session->execute(QStringLiteral("insert into grid_celle (tekst, merknad, type) values "
                                        "('ein bok', 'linje 1', 'i sms'), (null, null, null)"));
        dataSet.setSession(session.get());
        // Posted rows stay uncommitted, which leaves them for the rollback in TearDown to undo.
        dataSet.setCommitOnPost(false);
        // The order makes row 0 the filled row and row 1 the null one; the tests address them by
        // number.
        dataSet.setSql(QStringLiteral("select tekst, merknad, type, rowid from grid_celle order by rowid"));
        dataSet.open();
        source.setDataSet(&dataSet);
        grid.createColumn(TZylGridColumnClass::Mask)->setFieldName(QStringLiteral("TEKST"));
        grid.createColumn(TZylGridColumnClass::Memo)->setFieldName(QStringLiteral("MERKNAD"));
        grid.createColumn(TZylGridColumnClass::Mask)->setFieldName(QStringLiteral("TYPE"));
        grid.column(Type)->setPickList({QStringLiteral("i sms"), QStringLiteral("hertil")});
        grid.createColumn(TZylGridColumnClass::Check)->setComputedValue([](const platform::DataSet& d) {
            // Looks at two fields and not at TYPE. Row 0 has text in both and gives "False"; row 1
            // has null in both and gives "True".
            const bool empty = d.fieldByName(QStringLiteral("TEKST"))->isNull() &&
                               d.fieldByName(QStringLiteral("MERKNAD"))->isNull();
            return QVariant(empty ? QStringLiteral("True") : QStringLiteral("False"));
        });
        grid.setDataSource(&source);
        grid.setEditing(true);
        auto* layout = new QVBoxLayout(&window);
        grid.setParent(&window);
        layout->addWidget(&grid);
        // Owned by the window. It gives the tests somewhere to move the focus when they leave the
        // grid.
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.resize(600, 300);
        window.show();
        window.activateWindow();
        // The tests depend on focus changes, which need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testsupport::kPatienceMs));
    }
    void TearDown() override {
        // The window deletes its children, but the grid is a member of the fixture, so it is taken
        // out of the window first.
        grid.setParent(nullptr);
        // TearDown also runs after a SetUp that failed, when the session may still be null.
        if (session) session->rollback();
    }
    void open(int row, int column) {
        grid.setFocus();
        // Moving to another row posts the edited one, and the rebuilt grid focuses the
        // new row's first cell: the cell is chosen again on it.
        grid.setCurrentIndex(grid.model()->index(row, column));
        grid.setCurrentIndex(grid.model()->index(row, column));
        grid.edit(grid.currentIndex());
        // A failed assertion here ends open() and not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.editingCell(); }, testsupport::kPatienceMs));
    }
    // Follows the current cell, so it finds the editor while that cell is the open one. Fetch it
    // again after another open(), since the earlier widget belonged to an edit that has ended.
    QWidget* editor() const { return grid.indexWidget(grid.currentIndex()); }
    // Rows count from 0 and recNo from 1: row 1 is record 2, reached by first() and one next(). If
    // the data set already stands on the row it is not moved, so a pending edit is read as it is.
    QString value(int row, const char* field) {
        if (dataSet.recNo() != row + 1) {
            dataSet.first();
            for (int r = 0; r < row; ++r)
                dataSet.next();
        }
        return dataSet.fieldByName(QString::fromLatin1(field))->asString();
    }

    std::unique_ptr<platform::Session> session;
    platform::DataSet dataSet;
    TZylDataSource source;
    QWidget window;
    TZylGrid grid;
    QLineEdit* other = nullptr;
};

TEST_F(GridCellEditor, MemoCellsEditSeveralLinesAndEnterEndsTheEdit) {
    open(0, Merknad);
    auto* memo = qobject_cast<QPlainTextEdit*>(editor());
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->toPlainText(), "linje 1");
    // The typed text must follow "linje 1", so the caret is put at the end whatever the editor's
    // opening selection was.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" og meir"));
    QTest::keyClick(memo, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.editingCell(); }, testsupport::kPatienceMs));
    EXPECT_EQ(value(0, "MERKNAD"), "linje 1 og meir") << "Enter breaks no line";
}

TEST_F(GridCellEditor, APickListOffersItsStringsAndTakesAnyText) {
    open(0, Type);
    auto* choices = qobject_cast<QComboBox*>(editor());
    ASSERT_TRUE(choices);
    EXPECT_TRUE(choices->isEditable());
    ASSERT_EQ(choices->count(), 2);
    EXPECT_EQ(choices->itemText(1), "hertil");
    EXPECT_EQ(choices->currentText(), "i sms");
    // Sets the text part and leaves the chosen item alone, so what is stored must come from the
    // text.
    choices->setEditText(QStringLiteral("hertil"));
    QTest::keyClick(choices->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.editingCell(); }, testsupport::kPatienceMs));
    EXPECT_EQ(value(0, "TYPE"), "hertil");

    // The list is read as each editor opens.
    grid.column(Type)->setPickList({QStringLiteral("i sms")});
    // Row 1 gets a new editor, which must show the one string left and not the two of the first
    // editor.
    open(1, Type);
    choices = qobject_cast<QComboBox*>(editor());
    ASSERT_TRUE(choices);
    EXPECT_EQ(choices->count(), 1);
}

TEST_F(GridCellEditor, AListOnlyPickListTakesNoneButItsOwnStrings) {
    grid.column(Type)->setPickListOnly(true);
    open(0, Type);
    auto* choices = qobject_cast<QComboBox*>(editor());
    ASSERT_TRUE(choices);
    EXPECT_FALSE(choices->isEditable()) << "no text part to type into";
    // An open editor does not count as text by itself; a combo box without a line edit is told
    // apart from the editors that can be typed in.
    EXPECT_FALSE(grid.cellEditorIsText());
    ASSERT_EQ(choices->count(), 2);
    choices->setCurrentIndex(1);
    // The key goes to the combo box itself, as it has no line edit here.
    QTest::keyClick(choices, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.editingCell(); }, testsupport::kPatienceMs));
    EXPECT_EQ(value(0, "TYPE"), "hertil");

    // The editor opens on the cell's own item; leaving it unchanged keeps the value.
    open(0, Type);
    choices = qobject_cast<QComboBox*>(editor());
    ASSERT_TRUE(choices);
    EXPECT_EQ(choices->currentText(), "hertil");
    QTest::keyClick(choices, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.editingCell(); }, testsupport::kPatienceMs));
    EXPECT_EQ(value(0, "TYPE"), "hertil");
}

TEST_F(GridCellEditor, AnUnboundCheckColumnShowsItsRowsComputedValueCentred) {
    QAbstractItemModel* model = grid.model();
    // Row 0 has text, so its computed "False" shows as unchecked; the null row 1 is checked.
    EXPECT_EQ(model->index(0, Tom).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model->index(1, Tom).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model->index(1, Tom).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(model->flags(model->index(1, Tom)) & Qt::ItemIsUserCheckable) << "computed: never typed in";
    // A change of the row shows at once.
    ASSERT_TRUE(model->setData(model->index(1, Tekst), QStringLiteral("ny"), Qt::EditRole));
    EXPECT_EQ(model->index(1, Tom).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(GridCellEditor, TheOpenEditorsTextAndSelectionAreReadAndSet) {
    EXPECT_EQ(grid.cellEditorColumn(), -1);
    EXPECT_FALSE(grid.cellEditorIsText());
    // Covers the three kinds of text editor: mask, memo and pick list. The same calls must behave
    // alike in all of them.
    for (const int column : {Tekst, Merknad, Type}) {
        SCOPED_TRACE(column);
        open(0, column);
        EXPECT_TRUE(grid.cellEditorIsText());
        EXPECT_EQ(grid.cellEditorColumn(), column);
        grid.setCellEditorText(QStringLiteral("æøå papirark bundne"));
        EXPECT_EQ(grid.cellEditorText(), "æøå papirark bundne");
        // The text has 19 characters, and a selection is cut to fit it. Start 15 with length 10
        // keeps the 4 characters up to 19; start 30 moves back to 19 and selects nothing. Start 4
        // with length 8 is exactly "papirark".
        const struct {
            int start, length;
            int wantStart, wantLength;
        } cases[] = {{4, 8, 4, 8}, {0, 3, 0, 3}, {19, 0, 19, 0}, {15, 10, 15, 4}, {30, 2, 19, 0}};
        for (const auto& c : cases) {
            grid.setCellEditorSelection(c.start, c.length);
            EXPECT_EQ(grid.cellEditorSelStart(), c.wantStart) << c.start << "," << c.length;
            EXPECT_EQ(grid.cellEditorSelLength(), c.wantLength) << c.start << "," << c.length;
        }
        grid.setCellEditorSelection(4, 8);
        grid.insertIntoCellEditor(QStringLiteral("<x/>"));
        EXPECT_EQ(grid.cellEditorText(), "æøå <x/> bundne") << "replaces the selection";
        grid.setCellEditorSelection(3, 0);
        grid.insertIntoCellEditor(QStringLiteral("!"));
        EXPECT_EQ(grid.cellEditorText(), "æøå! <x/> bundne") << "inserts at the caret";
        // The caret stood at 3 and one character was inserted, so it now stands after it at 4.
        EXPECT_EQ(grid.cellEditorSelStart(), 4);
        // Losing the focus ends the edit, so the next column starts with no editor open.
        other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.editingCell(); }, testsupport::kPatienceMs));
        EXPECT_EQ(grid.cellEditorText(), QString());
    }
}

TEST_F(GridCellEditor, ColumnsSizedByTheUserKeepTheirWidthAndMoveWhenAllowed) {
    grid.setUserMovesColumns(true);
    EXPECT_TRUE(grid.horizontalHeader()->sectionsMovable());
    // Stands in for the user's drag: the header's new width must reach the column object, which a
    // rebuild then takes it from.
    grid.horizontalHeader()->resizeSection(Merknad, 177);
    EXPECT_EQ(grid.column(Merknad)->width(), 177);
    grid.refresh();
    EXPECT_EQ(grid.columnWidth(Merknad), 177) << "a rebuild keeps it";
    grid.setUserSizesColumns(false);
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(Merknad), QHeaderView::Fixed);
    grid.setUserMovesColumns(false);
    EXPECT_FALSE(grid.horizontalHeader()->sectionsMovable());
}

TEST_F(GridCellEditor, EnteringTheGridIsToldAsTheReverseOfLeavingIt) {
    int entries = 0;
    int exits = 0;
    QObject counting;  // the fixture's grid may tell after the counts are gone
    QObject::connect(&grid, &TZylGrid::gridEntered, &counting, [&] { ++entries; });
    QObject::connect(&grid, &TZylGrid::gridExited, &counting, [&] { ++exits; });
    // The focus is first put outside the grid, so that the later setFocus() is a true entry.
    // Counts are compared with a value taken just before, because earlier focus changes may have
    // been counted too.
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, testsupport::kPatienceMs));
    const int before = entries;
    grid.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entries == before + 1; }, testsupport::kPatienceMs));
    // Moving into the grid's own cell editor is no entry.
    grid.setCurrentIndex(grid.model()->index(0, Tekst));
    grid.edit(grid.currentIndex());
    // Waits until the focus has really left the grid widget for the editor; checking sooner could
    // miss a false entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.editingCell() && QApplication::focusWidget() != &grid; }, testsupport::kPatienceMs));
    EXPECT_EQ(entries, before + 1);
    const int exitsBefore = exits;
    // The focus leaves from the cell editor this time, and that must still count as leaving the
    // grid.
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exits == exitsBefore + 1; }, testsupport::kPatienceMs));
}

} // namespace
