#pragma once
// Calls on a libpq connection that no Session owns (the listener connections of
// events): no implicit transaction, no savepoints, just the statement.

#include "platform/PgResult.h"

#include <QString>
#include <QStringList>

typedef struct pg_conn PGconn;

namespace platform {

// Runs a statement with text parameters `$1..$n` (a text without parameters may hold
// several); raises DatabaseError when it fails.
PgResult runOnConnection(PGconn* conn, const QString& sql, const QStringList& params = {});

// Reads what has arrived on the socket; raises DatabaseError when the connection is lost.
void consumeInput(PGconn* conn);

} // namespace platform
