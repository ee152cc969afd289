// Background work on a cloned connection, reporting through its progress pipe.
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylDOABackgroundThread.h"
#include "foundation/ZylDOABackgroundThreadListener.h"
#include "foundation/ZylPipeProgress.h"
#include "foundation/ZylMainMdiArea.h"
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/Session.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace {

// "select zyl_background.pack_message(a), ...; send to this connection's progress pipe".
QString sendProgressSql(const QStringList& packedItems) {
    // Items go in as SQL expressions, so texts must bring their own quotes. {"1", "50"} becomes
    // pack_message(1), pack_message(50), send_message(), with the sending last so that the values
    // are packed before it.
    QString sql = QStringLiteral("select ");
    for (const QString& item : packedItems)
        sql += QStringLiteral("zyl_background.pack_message(%1), ").arg(item);
    return sql + QStringLiteral("zyl_background.send_message()");
}

// --- reading one message -----------------------------------------------------------

TEST(PipeProgressMessage, PairsAreReadInOrderAndAnythingElseIsSkipped) {
    // A message is a flat list of pairs, kind then value: 0 is a status, 1 a percent and 2 a line
    // of text. Each case gives the list and the calls it must lead to.
    struct Case {
        const char* what;
        QVariantList items;
        QStringList expected;
    };
    // A bad pair costs only itself: in {1, "mye", 0, "b"} the percent is dropped and the status
    // after it still arrives. The kind 0.5 must not be cut to 0, or "x" would be taken for a
    // status.
    const Case cases[] = {
        {"mixed kinds, in order", {1, 50, 0, "lagrer", 2, "rad 1"}, {"percent 50", "status lagrer", "line rad 1"}},
        {"kinds and percents as the server's numeric text", {"1", "99.9", "0", "x"}, {"percent 99.9", "status x"}},
        {"unknown kind skips its value", {7, "ignored", 2, "kept"}, {"line kept"}},
        {"a single number is no pair", {5}, {}},
        {"an incomplete last pair", {0, "a", 1}, {"status a"}},
        {"a percent that is no number", {1, "mye", 0, "b"}, {"status b"}},
        {"a kind that is no whole number", {0.5, "x", "tekst", "y"}, {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        // The three callbacks write to one list, so the order between different kinds is checked
        // too.
        ZylDispatchPipeMessage(c.items,
                               {[&](const QString& t) { got << "status " + t; },
                                [&](double p) { got << "percent " + QString::number(p); },
                                [&](const QString& t) { got << "line " + t; }});
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// --- the progress window -----------------------------------------------------------

// Reports through the pipe, then waits until the test lets it end.
class ReportingWork : public zyl::InterfacedObject, public IZylDBBackgroundThread {
public:
    // Each inner list is sent as one message of its own.
    explicit ReportingWork(QList<QStringList> messages) : messages_(std::move(messages)) {}
    // Answers for the job's interface first and leaves the rest to the base class.
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylDBBackgroundThread>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }
    QString GetCaption() override { return QStringLiteral("Omrekning"); }
    QString GetDescription() override { return QStringLiteral("Reknar om alle oppslag"); }
    void Execute(IZylDBBackgroundThreadArgument* argument) override {
        // Noted before the first report goes out, so a test that has seen a report on the screen
        // can read the name.
        pipeName = argument->GetPipeName();
        for (const QStringList& message : std::as_const(messages_))
            argument->GetDBServices()->ExecSQL(sendProgressSql(message), false);
        // Holds the worker inside Execute, so the window counts as running for as long as the test
        // needs it.
        while (!mayEnd)
            QThread::msleep(10);
    }
    // Set by the test's thread and polled by the worker, hence atomic.
    std::atomic<bool> mayEnd{false};
    QString pipeName;

private:
    QList<QStringList> messages_;
};

class BackgroundWindow : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession();
        services = zyl::Ref<IZylOracleDOADBServices>(new TZYLDOADBServices(session.get(), false));
    }
    // The window goes first, while the services and session it was started from still exist. If it
    // has already deleted itself the pointer is null and there is nothing to delete.
    void TearDown() override {
        if (window)
            delete window.data();
        services.reset();
        session.reset();
    }
    // Keeps the window in the fixture, so that the tear-down removes it even when an assertion
    // ends the test early. Returns null if what was opened is not the expected window.
    TZylDOADBBackgroundThreadWindow* start(const zyl::Ref<IZylDBBackgroundThread>& work) {
        window = qobject_cast<TZylDOADBBackgroundThreadWindow*>(services->RunInBackground(work));
        return window.data();
    }

    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZylOracleDOADBServices> services;
    // Becomes null by itself when the window is destroyed, which is how a test sees that a closed
    // window is gone.
    QPointer<TZylDOADBBackgroundThreadWindow> window;
};

TEST_F(BackgroundWindow, ShowsTheReportsAndRemovesItsPipeWhenClosed) {
    testsupport::MessageRecorder boxes;
    // Five messages: three pairs at once, a second line, an unknown kind, a number without a
    // partner, and last a percent. The unknown kind and the lone number must leave no trace and
    // must not stop what follows them.
    zyl::Ref<ReportingWork> work(new ReportingWork(
        {{"1", "50", "0", "'lagrer'::text", "2", "'første linje'::text"}, {"2", "'andre linje'::text"},
         {"7", "'ukjend'::text"}, {"3"}, {"1", "99.9"}}));
    // An assertion that ends the case early must not leave the work waiting: the tear-down
    // waits for its thread.
    const auto release = qScopeGuard([&] { work->mayEnd = true; });
    auto* w = start(work);
    ASSERT_TRUE(w);
    auto* bar = w->findChild<QProgressBar*>();
    // 99.9 is the last report, so once the bar shows it the earlier ones have been handled and the
    // checks below need no waiting. The bar holds whole numbers and shows 99, while the caption
    // keeps the decimal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 99; }, testsupport::kPatienceMs)) << bar->value();
    EXPECT_EQ(w->windowTitle(), QLocale().toString(99.9) + QStringLiteral("% - Omrekning"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("lagrer"));
    const auto memos = w->findChildren<QPlainTextEdit*>();
    ASSERT_EQ(memos.size(), 1);
    // The lines came in two messages and are joined in the order sent; the skipped values are not
    // among them.
    EXPECT_EQ(memos[0]->toPlainText(), QStringLiteral("første linje\nandre linje"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("description"))->text(), QStringLiteral("Reknar om alle oppslag"));

    // Closing is refused while the work runs: the window stays and the user is told why.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(boxes.texts(), QStringList{"Du har en aktiv prosess. Avbryt denne før du kan lukke vinduet"});

    const QString pipe = work->pipeName;
    // Without a name the two pipe checks would say nothing, so the test stops here if it is empty.
    ASSERT_FALSE(pipe.isEmpty());
    EXPECT_TRUE(testsupport::pipeExists(pipe));
    work->mayEnd = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->IsRunning(); }, testsupport::kPatienceMs));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ferdig - Omrekning"));
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("cancel"))->isEnabled());
    EXPECT_TRUE(w->close());
    // A successful close deletes the window through the event loop, not at once. The pipe is
    // looked for only after that, as it should go with the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, testsupport::kPatienceMs));
    EXPECT_FALSE(testsupport::pipeExists(pipe));
    // Still only the refusal from the first attempt: closing after the end asks nothing.
    EXPECT_EQ(boxes.texts().size(), 1);
}

