// A large select (the million-row series, or the statement of the command line): how
// soon a dataset shows its first rows and what a commit costs while such a dataset is
// open; and what reading every row at open costs, on a 600 000-row table of the run's own
// (whole, and as its first 86,000 ids) unless the command line gives the statement. Each
// beside plain libpq doing the same;
// both sides turn the values they show or keep into the program's types, so the pairs
// differ only in the path.
#include "bench/FirstRowsCases.h"

#include "bench/BenchDatabase.h"
#include "bench/SearchStatement.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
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

// The statement of the command line when one was given, else the run's own table: whole,
// or as its first `rows` ids.
QByteArray allRowsSelect(int rows = 0) {
    if (bench::searchStatementGiven()) return bench::searchStatement();
    static const AllRowsTable table;
    const QByteArray whole(table.select());
    return rows > 0 ? whole + " where id <= " + QByteArray::number(rows) : whole;
}

QByteArray declareCursor() {
    return "declare bench_rows no scroll cursor with hold for " + bench::searchStatement();
}

// Up to the first 100 rows, every value in the program's type; the rows shown.
int showRows(platform::DataSet& ds) {
    int row = 0;
    for (; row < kShownRows && !ds.eof(); ++row) {
        for (int c = 0; c < ds.fieldCount(); ++c)
            benchmark::DoNotOptimize(ds.field(c)->value());
        // Stepping past the last shown row would read the next block.
        if (row + 1 < kShownRows) ds.next();
    }
    return row;
}

QVariant valueOf(const PGresult* r, int row, int column) {
    return platform::PgResult::convertText(PQftype(r, column), QByteArrayView(PQgetvalue(r, row, column),
                                                                                PQgetlength(r, row, column)));
}

int showRows(const PGresult* r) {
    const int rows = std::min(PQntuples(r), kShownRows);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < PQnfields(r); ++c)
            benchmark::DoNotOptimize(valueOf(r, row, c));
    return rows;
}

void openDataSet(platform::DataSet& ds, platform::Session& session, const QByteArray& select, bool queryAllRecords) {
    ds.setSession(&session);
    ds.setSql(QString::fromUtf8(select));
    ds.setQueryAllRecords(queryAllRecords);
    ds.open();
}

void dataSetShowing(benchmark::State& state, bool queryAllRecords, int allRows = 0) {
    bench::reportingErrors(state, [&] {
        platform::Session& session = bench::idleSession();
        const QByteArray select = queryAllRecords ? allRowsSelect(allRows) : bench::searchStatement();
        int rows = 0;
        for (auto _ : state) {
            platform::DataSet ds;   // closing it closes the server cursor
            openDataSet(ds, session, select, queryAllRecords);
            showRows(ds);
            rows = ds.recordCount();
        }
        state.counters["rows"] = rows;
    });
}

void FirstRowsDataSet(benchmark::State& state) { dataSetShowing(state, false); }

} // namespace

QByteArray bench::allRowsStatement() { return allRowsSelect(); }

void bench::AllRowsDataSet(benchmark::State& state) { dataSetShowing(state, true); }

namespace {

// The run's table read whole (600 000) or as its first ids.
void AllRowsDataSetOfTable(benchmark::State& state) { dataSetShowing(state, true, int(state.range(0))); }

} // namespace

namespace {

void FirstRowsLibpqCursor(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        for (auto _ : state) {
            bench::bareExec(conn, "begin");
            bench::bareExec(conn, declareCursor().constData());
            showRows(bench::bareExec(conn, "fetch forward 100 from bench_rows").get());
            bench::bareExec(conn, "close bench_rows");
            bench::bareExec(conn, "commit");
        }
    });
}

void AllRowsLibpqExec(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const QByteArray select = allRowsSelect();
        for (auto _ : state) showRows(bench::bareExec(conn, select.constData()).get());
    });
}

// What the dataset does at open with every row: a list of values in the program's types.
void libpqExecKeepingAll(benchmark::State& state, int allRows) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const QByteArray select = allRowsSelect(allRows);
        int count = 0;
        for (auto _ : state) {
            const bench::BareResult r = bench::bareExec(conn, select.constData());
            QList<QList<QVariant>> rows;
            rows.reserve(PQntuples(r.get()));
            for (int row = 0; row < PQntuples(r.get()); ++row) {
                QList<QVariant> values;
                values.reserve(PQnfields(r.get()));
                for (int c = 0; c < PQnfields(r.get()); ++c)
                    values.append(valueOf(r.get(), row, c));
                rows.append(std::move(values));
            }
            showRows(r.get());
            count = int(rows.size());
            benchmark::DoNotOptimize(rows);
        }
        state.counters["rows"] = count;
    });
}

void AllRowsLibpqExecKeepAllOfTable(benchmark::State& state) { libpqExecKeepingAll(state, int(state.range(0))); }

} // namespace

void bench::AllRowsLibpqExecKeepAll(benchmark::State& state) { libpqExecKeepingAll(state, 0); }

namespace {

// A commit while the dataset is open keeps its cursor, which makes the server
// compute and store the rest of the result.
void CommitWhileOpenDataSet(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        platform::Session& session = bench::idleSession();
        for (auto _ : state) {
            platform::DataSet ds;
            openDataSet(ds, session, bench::searchStatement(), false);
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
            bench::bareExec(conn, declareCursor().constData());
            showRows(bench::bareExec(conn, "fetch forward 100 from bench_rows").get());
            bench::bareExec(conn, "commit");
            bench::bareExec(conn, "close bench_rows");
        }
    });
}

} // namespace

BENCHMARK(FirstRowsDataSet)->Name("FirstRows/DataSet")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FirstRowsLibpqCursor)->Name("FirstRows/LibpqCursor")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllRowsDataSetOfTable)
    ->Name("AllRows/DataSet")
    ->Arg(86000)
    ->Arg(600000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AllRowsLibpqExec)->Name("AllRows/LibpqExec")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllRowsLibpqExecKeepAllOfTable)
    ->Name("AllRows/LibpqExecKeepAll")
    ->Arg(86000)
    ->Arg(600000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CommitWhileOpenDataSet)->Name("CommitWhileOpen/DataSet")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CommitWhileOpenLibpqCursor)
    ->Name("CommitWhileOpen/LibpqCursor")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
