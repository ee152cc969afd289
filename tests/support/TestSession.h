#pragma once
// Sessions of the access layer for tests, logged on to the test service.

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace platform {
class Session;
}

namespace testsupport {

// The service the tests log on to (ZYL_TEST_SERVICE, else "zylvard_test": never the demo's database).
QString serviceName();

// A new session logged on as user (password = user name, as the test roles have).
std::unique_ptr<platform::Session> connectedSession(const QString& user = QStringLiteral("demo"));

// The same, giving up after 20 s on a row another session holds: a held row fails the test
// instead of hanging it.
std::unique_ptr<platform::Session> connectedSessionWithLockTimeout(const QString& user = QStringLiteral("demo"));

// The SQLSTATE and message of the error the statement raises on the session; both empty
// when it runs.
std::pair<QString, QString> failure(platform::Session& session, const QString& sql);

// Whether the server holds a pipe of the name, asked on a session of its own as zyltest,
// one of the administrators, who alone besides the owner list the server's pipes.
bool pipeExists(const QString& pipe);

// Every message waiting in the session's own progress pipe (or the named pipe of another
// connection of its login), each as its items' texts joined by "|"; the pipe is empty
// afterwards.
QStringList pipeMessages(platform::Session& session, const QString& pipe = {});

// Runs the statement through a query on the session, as the program's own code does.
void runQuery(platform::Session& session, const QString& sql);
// The first value the statement reads through a query on the session, as text.
QString queryText(platform::Session& session, const QString& sql);
// The first column of every row the statement reads, as text; the session's transaction
// ends with the call, so a second session sees what the test's own work committed.
QStringList committedColumn(platform::Session& session, const QString& sql);

} // namespace testsupport
