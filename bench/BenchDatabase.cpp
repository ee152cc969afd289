/*
 * Keeps one session and one bare libpq connection for the whole run, both made on first use and
 * shared by the cases. reportingErrors wraps a case: it resets the settings of whichever
 * connections exist, runs the body and turns an exception into the benchmark's error. The bare
 * helpers pass their results through checked, which owns them and throws on failure. Cleanups
 * registered during the run are kept in a list until runEndCleanups.
 */
#include "bench/BenchDatabase.h"

#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <vector>
#include <string>

namespace bench {

namespace {

struct FinishConnection {
    void operator()(PGconn* c) const { PQfinish(c); }
};

// Takes ownership of the raw result at once, so it is freed on the throwing path too; the
// exception has copied the message by then. A statement skipped in an aborted pipeline also counts
// as failed.
BareResult checked(PGconn* conn, PGresult* raw) {
    BareResult r(raw);
    const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn));
    return r;
}

std::unique_ptr<platform::Session>& sharedSession() {
    static std::unique_ptr<platform::Session> session;
    return session;
}

std::unique_ptr<PGconn, FinishConnection>& sharedBareConnection() {
    static std::unique_ptr<PGconn, FinishConnection> conn;
    return conn;
}

} // namespace

void ClearResult::operator()(PGresult* r) const { PQclear(r); }

platform::Session& idleSession() {
    std::unique_ptr<platform::Session>& session = sharedSession();
    if (!session)
        session = testsupport::connectedSession();
    // What an earlier benchmark left open (cursors, work) must not weigh on the next.
    session->rollback();
    return *session;
}

PGconn* idleBareConnection() {
    std::unique_ptr<PGconn, FinishConnection>& conn = sharedBareConnection();
    if (!conn) {
        conn.reset(PQconnectdb(testsupport::conninfo().toUtf8().constData()));
        if (PQstatus(conn.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn.get()));
        PQsetClientEncoding(conn.get(), "UTF8");
    }
    // Asks libpq's own record of the transaction state, so an idle connection costs no round trip.
    // A failed block is not idle either and is rolled back.
    if (PQtransactionStatus(conn.get()) != PQTRANS_IDLE) bareExec(conn.get(), "rollback");
    return conn.get();
}

namespace {

void restoreLogonSettings() {
    // A case that set a search path, role or setting on a shared connection (the
    // dictionary's cases put its schema first) must not leave it to the cases after it.
    if (sharedSession()) {
        // Goes through idleSession so that an aborted block is rolled back first; the reset would
        // be refused inside one.
        platform::Session& session = idleSession();
        session.execute(QStringLiteral("reset all"));
        // Without the commit, the rollback of the next idleSession would undo the reset.
        session.commit();
    }
    if (sharedBareConnection())
        bareExec(idleBareConnection(), "reset all");
}

} // namespace

BareResult bareExec(PGconn* conn, const char* sql) { return checked(conn, PQexec(conn, sql)); }

BareResult bareExecParams(PGconn* conn, const char* sql, int count, const char* const* values) {
    // No parameter types are given, so the server infers them from the statement or its casts; a
    // null pointer among the values is an SQL NULL.
    return checked(conn, PQexecParams(conn, sql, count, nullptr, values, nullptr, nullptr, 0));
}

void barePrepare(PGconn* conn, const char* name, const char* sql) {
    checked(conn, PQprepare(conn, name, sql, 0, nullptr));
}

BareResult bareExecPrepared(PGconn* conn, const char* name, int count, const char* const* values) {
    return checked(conn, PQexecPrepared(conn, name, count, values, nullptr, nullptr, 0));
}

void prepareGuard(PGconn* conn) {
    // A connection made and closed by a case may leave its address to the next one: the
    // server's process tells them apart.
    static std::set<std::pair<PGconn*, int>> prepared;
    // The first call per connection costs two round trips, and later ones only this lookup. It
    // must come before pipeline mode, where the blocking PQprepare is not allowed.
    const std::pair<PGconn*, int> key(conn, PQbackendPID(conn));
    if (prepared.count(key)) return;
    checked(conn, PQprepare(conn, "bench_savepoint", "savepoint bench_statement", 0, nullptr));
    checked(conn, PQprepare(conn, "bench_release", "release savepoint bench_statement", 0, nullptr));
    // Remembered only once both statements exist.
    prepared.insert(key);
}

BareResult bareExecParamsGuarded(PGconn* conn, const char* sql, int count, const char* const* values) {
    prepareGuard(conn);
    // The block must already be open, since the server refuses a savepoint outside one.
    if (!PQenterPipelineMode(conn)) throw std::runtime_error(PQerrorMessage(conn));
    PQsendQueryPrepared(conn, "bench_savepoint", 0, nullptr, nullptr, nullptr, 0);
    PQsendFlushRequest(conn);
    PQsendQueryParams(conn, sql, count, nullptr, values, nullptr, nullptr, 0);
    PQsendQueryPrepared(conn, "bench_release", 0, nullptr, nullptr, nullptr, 0);
    PQpipelineSync(conn);
    // Each statement's result and the null after it; then the sync.
    auto next = [conn] {
        // The second PQgetResult takes the null that ends the statement; the sync has none, so it
        // is read without this helper.
        PGresult* r = PQgetResult(conn);
        PQclear(PQgetResult(conn));
        return r;
    };
    BareResult savepoint(next());
    BareResult statement(next());
    BareResult released(next());
    BareResult synced(PQgetResult(conn));
    PQexitPipelineMode(conn);
    // Checked only after pipeline mode is left, so a throw cannot strand the connection in it. The
    // order matters as well: when the statement fails, the release is merely skipped, and the
    // statement's own message is the one to report.
    checked(conn, savepoint.release());
    BareResult result = checked(conn, statement.release());
    checked(conn, released.release());
    return result;
}

int bareFirstRows(PGconn* conn, const QByteArray& select, int count) {
    // The cursor lives only inside a transaction. Call this with no block open: a begin inside one
    // merely warns, and the commit below would end the caller's work.
    bareExec(conn, "begin");
    int rows = 0;
    try {
        bareExec(conn, ("declare bench_first no scroll cursor for " + select).constData());
        const BareResult r = bareExec(conn, QByteArray("fetch forward " + QByteArray::number(count) + " from bench_first").constData());
        rows = PQntuples(r.get());
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < PQnfields(r.get()); ++c)
                benchmark::DoNotOptimize(platform::PgResult::convertText(
                    PQftype(r.get(), c), QByteArrayView(PQgetvalue(r.get(), row, c), PQgetlength(r.get(), row, c))));
    } catch (...) {
        // Ends the failed transaction, and the cursor with it, so that the connection and the
        // cursor's name can be used again.
        bareExec(conn, "rollback");
        throw;
    }
    bareExec(conn, "commit");
    return rows;
}

namespace {

std::vector<std::function<void()>>& cleanups() {
    static std::vector<std::function<void()>> list;
    return list;
}

} // namespace

void atRunEnd(std::function<void()> cleanup) { cleanups().push_back(std::move(cleanup)); }

void runEndCleanups() {
    // Last registered runs first, so a cleanup may rely on what was set up before it. One that
    // fails is printed and the others still run.
    for (auto it = cleanups().rbegin(); it != cleanups().rend(); ++it) {
        try {
            (*it)();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zyl_bench: cleanup failed: %s\n", e.what());
        }
    }
    cleanups().clear();
}

void reportingErrors(benchmark::State& state, const std::function<void()>& body) {
    try {
        // Inside the try, so a failed logon or reset is reported as this benchmark's error as
        // well.
        restoreLogonSettings();
        body();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace bench
