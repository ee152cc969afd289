// "  (Alle rader)" of the search window over a result of 100,000 rows, with an
// operation that does nothing with the ids it is given.
//   AllRowsOperation100K/Ours   a dataset as the window's (QueryAllRecords off) behind an
//                               offscreen grid showing its first block; the window's
//                               all-rows iterator (controls disabled, the rest read in
//                               one go, the current row put back) reading every id
//   AllRowsOperation100K/LibpqExecKeepAll  PQexec of the same select, every value turned
//                               into the program's types and kept, every id read as a QString
// The counter "gridRows" is the number of rows the grid took while the walk ran: 0.
#include "bench/BenchCommon.h"
#include "bench/BenchDatabase.h"

#include "foundation/L1DBBasis.h"
#include "foundation/L1ExpressGrid.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectIterators.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QVariant>

#include <stdexcept>

namespace {

constexpr const char* kResult =
    "select g as artikkel_id, md5(g::text) as tekst from generate_series(1, 100000) g order by g";
using bench::kArticleTable;

void AllRowsOperationOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        platform::Session& session = bench::idleSession();
        const zyl::Ref<IZYLMetaData> metaData(new TZYLMetaData);
        metaData->BuildFromDatabaseConnection(
            zyl::Ref<IZYLDatabaseConnection>(new TZYLDatabaseConnection(&session, false)), 1);
        TZylMetaData_Table* table = metaData->FindTableByID(kArticleTable);
        if (!table)
            throw std::runtime_error("no article table");
        int walked = 0;
        int gridRows = 0;
        for (auto _ : state) {
            platform::DataSet ds;
            ds.setSession(&session);
            ds.setQueryAllRecords(false);
            ds.setSql(QString::fromUtf8(kResult));
            TZylDataSource source;
            source.setDataSet(&ds);
            TZylGrid grid;
            grid.setDataSource(&source);
            ds.open();
            L1ExpressGrid_CreateColumnsFromDataset(&grid, &ds, false);
            grid.refresh();
            const int shownBefore = grid.rowCount();
            const zyl::Ref<IZylTableObjectIterator> rows(new TZylDatasetTableObjectIterator(&ds, table, &source));
            walked = 0;
            for (bool more = rows->First(); more; more = rows->Next()) {
                benchmark::DoNotOptimize(rows->GetObjectID());
                ++walked;
            }
            gridRows = grid.rowCount() - shownBefore;
            session.commit();
        }
        if (walked != 100000)
            throw std::runtime_error("the walk missed rows");
        state.counters["rows"] = walked;
        state.counters["gridRows"] = gridRows;
    });
}

void AllRowsOperationLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        int rows = 0;
        for (auto _ : state) {
            const bench::BareResult r = bench::bareExec(conn, kResult);
            rows = PQntuples(r.get());
            // The rows kept in the program's types, as the window's dataset keeps them,
            // and the id of each handed on.
            QList<QList<QVariant>> kept;
            kept.reserve(rows);
            for (int row = 0; row < rows; ++row) {
                QList<QVariant> values;
                values.reserve(PQnfields(r.get()));
                for (int c = 0; c < PQnfields(r.get()); ++c)
                    values.append(platform::PgResult::convertText(
                        PQftype(r.get(), c), QByteArrayView(PQgetvalue(r.get(), row, c), PQgetlength(r.get(), row, c))));
                benchmark::DoNotOptimize(values.at(0).toString());
                kept.append(std::move(values));
            }
            benchmark::DoNotOptimize(kept);
        }
        state.counters["rows"] = rows;
    });
}

} // namespace

BENCHMARK(AllRowsOperationOurs)->Name("AllRowsOperation100K/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AllRowsOperationLibpq)->Name("AllRowsOperation100K/LibpqExecKeepAll")->UseRealTime()->Unit(benchmark::kMillisecond);
