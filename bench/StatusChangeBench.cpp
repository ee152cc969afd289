// 500 status changes ("Ny" to "Under arbeid") as the status operation on many articles
// makes them: one select per article with the id and the status bound, beside the same
// routine called bare. Each round makes its 500 articles untimed in a transaction of its
// own and rolls it back after, so no round works on row versions an earlier one left.
// LibpqGuardPipeline sends each call behind a savepoint in one round trip, as the session does.
#include "bench/BenchDatabase.h"
#include "platform/FieldType.h"
#include "platform/PgResult.h"
#include "platform/Query.h"
#include "platform/Session.h"

#include <QList>
#include <QString>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

namespace {

const char kMakeArticles[] =
    "select rediger.ny_artikkel(artikkeltype => 'NORMALARTIKKEL', ord => 'bench_status_' || g, homografnr => 0) "
    "from generate_series(1, 500) g";
const char kStatus[] = "Under arbeid";

void StatusChangesOurs(benchmark::State& state) {
    platform::Session& session = bench::idleSession();
    bench::reportingErrors(state, [&] {
        platform::Query query;
        query.setSession(&session);
        query.setSql(QStringLiteral("select rediger.sett_status(:id, :status)"));
        query.declareVariable(QStringLiteral("id"), platform::otInteger);
        query.declareVariable(QStringLiteral("status"), platform::otString);
        try {
            for (auto _ : state) {
                state.PauseTiming();
                const platform::PgResult made = session.execute(QString::fromLatin1(kMakeArticles));
                QList<qlonglong> ids;
                for (int row = 0; row < made.rowCount(); ++row)
                    ids << made.text(row, 0).toLongLong();
                state.ResumeTiming();
                for (const qlonglong id : ids) {
                    query.setVariable(QStringLiteral("id"), id);
                    query.setVariable(QStringLiteral("status"), QString::fromUtf8(kStatus));
                    query.execute();
                }
                state.PauseTiming();
                session.rollback();
                state.ResumeTiming();
            }
        } catch (...) {
            session.rollback();
            throw;
        }
    });
}

// guarded: each call behind the savepoint a statement of the session runs behind, so a
// refused article leaves the transaction's other work standing.
void StatusChangesLibpq(benchmark::State& state, bool guarded) {
    PGconn* conn = bench::idleBareConnection();
    bench::reportingErrors(state, [&] {
        try {
            for (auto _ : state) {
                state.PauseTiming();
                bench::bareExec(conn, "begin");
                const bench::BareResult made = bench::bareExec(conn, kMakeArticles);
                std::vector<std::string> ids;
                for (int row = 0; row < PQntuples(made.get()); ++row)
                    ids.emplace_back(PQgetvalue(made.get(), row, 0));
                state.ResumeTiming();
                for (const std::string& id : ids) {
                    const char* values[] = {id.c_str(), kStatus};
                    const char sql[] = "select rediger.sett_status($1::bigint, $2)";
                    if (guarded)
                        bench::bareExecParamsGuarded(conn, sql, 2, values);
                    else
                        bench::bareExecParams(conn, sql, 2, values);
                }
                state.PauseTiming();
                bench::bareExec(conn, "rollback");
                state.ResumeTiming();
            }
        } catch (...) {
            PQclear(PQexec(conn, "rollback"));
            throw;
        }
    });
}

} // namespace

BENCHMARK(StatusChangesOurs)->Name("StatusChanges500/Query")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StatusChangesLibpq, Bare, false)
    ->Name("StatusChanges500/LibpqExecParams")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StatusChangesLibpq, Guarded, true)
    ->Name("StatusChanges500/LibpqGuardPipeline")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