// The test holds a lock the job needs, which makes it certain that the job is still busy when the
// stop button is pressed. Each case says whether the job ends before the lock is released.
TEST_F(BackgroundWindow, CancelStopsOnlyWhenTheUserSaysStopAndFailuresAreShownOnce) {
    struct Case {
        const char* what;
        const char* sql;          // %1: the key of a lock the test holds, naming a tag that finds the statement
        const char* answer;       // empty: nobody presses the stop button
        bool endsWhileLocked;     // ends before the test lets go of its lock
        const char* caption;
        int errorBoxes;
    };
    // The failing statement takes no lock and carries the key in a comment, just to have a place
    // for %1. It ends by itself, and its caption is the same as for a finished job; only the error
    // box tells the difference.
    const Case cases[] = {
        {"stop", "select pg_advisory_xact_lock(%1)", "&Stopp", true, "Avbrutt - Jobb", 0},
        {"continue", "select pg_advisory_xact_lock(%1)", "&Fortsett", false, "Ferdig - Jobb", 0},
        {"failure", "select 1 / 0 /* %1 */", "", true, "Ferdig - Jobb", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::MessageRecorder boxes;
        // The tag is unique to the round and stands in the statement's text, so it serves both as
        // the source of the lock key and as the mark to search for among the server's activity.
        const QString tag = testsupport::uniqueName(QStringLiteral("bg_") + QString::fromLatin1(c.what));
        const QString key = QStringLiteral("hashtext('%1')").arg(tag);
        // The job waits for this lock, so that only a real cancel ends it while it is held.
        services->ExecSQL(QStringLiteral("select pg_advisory_lock(%1)").arg(key), false);
        window = qobject_cast<TZylDOADBBackgroundThreadWindow*>(
            services->RunSQLInBackground(QString::fromLatin1(c.sql).arg(key).toUtf8(), "Jobb", ""));
        ASSERT_TRUE(window);
        if (*c.answer) {
            // The button is pressed only once the server reports the job's statement as active;
            // before that there would be nothing to cancel. The search text holds the tag as well,
            // so the test's own backend is left out by its process id.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // The test's advisory lock belongs to the session, not the transaction, so it
                    // survives this rollback.
                    services->Rollback();   // the activity view is read once per transaction
                    return services->SelectInteger(
                               QStringLiteral("select count(*) from pg_stat_activity where state = 'active' "
                                              "and query like '%%1%' and pid <> pg_backend_pid()")
                                   .arg(tag),
                               0)
                           == 1;
                },
                testsupport::kPatienceMs));
            // The answer is queued before the click, since the click is what brings up the
            // question.
            boxes.answerNext(QString::fromLatin1(c.answer));
            window->findChild<QToolButton*>(QStringLiteral("cancel"))->click();
        }
        // After "stop" the job must end although the lock is still held. After "continue" it must
        // still be waiting, which shows that asking alone cancels nothing.
        if (c.endsWhileLocked)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->IsRunning(); }, testsupport::kPatienceMs));
        else
            EXPECT_TRUE(window->IsRunning());
        // Lets the continued job finish, and in the other cases gives back a lock the session
        // would otherwise keep.
        services->ExecSQL(QStringLiteral("select pg_advisory_unlock(%1)").arg(key), false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->IsRunning(); }, testsupport::kPatienceMs));
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.caption));
        // The recorder also holds the question about stopping, so only messages of the error type
        // are counted.
        int errors = 0;
        for (const ZylMessageRequest& r : boxes.messages())
            errors += r.type == ZylMessageType::Error;
        EXPECT_EQ(errors, c.errorBoxes) << boxes.texts().join(" | ").toStdString();
        delete window.data();
    }
}

