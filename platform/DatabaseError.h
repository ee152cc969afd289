#pragma once
// The error of every failed database call: the server's message (libpq's text when
// the connection itself fails), the SQLSTATE, and the Oracle error number for the
// states the program reacts to (23505 -> 1, 55P03 -> 54, 42703 -> 904, 42P01 -> 942,
// 57014 -> 1013, P0002 -> 1403, P0003 -> 1422, anything else 0). A 57014 that the
// server's statement_timeout raised gets a number of its own (kTimedOutErrorCode).

#include "platform/Exception.h"

typedef struct pg_result PGresult;
typedef struct pg_conn PGconn;

namespace platform {

class DatabaseError : public Exception {
public:
    explicit DatabaseError(QString message, QString sqlState = {}, QString detail = {});

    // The error of a failed result (message, state and detail taken from it).
    static DatabaseError fromResult(const PGresult* result);
    // The connection's current error text (lost or refused connection).
    static DatabaseError fromConnection(const PGconn* connection);

    const QString& sqlState() const { return sqlState_; }
    const QString& detail() const { return detail_; }
    int errorCode() const;
    bool timedOut() const { return timedOut_; }
    // The connection under the statement went (SQLSTATE class 08).
    bool connectionLost() const { return sqlState_.startsWith(QLatin1String("08")); }
    const char* className() const override { return "DatabaseError"; }

    // The Oracle number of a SQLSTATE (0 for states without one).
    static int oracleCodeOf(const QString& sqlState);

private:
    QString sqlState_;
    QString detail_;
    bool timedOut_ = false;
};

// The cancel error: a statement stopped by Session::breakExecution.
constexpr int kCancelledErrorCode = 1013;
// A statement stopped by the server because it ran longer than statement_timeout.
constexpr int kTimedOutErrorCode = 3156;

} // namespace platform
