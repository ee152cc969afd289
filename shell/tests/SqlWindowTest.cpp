// The SQL window: queries for everyone, other statements only for users who may modify,
// always with the logged-on user's own grants, and its own uncommitted transaction.
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "platform/StatusBar.h"
#include "shell/Forms/ZYLF_FSQL.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The login doubles as its password. A failed connection is recorded with EXPECT, because gtest's
// ASSERT macros cannot be used in a function that returns a value; the form is therefore returned
// either way and the caller's own checks still run.
std::unique_ptr<TZYLFormSQL> loggedOn(const QString& login) {
    auto form = std::make_unique<TZYLFormSQL>();
    form->Session()->setLogonUsername(login);
    form->Session()->setLogonPassword(login);
    form->Session()->setLogonDatabase(testsupport::serviceName());
    form->Logon(); // a complete logon goes through without the dialog
    EXPECT_TRUE(form->Session()->isConnected());
    return form;
}

// What the window shows right after one statement: status panel 0 as result, panel 2 as error, and
// the texts of the message boxes raised meanwhile. The transaction itself is not asked about;
// pending is read from whether the commit action is enabled.
struct Outcome {
    QString result;
    QString error;
    QStringList boxes;
    bool pending;
};

// The recorder must exist before the action is triggered, since it collects the boxes raised while
// the statement runs. Its texts are copied into the Outcome before it goes out of scope.
Outcome run(TZYLFormSQL* form, const QString& sql) {
    testsupport::MessageRecorder recorder;
    form->MemoSQL->setPlainText(sql);
    form->ActionRun->trigger();
    return {form->StatusBar->panel(0)->text(), form->StatusBar->panel(2)->text(), recorder.texts(),
            form->ActionCommit->isEnabled()};
}

// Reads through a fresh session of its own, so it sees only what has been committed. A change
// still pending in a window under test is invisible here, which is what lets the tests tell
// pending from saved.
QVariant committedValue(const QString& sql) {
    const auto other = testsupport::connectedSession(QStringLiteral("zyltest"));
    return other->execute(sql).value(0, 0);
}

// The box is compared with this whole text, so a change of wording in the window must be made here
// too.
const QString kQueriesOnly = QStringLiteral("Du har bare tilgang til å utføre spørringer mot databasen");

TEST(SqlWindow, RightsDecideWhatRunsAndTheDatabaseDecidesTheRest) {
    struct Case {
        const char* login;
        const char* sql;
        const char* result;
        const char* errorPart; // empty: no error
        // True when the queries-only text must be the one box shown; false when no box at all may
        // appear.
        bool box;
        bool pending;
    };
    // The cases separate two hurdles. A box with both panels empty means the window refused the
    // statement itself, as it does for zyltest_les even with a select that follows a comment line.
    // An error text means the statement passed the window and the database stopped it: nextval()
    // and "for update" begin as queries but fail in the read-only transaction, and zyltest_sql may
    // change ordklasse but has no permission on status.
    const Case cases[] = {
        {"demo", "  select oppslag from zyl_demo_ordbok.artikkel order by oppslag", "Spørring utført", "", false, false},
        {"demo", "update zyl_demo_ordbok.artikkel set merknad = 'x' where oppslag = 'bok'", "1 rader endret", "", false, true},
        {"demo", "select 1; delete from zyl_demo_ordbok.ordklasse", "", "multiple commands", false, false},
        {"demo", "selekt 1", "", "syntax error", false, false},
        {"zyltest_les", "delete from zyl_demo_ordbok.ordklasse", "", "", true, false},
        {"zyltest_les", "-- ein kommentar\nselect 1", "", "", true, false},
        {"zyltest_les", "select nextval('zyl_demo_ordbok.ordklasse_seq')", "",
         "cannot execute nextval() in a read-only transaction", false, false},
        {"zyltest_les", "select * from zyl_demo_ordbok.ordklasse for update", "", "read-only transaction", false, false},
        {"zyltest_les", "SELECT count(*) from zyl_demo_ordbok.ordklasse", "Spørring utført", "", false, false},
        {"zyltest_sql", "update zyl_demo_ordbok.ordklasse set namn = namn where ordklasse_id = 1", "1 rader endret", "",
         false, true},
        {"zyltest_sql", "update zyl_demo_ordbok.status set namn = namn", "", "permission denied for table status", false,
         false},
    };
    // Counted before the loop and again after it, since two of the cases try to empty this table.
    const QVariant ordklasser = committedValue(QStringLiteral("select count(*) from zyl_demo_ordbok.ordklasse"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.login) + ": " + c.sql);
        // Each case gets its own window, so an update left pending by one cannot make the next
        // look pending.
        const auto form = loggedOn(QString::fromUtf8(c.login));
        const Outcome o = run(form.get(), QString::fromUtf8(c.sql));
        EXPECT_EQ(o.result, QString::fromUtf8(c.result));
        // An expected error is matched by a part of its text, so the rest of the message may vary;
        // an empty part demands an empty panel.
        if (*c.errorPart)
            EXPECT_TRUE(o.error.contains(QString::fromUtf8(c.errorPart))) << o.error.toStdString();
        else
            EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.boxes, c.box ? QStringList{kQueriesOnly} : QStringList{});
        EXPECT_EQ(o.pending, c.pending);
    }
    EXPECT_EQ(committedValue(QStringLiteral("select count(*) from zyl_demo_ordbok.ordklasse")), ordklasser);
}

