// What a user of the search window waits for, on the statement of the command line
// (bench/SearchStatement.h): the first screen of a result, and every row of it.
//   Search/FirstScreen/Ours   a session as the window's clone, OpenDataSetInThread with
//                             QueryAllRecords off, the callback, and an offscreen grid
//                             with columns from the dataset until its first 40 rows show
//   Search/FirstScreen/Libpq  begin, declare ... no scroll cursor, fetch forward 40,
//                             values turned into the program's types
//   Search/AllRows/Ours|Libpq the all-rows pair of FirstRowsBench on its statement
//   Search/AllRows/Grid       the dataset reading every row of that statement into the grid
//                             in group mode
// Each reports the rows it read as the counter "rows"; a failing statement reports the
// server's error instead of a figure.
#include "bench/BenchDatabase.h"
#include "bench/FirstRowsCases.h"
#include "bench/SearchStatement.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/PgResult.h"
#include "platform/Session.h"

#include <QEventLoop>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>

namespace {

constexpr int kSearchFirstScreen = 40;

// The search's failure comes back as the exception, not as a box.
class SearchFailure {
public:
    SearchFailure()
        : previous_(ZylSetMessageHook([this](const ZylMessageRequest& request) {
              message_ = request.text;
              return 0;
          })) {}
    ~SearchFailure() { ZylSetMessageHook(previous_); }
    void raiseIfFailed() const {
        if (!message_.isEmpty())
            throw std::runtime_error(message_.toStdString());
    }

private:
    QString message_;
    ZylMessageHook previous_;
};

// Opens the statement on a worker as the search window does and waits for the callback.
void searchInThread(platform::DataSet& ds, platform::Session& session,
                    const QByteArray& statement = bench::searchStatement()) {
    SearchFailure failure;
    ds.setSession(&session);
    ds.setQueryAllRecords(false);
    QEventLoop loop;
    bool failed = false;
    OpenDataSetInThread(&ds, QString::fromUtf8(statement), [&](TZYLDataSetThread* thread) {
        failed = thread->Failed();
        loop.quit();
    });
    loop.exec();
    failure.raiseIfFailed();
    if (failed)
        throw std::runtime_error("the search failed");
}

void SearchFirstScreenOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        platform::Session& session = bench::idleSession();
        int rows = 0;
        for (auto _ : state) {
            platform::DataSet ds;
            TZylDataSource source;
            source.setDataSet(&ds);
            TZylGrid grid;
            grid.setDataSource(&source);
            searchInThread(ds, session);
            L1ExpressGrid_CreateColumnsFromDataset(&grid, &ds, false);
            grid.refresh();
            while (grid.rowCount() < kSearchFirstScreen && grid.model()->canFetchMore({}))
                grid.model()->fetchMore({});
            rows = std::min(grid.rowCount(), kSearchFirstScreen);
            for (int row = 0; row < rows; ++row)
                for (int c = 0; c < grid.columnCount(); ++c)
                    benchmark::DoNotOptimize(grid.cellValue(row, c));
        }
        state.counters["rows"] = rows;
    });
}

void SearchFirstScreenLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        int rows = 0;
        for (auto _ : state)
            rows = bench::bareFirstRows(conn, bench::searchStatement(), 40);
        state.counters["rows"] = rows;
    });
}

void SearchAllRowsGrid(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        platform::Session& session = bench::idleSession();
        // The statement of its twins, Search/AllRows/Ours and /Libpq.
        const QByteArray statement = bench::allRowsStatement();
        int rows = 0;
        for (auto _ : state) {
            platform::DataSet ds;
            TZylDataSource source;
            source.setDataSet(&ds);
            TZylGrid grid;
            grid.setDataSource(&source);
            searchInThread(ds, session, statement);
            L1ExpressGrid_CreateColumnsFromDataset(&grid, &ds, false);
            L1ExpressGrid_SetGroupMode(&grid, true);
            rows = grid.rowCount();
        }
        state.counters["rows"] = rows;
    });
}

} // namespace

BENCHMARK(SearchFirstScreenOurs)->Name("Search/FirstScreen/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SearchFirstScreenLibpq)->Name("Search/FirstScreen/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bench::AllRowsDataSet)->Name("Search/AllRows/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bench::AllRowsLibpqExecKeepAll)->Name("Search/AllRows/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SearchAllRowsGrid)->Name("Search/AllRows/Grid")->UseRealTime()->Unit(benchmark::kMillisecond);
