#include "tests/support/TestSession.h"

#include "platform/Session.h"

namespace testsupport {

QString serviceName() {
    return qEnvironmentVariable("ZYL_TEST_SERVICE", QStringLiteral("zylvard_test"));
}

std::unique_ptr<platform::Session> connectedSession(const QString& user) {
    auto session = std::make_unique<platform::Session>();
    session->setLogonUsername(user);
    session->setLogonPassword(user);
    session->setLogonDatabase(serviceName());
    session->logOn();
    return session;
}

} // namespace testsupport
