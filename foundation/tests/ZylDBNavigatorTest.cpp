// The navigator's buttons follow the dataset's state and run their steps; a failing
// step is shown once.

#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/L1ExpressGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::DataSet;
using Nav = TZylDBNavigator;

namespace {

// Drives a navigator over a small real table and compares what its buttons do with the dataset,
// the grid and the rows in the database. The fixture chains session, dataset, data source and
// navigator by pointer, so clicks travel from the navigator to the dataset and its SQL runs on the
// shared session. Row counts are read on that same session, outside the dataset, which makes them
// an independent check of deletes and posts. Members are destroyed in reverse order of
// declaration, so the navigator goes first and the session last; keep that order.
class DBNavigator : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        table = testsupport::uniqueName("nav_rows");
        session->execute(QStringLiteral("drop table if exists %1").arg(table));
        session->executeScript(QStringLiteral("create table %1 (rowid bigint generated always as identity unique, id int);"
                                              "insert into %1 (id) values (1), (2), (3);").arg(table));
        // Committed so that a second session can see the table and lock a row in it.
        session->commit();
        dataSet.setSession(session.get());
        dataSet.setCommitOnPost(false);
        dataSet.setSql(QStringLiteral("select rowid, id from %1 order by id").arg(table));
        source.setDataSet(&dataSet);
        navigator.setDataSource(&source);
    }
    void TearDown() override {
        if (!session) return;
        // After a failed statement PostgreSQL refuses further commands in the transaction until it
        // is rolled back, so this comes before the drop.
        session->rollback();
        session->execute(QStringLiteral("drop table if exists %1").arg(table));
        session->commit();
    }

    // The enabled buttons, by their hints' first words.
    QStringList enabled() const {
        QStringList out;
        // Relies on the button values running without gaps from First to Refresh, in the order the
        // expected lists are written.
        for (int b = Nav::First; b <= Nav::Refresh; ++b)
            if (navigator.button(Nav::Button(b))->isEnabled())
                out << navigator.button(Nav::Button(b))->toolTip().section(u' ', 0, 0);
        return out;
    }
    // Uses the dataset's own session, so rows posted but not yet committed are counted too.
    int count() { return session->execute(QStringLiteral("select count(*) from %1").arg(table)).value(0, 0).toInt(); }

    std::unique_ptr<platform::Session> session;
    QString table;
    DataSet dataSet;
    TZylDataSource source;
    TZylDBNavigator navigator;
};

// The cases build on each other and cannot be reordered: "last row" needs the dataset opened by
// "first row", "editing" starts on that last row and so still offers Første and Forrige, and
// "read-only" first cancels the edit.
TEST_F(DBNavigator, ButtonsFollowTheDataSetsState) {
    const struct {
        const char* name;
        std::function<void(DataSet&)> setUp;
        QStringList enabled;
    } cases[] = {
        {"closed", [](DataSet&) {}, {}},
        {"first row", [](DataSet& d) { d.open(); },
         {"Neste", "Siste", "Sett", "Slett", "Rediger", "Oppfrisk"}},
        {"last row", [](DataSet& d) { d.last(); },
         {"Første", "Forrige", "Sett", "Slett", "Rediger", "Oppfrisk"}},
        {"editing", [](DataSet& d) { d.edit(); },
         {"Første", "Forrige", "Sett", "Slett", "Lagre", "Avbryt", "Oppfrisk"}},
        {"read-only", [](DataSet& d) { d.cancel(); d.first(); d.setReadOnly(true); },
         {"Neste", "Siste", "Oppfrisk"}},
    };
    for (const auto& c : cases) {
        c.setUp(dataSet);
        navigator.updateButtons();
        EXPECT_EQ(enabled(), c.enabled) << c.name;
    }
}

// The ids go from 1, 2, 3 to 1, 3 after the confirmed delete, to 1, 3, 9 after the post, and to 0,
// 1, 3, 9 after the refresh.
TEST_F(DBNavigator, StepsMoveEditDeleteAfterAskingAndRefresh) {
    dataSet.open();
    TZylGrid grid;
    grid.setDataSource(&source);
    L1ExpressGrid_CreateColumnsFromDataset(&grid, &dataSet, false);
    navigator.click(Nav::Last);
    EXPECT_EQ(dataSet.fieldByName("ID")->asInteger(), 3);
    navigator.click(Nav::Prior);
    EXPECT_EQ(dataSet.fieldByName("ID")->asInteger(), 2);

    testsupport::MessageRecorder recorder;
    // The answer is queued before the click, because the question is asked while the click is
    // still running.
    recorder.answerNext(QStringLiteral("Nei"));
    navigator.click(Nav::Delete);
    EXPECT_EQ(recorder.texts(), QStringList{"Slette posten?"});
    EXPECT_EQ(count(), 3);
    recorder.answerNext(QStringLiteral("Ja"));
    navigator.click(Nav::Delete);
    EXPECT_EQ(count(), 2);

    navigator.click(Nav::Insert);
    dataSet.fieldByName("ID")->setAsInteger(9);
    navigator.click(Nav::Post);
    EXPECT_EQ(count(), 3);
    // Inserted behind the dataset's back and sorted ahead of the other rows, so the current row 9
    // moves from index 2 to index 3. A refresh that kept the index instead of the row would land
    // on id 3.
    session->execute(QStringLiteral("insert into %1 (id) values (0)").arg(table));
    navigator.click(Nav::Refresh);
    EXPECT_EQ(dataSet.fieldByName("ID")->asInteger(), 9);   // the same row again
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.focusedRow(), 3);   // ordered by id: 0, 1, 3, 9
}

TEST_F(DBNavigator, AFailingStepIsShownOnce) {
    dataSet.open();
    auto other = testsupport::connectedSession();
    // Changes no value, but the uncommitted update holds a lock on the row the dataset stands on
    // after opening.
    other->execute(QStringLiteral("update %1 set id = id where id = 1").arg(table));
    testsupport::MessageRecorder recorder;
    navigator.click(Nav::Edit);
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts().first().contains("could not obtain lock")) << recorder.texts().first().toStdString();
    // The failed step leaves no half-started edit, and the Edit button stays available for another
    // try.
    EXPECT_EQ(dataSet.state(), platform::dsBrowse);
    EXPECT_TRUE(navigator.button(Nav::Edit)->isEnabled());
    // Ends the transaction holding the lock; TearDown's drop needs the table to itself and would
    // otherwise wait.
    other->rollback();
}

} // namespace
