#pragma once
// The two ways to the database that the benchmarks compare: a session of our access
// layer and a bare libpq connection, each logged on once per run to the service the
// tests use, and handed out with no transaction block open.

#include <QByteArray>

#include <functional>
#include <memory>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace benchmark {
class State;
}
namespace platform {
class Session;
}

namespace bench {

platform::Session& idleSession();
PGconn* idleBareConnection();

struct ClearResult {
    void operator()(PGresult* r) const;
};
using BareResult = std::unique_ptr<PGresult, ClearResult>;

// One statement on the bare connection, text parameters only; raises
// std::runtime_error with the server's message when it fails.
BareResult bareExec(PGconn* conn, const char* sql);
BareResult bareExecParams(PGconn* conn, const char* sql, int count, const char* const* values);
// A statement prepared by name in the protocol, and run so.
void barePrepare(PGconn* conn, const char* name, const char* sql);
BareResult bareExecPrepared(PGconn* conn, const char* name, int count, const char* const* values);
// The savepoint and release of the guard prepared on the connection ("bench_savepoint",
// "bench_release"), once, as the session prepares its own at logon.
void prepareGuard(PGconn* conn);
// One statement inside an open block, with the least a statement-level rollback that a
// cancel can never hit outside the statement costs, in one round trip: a savepoint, a
// flush so that its result comes ahead of the statement's, the statement, the release
// (prepared by prepareGuard). The statement's result.
BareResult bareExecParamsGuarded(PGconn* conn, const char* sql, int count, const char* const* values);
// The first rows of a select through a cursor in a transaction of their own, every value
// turned into the program's types: what a window showing its first screen does bare.
// Returns the rows fetched.
int bareFirstRows(PGconn* conn, const QByteArray& select, int count);

// Work the run does once it ends, while the application still stands: the removal of
// what a case made once for the whole run.
void atRunEnd(std::function<void()> cleanup);
void runEndCleanups();

// Runs a benchmark's body; an exception becomes the benchmark's error instead of
// ending the whole run.
void reportingErrors(benchmark::State& state, const std::function<void()>& body);

} // namespace bench
