// A million-row select: how soon a dataset shows its first rows and what a commit
// costs while such a dataset is open; and what reading every row of a 600 000-row
// table at open costs. Each beside plain libpq doing the same; both sides turn the
// rows they show or keep into the program's types, so the pairs differ only in the
// path.
#include "bench/BenchDatabase.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <cstdlib>
#include <stdexcept>

namespace {

const char kMillionRows[] = "select g, md5(g::text) from generate_series(1, 1000000) g";
const char kDeclareCursor[] =
    "declare bench_rows no scroll cursor with hold for select g, md5(g::text) from generate_series(1, 1000000) g";
constexpr int kShownRows = 100;

// 600 000 rows of (integer, text of ten characters, integer), made once per run in a
// table of the run's own (the test user may create tables only in its schema) and
// dropped at the end.
class AllRowsTable {
public:
    AllRowsTable()
        : table_(QStringLiteral("demo.zyl_bench_rows_%1").arg(QCoreApplication::applicationPid()).toUtf8()),
          select_("select id, code, amount from " + table_) {
        bench::idleSession();   // made first, so it still stands when the table is dropped
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, ("create table " + table_ + " as select g as id, "
                               "substr(md5(g::text), 1, 10) as code, g % 1000 as amount "
                               "from generate_series(1, 600000) g").constData());
        bench::bareExec(conn, ("analyze " + table_).constData());
    }
    ~AllRowsTable() {
        try {
            bench::idleSession();   // its block would hold the table
            bench::bareExec(bench::idleBareConnection(), ("drop table " + table_).constData());
        } catch (const std::exception&) {
        }
    }
    const char* select() const { return select_.constData(); }

private:
    QByteArray table_;
    QByteArray select_;
};

const char* allRowsSelect() {
    static const AllRowsTable table;
    return table.select();
}

void showRows(platform::DataSet& ds) {
    for (int row = 0; row < kShownRows; ++row) {
        if (ds.eof()) throw std::runtime_error("the dataset ended early");
        benchmark::DoNotOptimize(ds.field(0)->asInteger());
        benchmark::DoNotOptimize(ds.field(1)->asString());
        // Stepping past the last shown row would read the next block.
        if (row + 1 < kShownRows) ds.next();
    }
}

void showRows(const PGresult* r) {
    if (PQntuples(r) < kShownRows) throw std::runtime_error("the result ended early");
    for (int row = 0; row < kShownRows; ++row) {
        benchmark::DoNotOptimize(std::strtoll(PQgetvalue(r, row, 0), nullptr, 10));
        benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(r, row, 1), PQgetlength(r, row, 1)));
    }
}

void openDataSet(platform::DataSet& ds, platform::Session& session, bool queryAllRecords) {
    ds.setSession(&session);
    ds.setSql(QString::fromLatin1(queryAllRecords ? allRowsSelect() : kMillionRows));
    ds.setQueryAllRecords(queryAllRecords);
    ds.open();
}

void dataSetShowing(benchmark::State& state, bool queryAllRecords) {
    bench::reportingErrors(state, [&] {
        platform::Session& session = bench::idleSession();
        for (auto _ : state) {
            platform::DataSet ds;   // closing it closes the server cursor
            openDataSet(ds, session, queryAllRecords);
            showRows(ds);
        }
    });
}

void FirstRowsDataSet(benchmark::State& state) { dataSetShowing(state, false); }
void AllRowsDataSet(benchmark::State& state) { dataSetShowing(state, true); }

void FirstRowsLibpqCursor(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        for (auto _ : state) {
            bench::bareExec(conn, "begin");
            bench::bareExec(conn, kDeclareCursor);
            showRows(bench::bareExec(conn, "fetch forward 100 from bench_rows").get());
            bench::bareExec(conn, "close bench_rows");
            bench::bareExec(conn, "commit");
        }
    });
}

void AllRowsLibpqExec(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const char* select = allRowsSelect();
        for (auto _ : state) showRows(bench::bareExec(conn, select).get());
    });
}

// What the dataset does at open with every row: a list of values in the program's types.
void AllRowsLibpqExecKeepAll(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const char* select = allRowsSelect();
        for (auto _ : state) {
            const bench::BareResult r = bench::bareExec(conn, select);
            QList<QList<QVariant>> rows;
            rows.reserve(PQntuples(r.get()));
            for (int row = 0; row < PQntuples(r.get()); ++row)
                rows.append({std::strtoll(PQgetvalue(r.get(), row, 0), nullptr, 10),
                             QString::fromUtf8(PQgetvalue(r.get(), row, 1), PQgetlength(r.get(), row, 1)),
                             std::strtoll(PQgetvalue(r.get(), row, 2), nullptr, 10)});
            showRows(r.get());
            benchmark::DoNotOptimize(rows);
        }
    });
}

// A commit while the dataset is open keeps its cursor, which makes the server
// compute and store the rest of the result.
void CommitWhileOpenDataSet(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        platform::Session& session = bench::idleSession();
        for (auto _ : state) {
            platform::DataSet ds;
            openDataSet(ds, session, false);
            showRows(ds);
            session.commit();
        }
    });
}

void CommitWhileOpenLibpqCursor(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        for (auto _ : state) {
            bench::bareExec(conn, "begin");
            bench::bareExec(conn, kDeclareCursor);
            showRows(bench::bareExec(conn, "fetch forward 100 from bench_rows").get());
            bench::bareExec(conn, "commit");
            bench::bareExec(conn, "close bench_rows");
        }
    });
}

} // namespace

BENCHMARK(FirstRowsDataSet)->Name("FirstRows/DataSet")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FirstRowsLibpqCursor)->Name("FirstRows/LibpqCursor")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllRowsDataSet)->Name("AllRows/DataSet")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllRowsLibpqExec)->Name("AllRows/LibpqExec")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllRowsLibpqExecKeepAll)->Name("AllRows/LibpqExecKeepAll")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CommitWhileOpenDataSet)->Name("CommitWhileOpen/DataSet")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CommitWhileOpenLibpqCursor)
    ->Name("CommitWhileOpen/LibpqCursor")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