// Updates a row on the clone, then does whatever the case asks.
class UpdatingWork : public zyl::InterfacedObject, public IZylDBBackgroundThread {
public:
    UpdatingWork(QString update, std::function<void(IZylDBServices*)> then)
        : update_(std::move(update)), then_(std::move(then)) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZylDBBackgroundThread>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }
    QString GetCaption() override { return QStringLiteral("Test"); }
    QString GetDescription() override { return QString(); }
    void Execute(IZylDBBackgroundThreadArgument* argument) override {
        // The update comes first, so whatever happens next finds an uncommitted change that must
        // be either kept or undone.
        argument->GetDBServices()->ExecSQL(update_, false);
        if (then_)
            then_(argument->GetDBServices().get());
    }

private:
    QString update_;
    // Runs on the worker, with the services of the clone; null means the work ends after the
    // update.
    std::function<void(IZylDBServices*)> then_;
};

// One name for the whole run, shared by the set-up, the cases and the tear-down; being unique it
// keeps simultaneous runs apart.
const QString workTable = testsupport::uniqueName(QStringLiteral("demo.bg_work"));

class BackgroundOutcome : public BackgroundWindow {
protected:
    // The table is made once for all cases, on a session of its own, and committed so that the
    // other sessions can see it. The services are declared after the session and are therefore
    // released before it.
    static void SetUpTestSuite() {
        const auto owner = testsupport::connectedSession();
        zyl::Ref<IZylDBServices> s(new TZYLDOADBServices(owner.get(), false));
        s->ExecSQL("drop table if exists " + workTable, false);
        s->ExecSQL("create table " + workTable + " (id integer primary key, verdi text)", false);
        s->ExecSQL("insert into " + workTable + " values (1, 'før')", false);
        s->Commit();
    }
    static void TearDownTestSuite() {
        const auto owner = testsupport::connectedSession();
        zyl::Ref<IZylDBServices> s(new TZYLDOADBServices(owner.get(), false));
        s->ExecSQL("drop table if exists " + workTable, false);
        s->Commit();
    }
    // What a second session sees, read in a fresh transaction.
    QString committedValue() {
        // A new session sees only what has been committed, so a change still pending on the clone
        // reads as the old value.
        const auto other = testsupport::connectedSession();
        zyl::Ref<IZylDBServices> s(new TZYLDOADBServices(other.get(), false));
        return s->SelectString("select verdi from " + workTable + " where id = 1", QString());
    }
};

