// The logon dialog against the real server: automatic logon without a window, the
// server's message kept in the window until the right password, cancel, and a history
// that remembers "user@database" and never a password.
#include "platform/LogonDialog.h"
#include "platform/LogonHistory.h"
#include "platform/ServiceFile.h"
#include "platform/Session.h"
#include "tests/support/Patience.h"
#include "tests/support/TestSession.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using platform::LogonDialog;
using platform::LogonHistory;

// The same place in two spellings: LogonHistory takes backslashes, while QSettings keys use
// slashes. Change both together.
const QString kSection = QStringLiteral("Software\\ZYL\\LogonHistory");
const QString kGroup = QStringLiteral("Software/ZYL/LogonHistory");

QString service() { return testsupport::serviceName(); }

// Opens the user's ZYL settings anew on each call. QSettings cannot be copied; returning it by
// value works because the object is constructed directly in the caller.
QSettings zylSettings() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZYL")); }

// Keeps the order shown and any duplicates, which the check that a database is listed once depends
// on.
QStringList comboItems(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Runs `step` on the logon window once it is the active modal widget; fails the test when
// none shows up, or when the window is still open after the step (a logon the step
// expected to succeed failed, or the step stopped at a failed assertion) and cancels it
// then, so a test never hangs.
void whenLogonWindowShows(std::function<void(QDialog*)> step) {
    // Call this before dialog.execute(), which blocks: the timer then fires inside the window's
    // own event loop. The step usually captures locals of the test by reference, so execute() must
    // run while those are still in scope.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    const QDeadlineTimer deadline(testsupport::kPatienceMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, step] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window && !deadline.hasExpired())
            return;
        // Stopped before the step runs, because the step may process events and a further timeout
        // would start it a second time.
        timer->stop();
        // Deletion is deferred since this code runs inside the timer's own signal, and the lambda
        // with its captures goes when the timer does.
        timer->deleteLater();
        // Without a window this point is reached only once the deadline has passed.
        if (!window) {
            ADD_FAILURE() << "the logon window did not show";
            return;
        }
        // A failed ASSERT inside the step returns from the step alone, so the check for an open
        // window still follows.
        step(window);
        if (window->isVisible()) {
            const auto* message = window->findChild<QLabel*>(QStringLiteral("messageLabel"));
            ADD_FAILURE() << "the logon window is still open: "
                          << (message ? message->text() : QString()).toStdString();
            // Ends the modal loop so that execute() can return to the test.
            window->reject();
        }
    });
    timer->start();
}

class LogonDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty key removes everything in the ZYL settings, including entries no test wrote.
        // Each test therefore starts with an empty history.
        zylSettings().remove(QString());
        dialog.setSession(&session);
    }

    void TearDown() override { zylSettings().remove(QString()); }

    // Declared before the dialog, which is handed its address, so that the session is destroyed
    // last.
    platform::Session session;
    LogonDialog dialog;
};

TEST_F(LogonDialogTest, AutomaticLogonConnectsWithoutAWindowAndKeepsNoPassword) {
    // The capital is deliberate input: the history entry checked at the end must read "demo".
    session.setLogonUsername(QStringLiteral("Demo"));
    session.setLogonPassword(QStringLiteral("demo"));
    session.setLogonDatabase(service());
    bool windowShown = false;
    QTimer guard;   // rejects any window that shows up, so the test ends either way
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            windowShown = true;
            window->reject();
        }
    });
    guard.start(10);

    EXPECT_TRUE(dialog.execute());
    EXPECT_FALSE(windowShown);
    EXPECT_TRUE(session.isConnected());

    // Opened after the logon, so it reads what was stored. Comparing the whole key list makes any
    // additional entry fail the test.
    QSettings settings = zylSettings();
    // The one thing written is the history entry: no password anywhere.
    EXPECT_EQ(settings.allKeys(), QStringList{kGroup + QStringLiteral("/1")});
    EXPECT_EQ(settings.value(kGroup + QStringLiteral("/1")).toString(), QStringLiteral("demo@") + service());
}

