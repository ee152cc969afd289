/*
 * Turns a failure reported by libpq into an exception with its SQLSTATE, and translates that state
 * to the Oracle error number callers test for. Failed statements come through fromResult, broken
 * connections through fromConnection.
 */
#include "platform/DatabaseError.h"

#include <libpq-fe.h>

namespace platform {

DatabaseError::DatabaseError(QString message, QString sqlState, QString detail)
    : Exception(std::move(message)), sqlState_(std::move(sqlState)), detail_(std::move(detail)) {}

DatabaseError DatabaseError::fromResult(const PGresult* result) {
    auto field = [&](int code) { return QString::fromUtf8(PQresultErrorField(result, code)); };
    QString message = field(PG_DIAG_MESSAGE_PRIMARY);
    // A result without a primary message field still gets a text, from the whole error message.
    if (message.isEmpty())
        message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    DatabaseError error(message, field(PG_DIAG_SQLSTATE), field(PG_DIAG_MESSAGE_DETAIL));
    // The server tells its own timeout from a cancel only in the message.
    error.timedOut_ = error.sqlState_ == u"57014" && message.contains(u"statement timeout");
    return error;
}

DatabaseError DatabaseError::fromConnection(const PGconn* connection) {
    QString message = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("Forbindelsen til databasen er brutt");
    // A connection carries no SQLSTATE of its own, so the standard one for a connection failure is
    // given.
    return DatabaseError(message, QStringLiteral("08006"));
}

// Timeout and cancel share 57014, so the flag is tested before the table.
int DatabaseError::errorCode() const { return timedOut_ ? kTimedOutErrorCode : oracleCodeOf(sqlState_); }

int DatabaseError::oracleCodeOf(const QString& sqlState) {
    static const struct { const char* state; int code; } map[] = {
        {"23505", 1},    {"55P03", 54},   {"42703", 904},  {"42P01", 942},
        {"57014", kCancelledErrorCode},   {"P0002", 1403}, {"P0003", 1422},
    };
    for (const auto& m : map)
        if (sqlState == QLatin1String(m.state)) return m.code;
    // A state outside the table gives 0, whereas 23505, a duplicate key, gives 1.
    return 0;
}

} // namespace platform
