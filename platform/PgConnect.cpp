#include "platform/PgConnect.h"

#include "platform/DatabaseError.h"

#include <QCoreApplication>
#include <libpq-fe.h>

namespace platform {

PGconn* openConnection(const QString& username, const QString& password, const QString& database) {
    // A conninfo goes in as "dbname" with expansion; the logon fields after it win.
    const QByteArray target = database.toUtf8();
    const QByteArray user = username.toLower().toUtf8();
    const QByteArray pass = password.toUtf8();
    const bool isConninfo = database.contains(u'=');
    // A silent network ends in an error instead of a wait for ever: keepalive probes
    // after a minute without traffic, and sent data unacknowledged for two minutes
    // drops the connection; a server that does not answer the logon fails it after ten
    // seconds, so a new logon after a lost connection never waits for ever. The logon's
    // own settings come after and win. Connections no one names carry the program's name
    // and process id, so the server's list of sessions tells whose they are.
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = QStringLiteral("zylvard");
    const QByteArray fallbackName = QStringLiteral("%1 %2").arg(program).arg(QCoreApplication::applicationPid()).toUtf8();
    const char* keys[11] = {"keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                            "tcp_user_timeout", "connect_timeout", "fallback_application_name"};
    const char* values[11] = {"1", "60", "10", "6", "120000", "10", fallbackName.constData()};
    int k = 7;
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