TEST(SqlWindow, AQueryFillsTheGrid) {
    const auto form = loggedOn(QStringLiteral("demo"));
    run(form.get(), QStringLiteral("select oppslag from zyl_demo_ordbok.artikkel order by oppslag"));
    ASSERT_EQ(form->DBGrid->columnCount(), 1);
    // PostgreSQL folds unquoted names to lower case, so the name is raised to upper case before it
    // is compared.
    EXPECT_EQ(form->DataSet()->field(0)->fieldName().toUpper(), "OPPSLAG");
    const QVariant count = committedValue(QStringLiteral("select count(*) from zyl_demo_ordbok.artikkel"));
    // Going to the last row first keeps the count from depending on how many rows have been
    // fetched so far.
    form->DataSet()->last();
    EXPECT_EQ(form->DataSet()->recordCount(), count.toInt());
}

TEST(SqlWindow, ChangesWaitForLagreOrForkast) {
    // A null remark reads as "<null>", so it can be told from an empty one when the values before
    // and after are compared.
    const QString read = QStringLiteral("select coalesce(merknad, '<null>') from zyl_demo_ordbok.artikkel where oppslag = 'bok'");
    const QVariant before = committedValue(read);
    const auto form = loggedOn(QStringLiteral("demo"));
    EXPECT_EQ(run(form.get(), QStringLiteral("update zyl_demo_ordbok.artikkel set merknad = 'x' where oppslag = 'bok'"))
                  .pending, true);
    EXPECT_TRUE(form->ActionRollback->isEnabled());
    // The window holds 'x' in its open transaction while another session must still read the old
    // value.
    EXPECT_EQ(committedValue(read), before);
    form->ActionRollback->trigger();
    EXPECT_FALSE(form->ActionCommit->isEnabled());
    EXPECT_FALSE(form->ActionRollback->isEnabled());
    EXPECT_EQ(committedValue(read), before);

    // A typed commit goes through the session as "Lagre endringer" would.
    run(form.get(), QStringLiteral("update zyl_demo_ordbok.artikkel set merknad = merknad where oppslag = 'bok'"));
    // Setting merknad to itself still counts as a changed row and opens a transaction, yet the
    // commit that follows leaves the table's values as they were.
    EXPECT_TRUE(form->ActionCommit->isEnabled());
    run(form.get(), QStringLiteral("COMMIT;"));
    EXPECT_FALSE(form->ActionCommit->isEnabled());
}

TEST(SqlWindow, EachWindowHasItsOwnBackendGoneWhenItCloses) {
    auto first = loggedOn(QStringLiteral("demo"));
    auto second = loggedOn(QStringLiteral("demo"));
    // The backend's process id identifies the server side of a connection, so two different ids
    // prove that the windows do not share one.
    const QVariant pid1 = first->Session()->execute(QStringLiteral("select pg_backend_pid()")).value(0, 0);
    const QVariant pid2 = second->Session()->execute(QStringLiteral("select pg_backend_pid()")).value(0, 0);
    EXPECT_NE(pid1, pid2);
    const QString alive = QStringLiteral("select count(*) from pg_stat_activity where pid = %1");
    EXPECT_EQ(committedValue(alive.arg(pid1.toInt())), 1);
    first.reset();
    // Destroying the first form must end its backend, taking its count from 1 to 0, while the
    // second window's stays at 1.
    EXPECT_EQ(committedValue(alive.arg(pid1.toInt())), 0);
    EXPECT_EQ(committedValue(alive.arg(pid2.toInt())), 1);
}

TEST(SqlWindow, TheUsersRolesAreEnabledAfterLogon) {
    const auto form = loggedOn(QStringLiteral("demo"));
    EXPECT_TRUE(form->MayModify());
    const QString roles = form->Session()->execute(QStringLiteral("select zyl_role_admin.get_enabled_roles()")).value(0, 0).toString();
    EXPECT_TRUE(roles.contains("DEVELOPER")) << roles.toStdString();
    EXPECT_FALSE(loggedOn(QStringLiteral("zyltest_les"))->MayModify());
}

TEST(SqlWindow, ACancelledLogonLeavesTheWindowUnconnected) {
    TZYLFormSQL form;
    // Arranged before Logon, which does not return until its dialog is answered. No name, password
    // or database is set here, unlike in loggedOn, so the dialog does open.
    testsupport::clickInNextModal(QStringLiteral("Avbryt"));
    form.Logon();
    EXPECT_FALSE(form.Session()->isConnected());
    // Running without a connection has to end in an error text, with no result and nothing to
    // commit.
    const Outcome o = run(&form, QStringLiteral("select 1"));
    EXPECT_EQ(o.result, "");
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_FALSE(o.pending);
}

} // namespace