// Each round changes the same row on the clone, ends the work in a different way and then reads
// the row from another session. Only the round without failure or stop may leave its value behind.
TEST_F(BackgroundOutcome, SuccessCommitsOnTheWorkerAndFailureOrCancelRollsBack) {
    struct Case {
        const char* what;
        std::function<void(IZylDBServices*)> then;
        const char* answer;   // the stop button's answer; empty: nobody stops it
        const char* caption;
        QStringList errors;
        bool committed;
    };
    // EAbort is the silent way out: it rolls back like the other failures but shows no error.
    // Failures still end in "Ferdig"; only the user's stop gives "Avbrutt".
    const Case cases[] = {
        {"success", nullptr, "", "Ferdig - Test", {}, true},
        {"database error", [](IZylDBServices* s) { s->ExecSQL(QStringLiteral("select 1 / 0"), false); }, "",
         "Ferdig - Test", {"division by zero"}, false},
        {"any other exception", [](IZylDBServices*) { throw std::runtime_error("noko gjekk gale"); }, "",
         "Ferdig - Test", {"noko gjekk gale"}, false},
        {"silent abort", [](IZylDBServices*) { throw platform::EAbort(QString()); }, "", "Ferdig - Test", {}, false},
        {"stopped", [](IZylDBServices* s) { s->ExecSQL(QStringLiteral("select pg_sleep(60)"), false); }, "&Stopp",
         "Avbrutt - Test", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::MessageRecorder boxes;
        // Puts the row back after a round that committed. The commit matters: an open update would
        // keep the row locked and the worker's own update would wait for it.
        services->ExecSQL("update " + workTable + " set verdi = 'før' where id = 1", false);
        services->Commit();
        // New in each round, so a value left by an earlier one cannot pass for this one.
        const QString value = testsupport::uniqueName(QStringLiteral("etter"));
        std::atomic<bool> sleeping{false};
        auto then = c.then;
        zyl::Ref<IZylDBBackgroundThread> work(new UpdatingWork(
            "update " + workTable + " set verdi = '" + value + "' where id = 1", [&, then](IZylDBServices* s) {
                // Reached only after the update has run, so a stop that waits for this flag has a
                // change to roll back.
                sleeping = true;
                if (then)
                    then(s);
            }));
        ASSERT_TRUE(start(work));
        if (*c.answer) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return sleeping.load(); }, testsupport::kPatienceMs));
            boxes.answerNext(QString::fromLatin1(c.answer));
            window->findChild<QToolButton*>(QStringLiteral("cancel"))->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsRunning(); }, testsupport::kPatienceMs));
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.caption));
        QStringList errors;
        for (const ZylMessageRequest& r : boxes.messages())
            if (r.type == ZylMessageType::Error)
                errors << r.text;
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(errors.size(), c.errors.size()) << errors.join(" | ").toStdString();
        // Only part of the text is compared, as the box may say more than the error itself.
        for (int i = 0; i < errors.size(); ++i)
            EXPECT_TRUE(errors[i].contains(c.errors[i])) << errors[i].toStdString();
        // Removing the window waits for its thread, so the work is over before the row is read.
        delete window.data();
        EXPECT_EQ(committedValue(), c.committed ? value : QStringLiteral("før"));
    }
}

