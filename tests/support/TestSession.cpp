#include "tests/support/TestSession.h"

#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "platform/Query.h"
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

std::unique_ptr<platform::Session> connectedSessionWithLockTimeout(const QString& user) {
    auto session = connectedSession(user);
    session->execute(QStringLiteral("set lock_timeout = '20s'"));
    return session;
}

std::pair<QString, QString> failure(platform::Session& session, const QString& sql) {
    try {
        session.execute(sql);
    } catch (const platform::DatabaseError& e) {
        return {e.sqlState(), e.message()};
    }
    return {};
}

void runQuery(platform::Session& session, const QString& sql) {
    platform::Query query;
    query.setSession(&session);
    query.setSql(sql);
    query.execute();
}

QString queryText(platform::Session& session, const QString& sql) {
    platform::Query query;
    query.setSession(&session);
    query.setSql(sql);
    query.execute();
    return query.field(0).toString();
}

QStringList committedColumn(platform::Session& session, const QString& sql) {
    const platform::PgResult result = session.execute(sql);
    QStringList values;
    for (int r = 0; r < result.rowCount(); ++r)
        values << result.text(r, 0);
    session.rollback();
    return values;
}

} // namespace testsupport
