#pragma once
// Opening a libpq connection from the logon fields every session and event holds:
// the database is a service name of the service file, or a libpq conninfo when it
// contains "="; the user name is lower-cased (user names ignore case). Over TCP the
// connection asks for keepalives and a user timeout, so a dead peer is noticed.

#include <QString>

typedef struct pg_conn PGconn;

namespace platform {

// A new connection; raises DatabaseError with libpq's message when it fails.
// The caller owns the connection (PQfinish).
PGconn* openConnection(const QString& username, const QString& password, const QString& database);

} // namespace platform
