/*
 * Opens logged-on sessions for the tests and wraps the statements they repeat. The variant with a
 * lock time-out and the pipe check both build on connectedSession, while the other helpers work on
 * a session the caller passes in and keeps.
 */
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
    // A plain set lasts for the session, but PostgreSQL undoes it if the transaction it ran in is
    // rolled back.
    session->execute(QStringLiteral("set lock_timeout = '20s'"));
    return session;
}

bool pipeExists(const QString& pipe) {
    const auto administrator = connectedSession(QStringLiteral("zyltest"));
    return administrator->execute(QStringLiteral("select count(*) from dbms_pipe.db_pipes where name = $1"),
                                  {platform::BoundValue(pipe)}).text(0, 0) != QLatin1String("0");
}

QStringList pipeMessages(platform::Session& session, const QString& pipe) {
    QStringList messages;
    for (;;) {
        // A message's rows end with one of type 0; none at all when nothing waits.
        const platform::PgResult items = session.execute(
            QStringLiteral("select type, coalesce(nummer::text, tekst, dato::text, tid::text, bytar::text) "
                           "from zyl_background.receive_message(coalesce($1, zyl_background.get_pipename()))"),
            {pipe.isEmpty() ? platform::BoundValue(QVariant()) : platform::BoundValue(pipe)});
        if (items.rowCount() == 0)
            return messages;
        QStringList texts;
        // The last row is the end mark and is left out: rows "a", "b" and the mark give "a|b". A
        // message of the mark alone still adds an empty string, so the list counts it.
        for (int row = 0; row + 1 < items.rowCount(); ++row) texts << items.text(row, 1);
        messages << texts.join(u'|');
    }
}

std::pair<QString, QString> failure(platform::Session& session, const QString& sql) {
    try {
        session.execute(sql);
    } catch (const platform::DatabaseError& e) {
        // Only database errors become a result; an exception of another type passes on to the
        // caller.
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
    // The values are copied out first. Work the session has not committed is discarded here, so a
    // test must commit what it wants to keep before this call.
    session.rollback();
    return values;
}

} // namespace testsupport
