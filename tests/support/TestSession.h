#pragma once
// Sessions of the access layer for tests, logged on to the test service.

#include <QString>

#include <memory>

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

} // namespace testsupport
