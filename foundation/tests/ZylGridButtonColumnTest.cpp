// A button column whose ellipsis shows on every editable cell: a click on it opens the
// cell's editor and reports button 0 with the cell's text, and the text the handler
// gives is what Enter writes; a validation raising the silent abort gives the edit up
// without a word.
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridButtonDelegate.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Clicks through a real, visible grid with two button columns, one editable and one read-only,
// over a three-row table. A click on the ellipsis opens the cell's editor and calls the column's
// handler, Enter passes the text through the dataset to the table, and the stored values are then
// read back by SQL. The table is temporary, so it can be seen only by the fixture's session and
// vanishes with it, which is why there is no TearDown. The grid is declared after the source,
// dataset and session it depends on and is therefore destroyed before them.
class GridButtonColumn : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        session->executeScript(QStringLiteral(
            "create temp table grid_knapp (rowid bigint generated always as identity unique, navn text, fast text);"
            "insert into grid_knapp (navn, fast) values ('en', 'x'), ('to', 'y'), ('tre', 'z');"));
        dataSet.setSession(session.get());
        // The order by rowid makes grid rows 0, 1 and 2 the values en, to and tre, which the row
        // numbers in the tests rely on.
        dataSet.setSql(QStringLiteral("select rowid, navn, fast from grid_knapp order by rowid"));
        dataSet.open();
        source.setDataSet(&dataSet);
        grid.setDataSource(&source);
        button = grid.createColumn(TZylGridColumnClass::Button);
        button->setFieldName(QStringLiteral("NAVN"));
        TZylGridColumn* fixed = grid.createColumn(TZylGridColumnClass::Button);
        fixed->setFieldName(QStringLiteral("FAST"));
        fixed->setReadOnly(true);
        grid.setEditing(true);
        grid.setPostEachEdit(true);
        grid.setEditButtonsAlwaysShown(true);
        grid.resize(400, 200);
        grid.show();
        // Clicks are aimed by cell geometry, so the grid must be on screen before a test asks for
        // a cell's position.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, testsupport::kPatienceMs));
    }

    QString stored() {
        return session->execute(QStringLiteral("select string_agg(navn, ',' order by rowid) from grid_knapp")).text(0, 0);
    }
    // Asks the delegate where it puts the button, so the clicks follow its layout. The point is in
    // viewport coordinates, which is why clicks go to the viewport and not to the grid.
    QPoint buttonOf(int row, int column) {
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        return TZylGridButtonDelegate::buttonRect(cell).center();
    }

    std::unique_ptr<platform::Session> session;
    platform::DataSet dataSet;
    TZylDataSource source;
    TZylGrid grid;
    TZylGridColumn* button = nullptr;
};

TEST_F(GridButtonColumn, TheEllipsisOfAnyEditableRowOpensItsEditorAndReportsButtonZero) {
    QStringList reported;
    // The text is passed by reference: the handler records what the cell held and its replacement
    // then appears in the open editor. For row 2 "tre" is reported, the editor shows "TRE", and
    // Enter stores that.
    button->setOnEditButtonClick([&](TZylGridColumn&, int index, QString& text) {
        reported << QStringLiteral("%1:%2").arg(index).arg(text);
        text = text.toUpper();
    });
    // Starts with the last row, not the one the dataset opened on, so the click itself has to move
    // the current row before the editor opens.
    for (int row : {2, 0}) {
        const QModelIndex cell = grid.model()->index(row, 0);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, buttonOf(row, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(cell) != nullptr; }, testsupport::kPatienceMs)) << "row " << row;
        EXPECT_EQ(grid.currentIndex().row(), row);
        auto* line = grid.indexWidget(cell)->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), row == 2 ? QStringLiteral("TRE") : QStringLiteral("EN"));
        QTest::keyClick(line, Qt::Key_Return);
        // Waits until the editor is gone, so the next round begins with no cell being edited.
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.indexWidget(cell) == nullptr; }, testsupport::kPatienceMs));
    }
    EXPECT_EQ(reported, (QStringList{"0:tre", "0:en"}));
    EXPECT_EQ(stored(), QStringLiteral("EN,to,TRE"));

    // A read-only cell draws no button, and a click there reports nothing.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, buttonOf(1, 1));
    EXPECT_EQ(grid.indexWidget(grid.model()->index(1, 1)), nullptr);
    EXPECT_EQ(reported.size(), 2);
}

TEST_F(GridButtonColumn, AValidationGivingUpLeavesTheRowAsItWasWithoutAMessage) {
    // Must exist before the first failing edit, so that it can both prove the silence of one
    // failure and catch the message of the other.
    testsupport::MessageRecorder messages;
    button->setOnValidate([](TZylGridColumn&, QString& text) {
        if (text == QLatin1String("bort"))
            ZylAbortOperation();
        if (text == QLatin1String("feil"))
            throw platform::Exception(QStringLiteral("Ugyldig"));
    });
    // Goes straight to the model, without an editor. Both failures return false; they differ in
    // that the silent abort shows nothing and leaves the dataset browsing, while the ordinary
    // exception shows its text once.
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(1, 0), QStringLiteral("bort"), Qt::EditRole));
    EXPECT_EQ(dataSet.state(), platform::dsBrowse);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(1, 0), QStringLiteral("feil"), Qt::EditRole));
    EXPECT_EQ(messages.texts(), QStringList{"Ugyldig"});
    // Discards whatever edit the ordinary error may have left open, before the table is compared
    // with its original content.
    dataSet.cancel();
    EXPECT_EQ(stored(), QStringLiteral("en,to,tre"));
}

} // namespace
