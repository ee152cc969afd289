// The cost of one small statement: a select of two bound values through a query
// (also in a transaction that has an id but wrote nothing, where the session counts
// changed rows after every statement, and so again with 500 more user tables) and
// through the database services, beside plain libpq, bare (parsed each time, or prepared
// once) and under the savepoint our session puts around every statement.
#include "bench/BenchDatabase.h"
#include "foundation/ZYL_DOABasis.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/Session.h"

#include <QCoreApplication>
#include <QString>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

const char kBareSql[] = "select $1::integer + $2::integer";
const char* const kBareValues[] = {"17", "25"};

void expectSum(long long sum) {
    if (sum != 42) throw std::runtime_error("the select answered a wrong sum");
}

void expectSum(const PGresult* r) { expectSum(std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10)); }

void querying(benchmark::State& state, bool afterWrite) {
    bench::reportingErrors(state, [&] {
        platform::Session& session = bench::idleSession();
        // A transaction id, as the first write of the transaction would give it.
        if (afterWrite) session.execute(QStringLiteral("select pg_current_xact_id()"));
        platform::Query query;
        query.setSession(&session);
        query.setSql(QStringLiteral("select :a + :b"));
        query.declareVariable(QStringLiteral("a"), platform::otInteger);
        query.declareVariable(QStringLiteral("b"), platform::otInteger);
        for (auto _ : state) {
            query.setVariable(QStringLiteral("a"), 17);
            query.setVariable(QStringLiteral("b"), 25);
            query.execute();
            expectSum(query.fieldAsInteger(0));
        }
    });
}

void SmallSelectQuery(benchmark::State& state) { querying(state, false); }
void SmallSelectQueryAfterWrite(benchmark::State& state) { querying(state, true); }

// Empty tables in the login's own schema for the length of a case: the count of changed
// rows reads the counters of every user table.
class MoreUserTables {
public:
    explicit MoreUserTables(int count)
        : stem_(QStringLiteral("demo.zyl_bench_more_%1_").arg(QCoreApplication::applicationPid()).toUtf8()),
          count_(count) {
        bench::idleSession();   // made first, so it stands when the tables are dropped
        run("create table if not exists %s%s (id integer)");
    }
    ~MoreUserTables() {
        try {
            bench::idleSession();   // ends the block the case left open
            run("drop table if exists %s%s");
        } catch (const std::exception&) {
        }
    }

private:
    // One block for all tables: `format` gets the stem and the table's number.
    void run(const char* format) {
        const QByteArray block = "do $$ begin for i in 1.." + QByteArray::number(count_)
                                 + " loop execute format('" + format + "', '" + stem_ + "', i); end loop; end $$";
        bench::bareExec(bench::idleBareConnection(), block.constData());
    }
    QByteArray stem_;
    int count_;
};

void SmallSelectQueryAfterWriteMoreTables(benchmark::State& state) {
    std::optional<MoreUserTables> tables;
    bench::reportingErrors(state, [&] { tables.emplace(int(state.range(0))); });
    querying(state, true);
}

// The services take no variables: the two values are written into the text.
void SmallSelectServices(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        const zyl::Ref<TZYLDOADBServices> services(new TZYLDOADBServices(&bench::idleSession(), false));
        const QString sql = QStringLiteral("select 17 + 25");
        for (auto _ : state) expectSum(services->SelectInteger(sql, -1));
    });
}

void SmallSelectLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        for (auto _ : state) expectSum(bench::bareExecParams(conn, kBareSql, 2, kBareValues).get());
    });
}

// The bare select prepared once, as ours is from its second run.
void SmallSelectLibpqPrepared(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        static PGconn* preparedOn = nullptr;
        if (std::exchange(preparedOn, conn) != conn) bench::barePrepare(conn, "bench_small_select", kBareSql);
        for (auto _ : state) expectSum(bench::bareExecPrepared(conn, "bench_small_select", 2, kBareValues).get());
    });
}

void SmallSelectLibpqText(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        for (auto _ : state) expectSum(bench::bareExec(conn, "select 17 + 25").get());
    });
}

// The guard our session sends with every statement in an open block, in one round trip,
// without its question about changed rows (which costs nearly nothing while the
// transaction has no id).
void SmallSelectLibpqGuardPipeline(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, "begin");
        for (auto _ : state) expectSum(bench::bareExecParamsGuarded(conn, kBareSql, 2, kBareValues).get());
        bench::bareExec(conn, "rollback");
    });
}

// What statement-level rollback costs at the least: a savepoint before and a release after.
void SmallSelectLibpqSavepoint(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, "begin");
        for (auto _ : state) {
            bench::bareExec(conn, "savepoint bench_statement");
            expectSum(bench::bareExecParams(conn, kBareSql, 2, kBareValues).get());
            bench::bareExec(conn, "release savepoint bench_statement");
        }
        bench::bareExec(conn, "rollback");
    });
}

} // namespace

BENCHMARK(SmallSelectQuery)->Name("SmallSelect/Query")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallSelectQueryAfterWrite)
    ->Name("SmallSelect/QueryAfterWrite")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallSelectQueryAfterWriteMoreTables)
    ->Name("SmallSelect/QueryAfterWriteMoreTables")
    ->Arg(500)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallSelectServices)->Name("SmallSelect/ServicesSelectInteger")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallSelectLibpq)->Name("SmallSelect/LibpqExecParams")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallSelectLibpqPrepared)
    ->Name("SmallSelect/LibpqExecPrepared")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallSelectLibpqText)->Name("SmallSelect/LibpqExec")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallSelectLibpqGuardPipeline)
    ->Name("SmallSelect/LibpqGuardPipeline")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SmallSelectLibpqSavepoint)
    ->Name("SmallSelect/LibpqExecParamsSavepoint")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