TEST_F(LogonDialogTest, AWrongPasswordKeepsTheWindowOpenWithTheServersMessageUntilTheRightOne) {
    session.setLogonUsername(QStringLiteral("demo"));
    session.setLogonPassword(QStringLiteral("wrong"));   // automatic logon fails first
    session.setLogonDatabase(service());
    const QString refusal = QStringLiteral("password authentication failed for user \"demo\"");
    QStringList messages;
    bool openAfterSecondFailure = false;
    whenLogonWindowShows([&](QDialog* window) {
        auto* message = window->findChild<QLabel*>(QStringLiteral("messageLabel"));
        auto* password = window->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("okButton"));
        // The widgets are found by object name, so renaming one in the dialog stops the step here
        // and the helper then cancels the window.
        ASSERT_TRUE(message && password && ok);
        messages << message->text();
        QTest::keyClicks(password, QStringLiteral("also wrong"));   // replaces the selected password
        QTest::mouseClick(ok, Qt::LeftButton);
        // The click is delivered synchronously, so the attempt is over when it returns and the
        // visibility tells how it went.
        openAfterSecondFailure = window->isVisible();
        messages << message->text();
        // Relies on the failed attempt leaving the old password selected; otherwise the field
        // would hold "also wrongdemo".
        QTest::keyClicks(password, QStringLiteral("demo"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });

    EXPECT_TRUE(dialog.execute());
    EXPECT_TRUE(openAfterSecondFailure);
    // One message from the automatic logon and one from the first try in the window; both must
    // carry the server's refusal.
    ASSERT_EQ(messages.size(), 2);
    for (const QString& m : messages)
        EXPECT_TRUE(m.contains(refusal)) << m.toStdString();
    EXPECT_TRUE(session.isConnected());
    // The session keeps the password that worked, in memory, while the history entry below holds
    // only user and database.
    EXPECT_EQ(session.logonPassword(), QStringLiteral("demo"));
    EXPECT_EQ(LogonHistory(kSection, 6).entries(), QStringList{QStringLiteral("demo@") + service()});
}

TEST_F(LogonDialogTest, AfterItsRetriesTheWindowGivesUpAsCancelled) {
    dialog.setRetries(2);
    session.setLogonUsername(QStringLiteral("demo"));
    session.setLogonDatabase(service());
    int tries = 0;
    whenLogonWindowShows([&](QDialog* window) {
        auto* password = window->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("okButton"));
        ASSERT_TRUE(password && ok);
        // The limit of five keeps the loop finite if the window never gives up; the helper would
        // then report it as still open.
        while (window->isVisible() && tries < 5) {
            QTest::keyClicks(password, QStringLiteral("wrong"));
            QTest::mouseClick(ok, Qt::LeftButton);
            ++tries;
        }
    });
    EXPECT_FALSE(dialog.execute());
    EXPECT_EQ(tries, 3); // the first try and two retries
    EXPECT_FALSE(session.isConnected());
}

TEST_F(LogonDialogTest, AnUnknownServiceShowsTheClientLibrarysMessageUntilAKnownOneIsGiven) {
    session.setLogonUsername(QStringLiteral("demo"));
    session.setLogonPassword(QStringLiteral("demo"));
    session.setLogonDatabase(QStringLiteral("zyl_no_such_service"));
    QString message;
    whenLogonWindowShows([&](QDialog* window) {
        auto* label = window->findChild<QLabel*>(QStringLiteral("messageLabel"));
        auto* database = window->findChild<QComboBox*>(QStringLiteral("databaseEdit"));
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("okButton"));
        ASSERT_TRUE(label && database && ok);
        message = label->text();
        // Only the database is changed. The user and password already set on the session must
        // still be in the window for this logon to succeed.
        database->setCurrentText(service());
        QTest::mouseClick(ok, Qt::LeftButton);
    });

    EXPECT_TRUE(dialog.execute());
    EXPECT_TRUE(message.contains(QStringLiteral("definition of service \"zyl_no_such_service\" not found")))
        << message.toStdString();
    EXPECT_TRUE(session.isConnected());
    EXPECT_EQ(session.logonDatabase(), service());
    // The service that failed must leave no entry; only a successful logon is remembered.
    EXPECT_EQ(LogonHistory(kSection, 6).entries(), QStringList{QStringLiteral("demo@") + service()});
}

struct CancelCase {
    const char* name;
    // Gets the open window and has to close it, or the helper reports a failure.
    std::function<void(QDialog*)> cancel;
};

// Builds on the same fixture, so each way of cancelling starts with cleared settings and a fresh
// session.
class LogonDialogCancel : public LogonDialogTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(LogonDialogCancel, GivesFalseLeavesTheSessionDisconnectedAndOfferedTheHistory) {
    LogonHistory history(kSection, 6);
    // Written before the dialog runs, oldest first: "anna" is remembered last and so heads the
    // lists and fills the fields.
    history.remember(QStringLiteral("demo"), service());
    history.remember(QStringLiteral("anna"), QStringLiteral("arkiv"));
    QStringList users, databases;
    QString shownUser, shownDatabase;
    whenLogonWindowShows([&](QDialog* window) {
        auto* user = window->findChild<QComboBox*>(QStringLiteral("usernameEdit"));
        auto* database = window->findChild<QComboBox*>(QStringLiteral("databaseEdit"));
        ASSERT_TRUE(user && database);
        users = comboItems(user);
        databases = comboItems(database);
        shownUser = user->currentText();
        shownDatabase = database->currentText();
        // Comes last because it closes the window; the contents are read before that.
        GetParam().cancel(window);
    });

