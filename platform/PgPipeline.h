#pragma once
// A batch of statements sent in libpq's pipeline mode: queued, sent at once with one
// sync, their results read back in order. However it ends, what is left unread is
// read and the connection leaves pipeline mode (unless the connection is lost).

#include "platform/PgResult.h"

#include <QByteArray>

typedef struct pg_conn PGconn;

namespace platform {

class PgParameters;

class PgPipeline {
public:
    explicit PgPipeline(PGconn* conn);   // raises DatabaseError
    ~PgPipeline();
    PgPipeline(const PgPipeline&) = delete;
    PgPipeline& operator=(const PgPipeline&) = delete;

    // Queue; each raises DatabaseError when libpq refuses.
    void add(const char* sql);
    void add(const QByteArray& sql, const PgParameters& params);
    void addPrepared(const char* name);   // a statement prepared on the connection, without parameters
    void addPrepared(const char* name, const QByteArray& text);   // ... with one parameter, as text
    void prepare(const QByteArray& name, const QByteArray& sql, const PgParameters& params);
    void addPrepared(const QByteArray& name, const PgParameters& params);
    // Makes the server send the results so far without waiting for the sync, so
    // that the first ones can be read while later ones still run.
    void flushRequest();
    void send();   // the sync; sends the queue

    // The next statement's result; null when the connection is lost. After a failed
    // statement the rest of the batch reads as aborted (PGRES_PIPELINE_ABORTED).
    PgResult next();
    // Reads up to the sync and leaves pipeline mode.
    void finish();

private:
    void refused();
    void drain();

    PGconn* conn_;
    bool sent_ = false;
    bool finished_ = false;
};

} // namespace platform
