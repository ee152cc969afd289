#include "platform/PgConnect.h"

#include "platform/DatabaseError.h"

#include <libpq-fe.h>

namespace platform {

PGconn* openConnection(const QString& username, const QString& password, const QString& database) {
    // A conninfo goes in as "dbname" with expansion; the logon fields after it win.
    const QByteArray target = database.toUtf8();
    const QByteArray user = username.toLower().toUtf8();
    const QByteArray pass = password.toUtf8();
    const bool isConninfo = database.contains(u'=');
    const char* keys[4] = {};
    const char* values[4] = {};
    int k = 0;
    if (!database.isEmpty()) {
        keys[k] = isConninfo ? "dbname" : "service";
        values[k++] = target.constData();
    }
    if (!username.isEmpty()) { keys[k] = "user"; values[k++] = user.constData(); }
    if (!password.isEmpty()) { keys[k] = "password"; values[k++] = pass.constData(); }
    PGconn* conn = PQconnectdbParams(keys, values, isConninfo ? 1 : 0);
    if (!conn)
        throw DatabaseError(QStringLiteral("Tomt for minne ved oppkobling til databasen"));
    if (PQstatus(conn) != CONNECTION_OK) {
        DatabaseError error = DatabaseError::fromConnection(conn);
        PQfinish(conn);
        throw error;
    }
    return conn;
}

} // namespace platform
