// A thousand single-row inserts in one transaction through a query, beside plain
// libpq bare (parsed each time, or prepared once), under a savepoint per statement,
// and under the session's whole guard.
// The table is this run's own; every round is rolled back so each starts from the
// same empty table.
#include "bench/BenchDatabase.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/TestDatabase.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

constexpr int kRowsPerTransaction = 1000;

// Makes the table at construction and drops it at destruction, on the bare connection.
class ScratchTable {
public:
    ScratchTable() : name_(testsupport::uniqueName(QStringLiteral("demo.bench_rows")).toUtf8()) {
        const QByteArray create = "create table " + name_ + " (id integer primary key, name varchar(100) not null)";
        bench::bareExec(bench::idleBareConnection(), create.constData());
    }
    ~ScratchTable() {
        try {
            const QByteArray drop = "drop table if exists " + name_;
            bench::bareExec(bench::idleBareConnection(), drop.constData());
        } catch (const std::exception&) {
            // A lost connection leaves a table named after this process; nothing more to do.
        }
    }
    ScratchTable(const ScratchTable&) = delete;
    ScratchTable& operator=(const ScratchTable&) = delete;

    QByteArray insertSql(const char* first, const char* second) const {
        return "insert into " + name_ + " (id, name) values (" + first + ", " + second + ")";
    }

private:
    QByteArray name_;
};

QString rowName(int id) { return QStringLiteral("oppslag %1").arg(id); }

void InsertsQuery(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        const ScratchTable table;
        platform::Session& session = bench::idleSession();
        platform::Query query;
        query.setSession(&session);
        query.setSql(QString::fromUtf8(table.insertSql(":id", ":name")));
        query.declareVariable(QStringLiteral("id"), platform::otInteger);
        query.declareVariable(QStringLiteral("name"), platform::otString);
        try {
            for (auto _ : state) {
                for (int id = 1; id <= kRowsPerTransaction; ++id) {
                    query.setVariable(QStringLiteral("id"), id);
                    query.setVariable(QStringLiteral("name"), rowName(id));
                    query.execute();
                }
                session.rollback();
            }
        } catch (...) {
            session.rollback();   // its rows would keep the table from being dropped
            throw;
        }
    });
}

// The guard our session puts around each statement, written out: a savepoint, and
// after the statement its release and the count of rows the transaction changed.
// `Pipeline`: the savepoint, a flush, the statement and the release in one round trip, as
// the session sends a statement once changes are pending.
enum class Guard { None, Savepoint, SavepointAndCount, Pipeline };

const char kReleaseAndCount[] = "release savepoint bench_statement; execute bench_changed_rows";

// Prepared once on the connection, as the session prepares its count at logon.
void prepareChangedRows(PGconn* conn) {
    static bool prepared = false;
    if (prepared) return;
    bench::bareExec(conn, "prepare bench_changed_rows as "
                          "select coalesce(sum(n_tup_ins + n_tup_upd + n_tup_del), 0) from pg_stat_xact_user_tables");
    prepared = true;
}

// `prepared`: the insert prepared once and run by name, as ours is from its second run.
void bareInserts(benchmark::State& state, Guard guard, bool prepared = false) {
    bench::reportingErrors(state, [&] {
        const ScratchTable table;
        PGconn* conn = bench::idleBareConnection();
        if (guard == Guard::SavepointAndCount) prepareChangedRows(conn);
        const QByteArray sql = table.insertSql("$1::integer", "$2::varchar");
        const QByteArray name = "bench_insert_" + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
        if (prepared) bench::barePrepare(conn, name.constData(), sql.constData());
        for (auto _ : state) {
            bench::bareExec(conn, "begin");
            for (int id = 1; id <= kRowsPerTransaction; ++id) {
                const QByteArray idText = QByteArray::number(id);
                const QByteArray nameText = rowName(id).toUtf8();
                const char* const values[] = {idText.constData(), nameText.constData()};
                if (guard == Guard::Pipeline) {
                    bench::bareExecParamsGuarded(conn, sql.constData(), 2, values);
                    continue;
                }
                if (guard != Guard::None) bench::bareExec(conn, "savepoint bench_statement");
                if (prepared) bench::bareExecPrepared(conn, name.constData(), 2, values);
                else bench::bareExecParams(conn, sql.constData(), 2, values);
                if (guard == Guard::Savepoint) bench::bareExec(conn, "release savepoint bench_statement");
                if (guard == Guard::SavepointAndCount) bench::bareExec(conn, kReleaseAndCount);
            }
            bench::bareExec(conn, "rollback");
        }
        if (prepared) bench::bareExec(conn, ("deallocate " + name).constData());
    });
}

void InsertsLibpq(benchmark::State& state) { bareInserts(state, Guard::None); }
void InsertsLibpqPrepared(benchmark::State& state) { bareInserts(state, Guard::None, true); }
void InsertsLibpqSavepoint(benchmark::State& state) { bareInserts(state, Guard::Savepoint); }
void InsertsLibpqSavepointAndCount(benchmark::State& state) { bareInserts(state, Guard::SavepointAndCount); }
void InsertsLibpqGuardPipeline(benchmark::State& state) { bareInserts(state, Guard::Pipeline); }

} // namespace

BENCHMARK(InsertsQuery)->Name("Insert1000/Query")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InsertsLibpq)->Name("Insert1000/LibpqExecParams")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InsertsLibpqPrepared)
    ->Name("Insert1000/LibpqExecPrepared")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(InsertsLibpqSavepoint)
    ->Name("Insert1000/LibpqExecParamsSavepoint")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(InsertsLibpqGuardPipeline)
    ->Name("Insert1000/LibpqGuardPipeline")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(InsertsLibpqSavepointAndCount)
    ->Name("Insert1000/LibpqExecParamsSavepointCount")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
