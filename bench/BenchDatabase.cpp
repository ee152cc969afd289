#include "bench/BenchDatabase.h"

#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

struct FinishConnection {
    void operator()(PGconn* c) const { PQfinish(c); }
};

BareResult checked(PGconn* conn, PGresult* raw) {
    BareResult r(raw);
    const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn));
    return r;
}

} // namespace

void ClearResult::operator()(PGresult* r) const { PQclear(r); }

platform::Session& idleSession() {
    static const std::unique_ptr<platform::Session> session = testsupport::connectedSession();
    // What an earlier benchmark left open (cursors, work) must not weigh on the next.
    session->rollback();
    return *session;
}

PGconn* idleBareConnection() {
    static const std::unique_ptr<PGconn, FinishConnection> conn = [] {
        std::unique_ptr<PGconn, FinishConnection> c(PQconnectdb(testsupport::conninfo().toUtf8().constData()));
        if (PQstatus(c.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c.get()));
        PQsetClientEncoding(c.get(), "UTF8");
        return c;
    }();
    if (PQtransactionStatus(conn.get()) != PQTRANS_IDLE) bareExec(conn.get(), "rollback");
    return conn.get();
}

BareResult bareExec(PGconn* conn, const char* sql) { return checked(conn, PQexec(conn, sql)); }

BareResult bareExecParams(PGconn* conn, const char* sql, int count, const char* const* values) {
    return checked(conn, PQexecParams(conn, sql, count, nullptr, values, nullptr, nullptr, 0));
}

int bareFirstRows(PGconn* conn, const QByteArray& select, int count) {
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
        bareExec(conn, "rollback");
        throw;
    }
    bareExec(conn, "commit");
    return rows;
}

void reportingErrors(benchmark::State& state, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace bench