    EXPECT_FALSE(dialog.execute());
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(users, (QStringList{QStringLiteral("anna"), QStringLiteral("demo")}));
    // Remembered databases first, then the service file's, each once.
    EXPECT_EQ(databases.mid(0, 2), (QStringList{QStringLiteral("arkiv"), service()}));
    // The service is both remembered and in the service file, so merging the two lists must drop
    // the second occurrence.
    EXPECT_EQ(databases.count(service()), 1);
    EXPECT_EQ(shownUser, QStringLiteral("anna"));
    EXPECT_EQ(shownDatabase, QStringLiteral("arkiv"));
}

INSTANTIATE_TEST_SUITE_P(LogonDialog, LogonDialogCancel, ::testing::Values(
    CancelCase{"AvbrytButton", [](QDialog* window) {
        // Found by its visible text, so a changed caption means no click and a window reported as
        // still open.
        for (auto* button : window->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Avbryt"))
                QTest::mouseClick(button, Qt::LeftButton);
    }},
    CancelCase{"EscapeKey", [](QDialog* window) { QTest::keyClick(window, Qt::Key_Escape); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the history and the service file, without a server ------------------------------

TEST(LogonHistoryTest, MostRecentFirstWithoutDuplicatesOrCaseTwinsWithinItsSize) {
    struct Case {
        const char* name;
        // In the order the logons are made, while `expected` lists the newest first.
        QList<QPair<QString, QString>> logons;
        QStringList expected;
    };
    // With room for three, the fourth logon pushes out "a@1". In the conninfo case the entry must
    // be split at its first @: splitting "demo@host=h@x dbname=z" at the last one would give the
    // database "x dbname=z".
    const Case cases[] = {
        {"newest first", {{"demo", "zylvard"}, {"anna", "arkiv"}}, {"anna@arkiv", "demo@zylvard"}},
        {"again moves to front", {{"demo", "zylvard"}, {"anna", "arkiv"}, {"demo", "zylvard"}}, {"demo@zylvard", "anna@arkiv"}},
        {"user case ignored", {{"Demo", "zylvard"}, {"DEMO", "zylvard"}}, {"demo@zylvard"}},
        {"oldest dropped", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, {"d@4", "c@3", "b@2"}},
        {"conninfo database", {{"demo", "host=h@x dbname=z"}}, {"demo@host=h@x dbname=z"}},
    };
    for (const Case& c : cases) {
        // Clears the entries of the previous case, which would otherwise appear behind the new
        // ones.
        zylSettings().remove(QString());
        // The outer backslashes must be dropped, as the key read below has no empty groups around
        // it.
        LogonHistory history(QStringLiteral("\\Software\\ZYL\\TestHistory\\"), 3);
        for (const auto& [user, database] : c.logons)
            history.remember(user, database);
        EXPECT_EQ(history.entries(), c.expected) << c.name;
        // The last logon made is the newest, so its user and database must come back from the
        // first entry, the user in lower case.
        const auto& [lastUser, lastDatabase] = c.logons.last();
        EXPECT_EQ(LogonHistory::userOf(c.expected.first()), lastUser.toLower()) << c.name;
        EXPECT_EQ(LogonHistory::databaseOf(c.expected.first()), lastDatabase) << c.name;
        // Backslashes of the section become settings groups.
        EXPECT_EQ(zylSettings().value(QStringLiteral("Software/ZYL/TestHistory/1")).toString(), c.expected.first()) << c.name;
    }
    // There is no fixture here to clean up, so the test removes its own entries.
    zylSettings().remove(QString());
}

TEST(ServiceFileTest, SectionNamesInFileOrderOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pg_service.conf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Covers the edge cases in one file: a bracketed name in a comment is no section, blanks
    // around and inside the brackets are trimmed, the second [zylvard] is dropped and the empty []
    // gives no name.
    file.write("# [kommentar]\n[zylvard]\nhost=/var/run\n  [ arkiv ]  \nport=5432\n[zylvard]\n[]\ndbname=x\n");
    // Flushes the text to disk before serviceNames opens the file by its path.
    file.close();
    EXPECT_EQ(platform::serviceNames(path), (QStringList{QStringLiteral("zylvard"), QStringLiteral("arkiv")}));
    // A missing file counts as one without services and gives an empty list.
    EXPECT_TRUE(platform::serviceNames(dir.filePath(QStringLiteral("missing.conf"))).isEmpty());
}

} // namespace
