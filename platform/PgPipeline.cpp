/*
 * Runs a batch over one connection: the constructor enters pipeline mode, the add and prepare
 * calls queue statements, send() ends the batch with a sync, and next() reads one result per
 * queued statement in order. finish() or the destructor discards what is unread through drain(),
 * since libpq refuses synchronous calls such as PQexec until the mode is left.
 */
#include "platform/PgPipeline.h"

#include "platform/DatabaseError.h"
#include "platform/PgParameters.h"

#include <libpq-fe.h>

namespace platform {

PgPipeline::PgPipeline(PGconn* conn) : conn_(conn) {
    if (!PQenterPipelineMode(conn_)) throw DatabaseError::fromConnection(conn_);
}

PgPipeline::~PgPipeline() {
    if (finished_ || PQstatus(conn_) != CONNECTION_OK) return;
    // drain() reads up to a sync, so a batch abandoned before send() gets one here.
    if (!sent_) PQpipelineSync(conn_);
    drain();
}

void PgPipeline::refused() { throw DatabaseError::fromConnection(conn_); }

void PgPipeline::add(const char* sql) {
    if (!PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0)) refused();
}

void PgPipeline::add(const QByteArray& sql, const PgParameters& params) {
    if (!PQsendQueryParams(conn_, sql.constData(), params.count(), params.types(), params.values(),
                           params.lengths(), params.formats(), 0))
        refused();
}

void PgPipeline::addPrepared(const char* name) {
    if (!PQsendQueryPrepared(conn_, name, 0, nullptr, nullptr, nullptr, 0)) refused();
}

void PgPipeline::addPrepared(const char* name, const QByteArray& text) {
    const char* values[] = {text.constData()};
    if (!PQsendQueryPrepared(conn_, name, 1, values, nullptr, nullptr, 0)) refused();
}

// Only the parameter types are used here; preparing yields a result of its own for next() to read.
void PgPipeline::prepare(const QByteArray& name, const QByteArray& sql, const PgParameters& params) {
    if (!PQsendPrepare(conn_, name.constData(), sql.constData(), params.count(), params.types())) refused();
}

void PgPipeline::addPrepared(const QByteArray& name, const PgParameters& params) {
    if (!PQsendQueryPrepared(conn_, name.constData(), params.count(), params.values(), params.lengths(),
                             params.formats(), 0))
        refused();
}

void PgPipeline::flushRequest() {
    if (!PQsendFlushRequest(conn_)) refused();
}

void PgPipeline::send() {
    // Set first, so that the destructor adds no second sync even when this one is refused.
    sent_ = true;
    if (!PQpipelineSync(conn_)) refused();
}

PgResult PgPipeline::next() {
    PgResult r(PQgetResult(conn_));
    if (r.isNull()) return r;
    PGresult* end = PQgetResult(conn_);   // the null that closes each statement's results
    PQclear(end);
    return r;
}

void PgPipeline::finish() {
    drain();
}

// Everything up to the sync, then out of pipeline mode.
void PgPipeline::drain() {
    // Set before reading, so the destructor does not drain again after finish().
    finished_ = true;
    while (PQstatus(conn_) == CONNECTION_OK) {
        PGresult* r = PQgetResult(conn_);
        if (!r) {
            // A null either closes one statement's results or means nothing is pending. Leaving
            // the mode succeeds only in the latter case; otherwise reading goes on.
            if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF || PQexitPipelineMode(conn_)) return;
            continue;
        }
        const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (synced) {
            PQexitPipelineMode(conn_);
            return;
        }
    }
}

} // namespace platform