TEST_F(BackgroundWindow, APercentOutsideTheRangeFillsTheBarAndTheCaptionShowsItAsSent) {
    testsupport::MessageRecorder boxes;
    zyl::Ref<ReportingWork> work(new ReportingWork({{"1", "150", "0", "'over'::text"}}));
    const auto release = qScopeGuard([&] { work->mayEnd = true; });
    auto* w = start(work);
    ASSERT_TRUE(w);
    // The status follows the percent in the same message, so when it shows, the bar and the
    // caption have been set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->findChild<QLabel*>(QStringLiteral("status"))->text() == "over"; },
                                60000));
    // 150 is held to the bar's upper end, 100, while the caption says 150%.
    EXPECT_EQ(w->findChild<QProgressBar*>()->value(), 100);
    EXPECT_EQ(w->windowTitle(), QLocale().toString(150.0) + QStringLiteral("% - Omrekning"));
    work->mayEnd = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsRunning(); }, testsupport::kPatienceMs));
}

TEST_F(BackgroundWindow, OpensAsAChildOfTheMainFormsWorkspace) {
    QMainWindow mainForm;
    auto* area = new QMdiArea(&mainForm);
    mainForm.setCentralWidget(area);
    mainForm.resize(1000, 700);
    mainForm.show();
    // Registers the form and its area for the whole program, which is what makes the new window
    // open inside the area.
    ZylSetMainForm(&mainForm, area);
    auto* w = qobject_cast<TZylDOADBBackgroundThreadWindow*>(
        services->RunSQLInBackground("select 1", "Test", ""));
    // Taken back at once, before any assertion can leave the test: the form is a local and must
    // not stay registered after it is gone.
    ZylSetMainForm(nullptr, nullptr);
    window = w;
    ASSERT_TRUE(w);
    ASSERT_EQ(area->subWindowList().size(), 1);
    // The area wraps the window in a subwindow, so it is the inner widget that is compared. The
    // form's destruction takes both along and clears the fixture's pointer before the tear-down.
    EXPECT_EQ(area->subWindowList().first()->widget(), w);
    EXPECT_EQ(w->size(), QSize(420, 150));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsRunning(); }, testsupport::kPatienceMs));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ferdig - Test"));
}

TEST_F(BackgroundWindow, OutsideAWorkspaceCentresOnTheMainForm) {
    QMainWindow mainForm;
    mainForm.setGeometry(120, 90, 900, 600);
    mainForm.show();
    // A form without an area: the window has to open on its own, as a top-level window.
    ZylSetMainForm(&mainForm, nullptr);
    auto* w = qobject_cast<TZylDOADBBackgroundThreadWindow*>(
        services->RunSQLInBackground("select 1", "Test", ""));
    ZylSetMainForm(nullptr, nullptr);
    window = w;
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->size(), QSize(420, 150));
    // Placed before it shows, when its frame is not known yet: the frame may shift it a little.
    const QPoint offset = w->frameGeometry().center() - mainForm.frameGeometry().center();
    // Adds the distances across and down, so 3 and 5 just pass.
    EXPECT_LE(offset.manhattanLength(), 8) << offset.x() << "," << offset.y();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsRunning(); }, testsupport::kPatienceMs));
}

// A clone that cannot log on asks whether to try again; giving up opens no window.
TEST_F(BackgroundWindow, AFailingCloneGivenUpOpensNoWindow) {
    testsupport::MessageRecorder boxes;
    const QString password = session->logonPassword();
    // Affects only new logons: this session stays connected, but the clone logs on with the wrong
    // password and fails.
    session->setLogonPassword(QStringLiteral("feil passord"));
    // Two answers for two attempts: the first failure is tried again, the second given up. That is
    // why exactly two messages are expected below.
    boxes.answerNext(QStringLiteral("&Prøv på nytt"));
    boxes.answerNext(QStringLiteral("&Avbryt"));
    const auto windowsBefore = QApplication::topLevelWidgets().size();
    EXPECT_THROW(services->RunSQLInBackground("select 1", "Test", ""), platform::EAbort);
    // Restored before the assertions, which may leave the test early.
    session->setLogonPassword(password);
    ASSERT_EQ(boxes.messages().size(), 2);
    EXPECT_EQ(boxes.messages()[0].caption, QStringLiteral("Pålogging feilet"));
    EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("Klarte ikke å opprette ny kobling til databasen."));
    // Carries out pending deletions, so a window already on its way out is not counted as open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int backgroundWindows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        backgroundWindows += qobject_cast<TZylDOADBBackgroundThreadWindow*>(widget) ? 1 : 0;
    EXPECT_EQ(backgroundWindows, 0);
    // At most as many as before, not exactly as many, since the pending deletions may also have
    // removed older widgets.
    EXPECT_LE(QApplication::topLevelWidgets().size(), windowsBefore);
}

