#pragma once
// Sessions of the access-layer tests: logged on as `demo` to the test service, and a
// helper that runs one statement and answers its first value.

#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/TestDatabase.h"

#include <memory>

namespace accesstest {

inline std::unique_ptr<platform::Session> newSession(const QString& password = QStringLiteral("demo")) {
    auto s = std::make_unique<platform::Session>();
    s->setLogonUsername(QStringLiteral("DEMO"));   // user names ignore case
    s->setLogonPassword(password);
    s->setLogonDatabase(testsupport::conninfo().section(u' ', 0, 0));   // "service=..."
    return s;
}

inline std::unique_ptr<platform::Session> connectedSession() {
    auto s = newSession();
    s->logOn();
    return s;
}

inline QVariant selectValue(platform::Session& session, const QString& sql) {
    return session.execute(sql).value(0, 0);
}

} // namespace accesstest
