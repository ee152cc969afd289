/*
 * Runs statements and reads pending input directly on a libpq connection, turning a lost
 * connection or a refused statement into a thrown DatabaseError.
 */
#include "platform/RawConnection.h"

#include "platform/DatabaseError.h"

#include <libpq-fe.h>
#include <vector>

namespace platform {

PgResult runOnConnection(PGconn* conn, const QString& sql, const QStringList& params) {
    // texts owns the UTF-8 bytes that values points into, so it must live until PQexecParams
    // returns. A null QString goes out as empty text, not as SQL NULL.
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    texts.reserve(params.size());
    for (const QString& p : params) {
        texts.push_back(p.toUtf8());
        values.push_back(texts.back().constData());
    }
    const QByteArray text = sql.toUtf8();
    // Without parameters the text may hold several statements.
    PgResult result(values.empty() ? PQexec(conn, text.constData())
                                   : PQexecParams(conn, text.constData(), int(values.size()), nullptr,
                                                  values.data(), nullptr, nullptr, 0));
    // Tested before the result status, so that a lost connection is reported from the connection
    // and not from a result that may be null.
    if (result.isNull() || PQstatus(conn) != CONNECTION_OK)
        throw DatabaseError::fromConnection(conn);
    const ExecStatusType status = PQresultStatus(result.raw());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw DatabaseError::fromResult(result.raw());
    return result;
}

void consumeInput(PGconn* conn) {
    if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK)
        throw DatabaseError::fromConnection(conn);
}

} // namespace platform