// The name ends in a part made from the process id, the backend's start and a key only
// the server reads, so knowing the first two gives no one the name.
TEST(BackgroundPipeName, IsFixedPerConnectionAndEndsInAKeyedPart) {
    auto session = testsupport::connectedSession();
    auto other = testsupport::connectedSession();
    zyl::Ref<IZylDBServices> services(new TZYLDOADBServices(session.get(), false));
    const QString sql = QStringLiteral("select zyl_background.get_pipename()");
    const QString name = services->SelectString(sql, QString());
    // Another time zone changes how the backend's start is written as text; the name must stay the
    // same, or the two ends of the pipe would no longer meet.
    services->ExecSQL(QStringLiteral("set time zone 'Pacific/Auckland'"), false);
    EXPECT_EQ(services->SelectString(sql, QString()), name);
    const QString pid = services->SelectString(QStringLiteral("select pg_backend_pid()::text"), QString());
    // The process id must be there in plain digits, followed by 32 hexadecimal digits, the length
    // of an MD5 sum.
    EXPECT_TRUE(QRegularExpression("^zyl_bg_.+_" + pid + "_[0-9a-f]{32}$").match(name).hasMatch())
        << name.toStdString();
    // The same kind of sum made from the process id and start time alone. If the name ended in it,
    // the key would have no part in the result.
    const QString unkeyed = services->SelectString(
        QStringLiteral("select md5(pg_backend_pid() || '/' || to_char(backend_start at time zone 'UTC', "
                       "'YYYYMMDDHH24MISSUS')) from pg_stat_activity where pid = pg_backend_pid()"),
        QString());
    EXPECT_FALSE(name.endsWith(unkeyed));
    // Compares only what follows the last underscore: the process ids differ anyway, and the keyed
    // part must differ too.
    EXPECT_NE(other->execute(sql).value(0, 0).toString().section('_', -1), name.section('_', -1));
}

// --- the listener component -----------------------------------------------------------

TEST(BackgroundListener, ReportsInOrderOnlyWhileActiveAndWithServices) {
    auto session = testsupport::connectedSession();
    zyl::Ref<IZylOracleDOADBServices> services(new TZYLDOADBServices(session.get(), false));
    // Declared after the services it is given, so it is destroyed before they are released.
    TZylDOADBBackgroundThreadListener listener;
    QStringList got;
    listener.OnStatus = [&](TZylDOADBBackgroundThreadListener* s) { got << "status " + s->LastStatus(); };
    listener.OnPercent = [&](TZylDOADBBackgroundThreadListener* s) {
        got << "percent " + QString::number(s->LastPercent());
    };
    listener.OnMessageLine = [&](TZylDOADBBackgroundThreadListener* s) { got << "line " + s->LastMessageLine(); };

    // Without services there is no connection to listen on, so the request leaves the listener
    // inactive instead of failing.
    listener.SetActive(true);
    EXPECT_FALSE(listener.Active()) << "no services yet";
    listener.SetDBServices(services.get());
    listener.SetActive(true);
    EXPECT_TRUE(listener.Active());
    const QString pipe = listener.PipeName();
    // The listener must use the name the server gives this very connection, or messages sent from
    // it would go elsewhere.
    EXPECT_EQ(pipe, services->SelectString(QStringLiteral("select zyl_background.get_pipename()"), QString()));

    services->ExecSQL(sendProgressSql({"1", "50", "0", "'en'::text", "2", "'to'::text"}), false);
    // Waits for at least three reports; the exact comparison after it shows that nothing extra
    // came.
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() >= 3; }, testsupport::kPatienceMs));
    EXPECT_EQ(got, (QStringList{"percent 50", "status en", "line to"}));

    // Even the same services count as new ones: setting them stops the listener, and it has to be
    // activated again.
    listener.SetDBServices(services.get());
    EXPECT_FALSE(listener.Active()) << "new services leave the listener stopped";
    // Removes the pipe on the server, so that none is left after the test.
    services->ExecSQL(QStringLiteral("select zyl_background.close_pipe()"), false);
}

} // namespace
