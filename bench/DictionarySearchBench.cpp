// The article search by headword over the bench's dictionary of 600,000 articles
// (bench/BenchDictionary.h): "S%" (about 14 % of the headwords) and "kj%" (0.8 %) typed on
// "Oppslagsord", with table 1000's default result layout, sorted by "Oppslagsord" or by
// the key.
//   DictionarySearch/<S|KJ>/<Headword|Key>/Ours   what the search command does: the text
//       through the constraint handlers, the builder built and sorted, its statement;
//       then OpenDataSetInThread (QueryAllRecords off) and an offscreen grid until its
//       first 100 rows show
//   DictionarySearch/<S|KJ>/<Headword|Key>/Libpq  bench::bareFirstRows of that statement:
//       begin, declare, fetch 100, commit
// Each case's label is the statement as the window builds it for ZYL_LEKS_BRIMLEX; the
// run points it at the dictionary's schema.
#include "bench/BenchDatabase.h"
#include "bench/BenchDictionary.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_FieldLayout.h"
#include "schema/ZYL_FieldLayoutInterfaces.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"

#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

constexpr int kDictionaryFirstScreen = 100;
constexpr int kDictionaryTable = 1000;

struct Search {
    const char* text;
    bool headwordOrder;
};

// The main data module as demo has it, for the metadata and the stored layouts.
class StartedProgram {
public:
    StartedProgram() { testsupport::startDataModule(QStringLiteral("demo")); }
    ~StartedProgram() { delete std::exchange(ZYLFdmMain, nullptr); }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
};

// What acExecuteSearchExecute builds for the search.
QString articleSearchStatement(const Search& search) {
    TZYL_MetaController* controller = ZYLFdmMain->TheMetaController;
    const zyl::Ref<IZYLMetaData> metaData = controller->MetaData();
    TZylMetaData_Table* table = metaData->FindTableByID(kDictionaryTable);
    if (!table)
        throw std::runtime_error("no metadata for table 1000");
    const zyl::Ref<IZylQueryBuilder> builder(new TZylQueryBuilder(metaData, nullptr));
    builder->SetIncludeRowID(true);
    const zyl::Ref<IZylMetaData_FieldLayout> layout(new TZylMetaData_FieldLayout(metaData));
    builder->SetFieldLayout(layout);
    builder->SetRootTable(table);
    layout->SetRootNode(builder->GetRootNode());
    const zyl::Ref<IZylMetaData_FieldLayoutInfo> stored =
        controller->GetFieldLayoutManager()->Load(table->DefaultFieldLayoutID());
    if (!stored)
        throw std::runtime_error("table 1000 has no default result layout");
    layout->LoadFromXML(stored->GetXML());
    builder->EnsureState(IZylQueryBuilder::kStateDefining);
    const zyl::Ref<IZylNodeField> headword(
        new TZylNodeField(builder->GetRootNode(), table->FindFieldByName(QStringLiteral("ORD"))));
    builder->GetConstraints()->Add(
        builder->GetConstraints()->CreateFromText(headword.get(), QString::fromUtf8(search.text)));
    builder->EnsureState(IZylQueryBuilder::kStateBuilt);
    if (search.headwordOrder) {
        builder->SetOrderByMode(IZylQueryBuilder::kOrderByCustom);
        builder->SetOrderBy(QStringLiteral("ORD"));
    } else
        builder->SetOrderByMode(IZylQueryBuilder::kOrderByPrimaryKey);
    return builder->GetSQL();
}

QString inDictionary(QString sql) {
    return sql.replace(QStringLiteral("ZYL_LEKS_BRIMLEX."), bench::benchDictionarySchema() + u'.', Qt::CaseInsensitive);
}

void openInThread(platform::DataSet& ds, platform::Session& session, const QString& sql) {
    ds.setSession(&session);
    ds.setQueryAllRecords(false);
    QEventLoop loop;
    bool failed = false;
    OpenDataSetInThread(&ds, sql, [&](TZYLDataSetThread* thread) {
        failed = thread->Failed();
        loop.quit();
    });
    loop.exec();
    if (failed)
        throw std::runtime_error("the search failed");
}

void DictionarySearchOurs(benchmark::State& state, Search search) {
    bench::reportingErrors(state, [&] {
        bench::benchDictionarySchema();
        const StartedProgram program;
        platform::Session& session = bench::idleSession();
        state.SetLabel(articleSearchStatement(search).toStdString());
        int rows = 0;
        for (auto _ : state) {
            const QString sql = inDictionary(articleSearchStatement(search));
            platform::DataSet ds;
            TZylDataSource source;
            source.setDataSet(&ds);
            TZylGrid grid;
            grid.setDataSource(&source);
            openInThread(ds, session, sql);
            L1ExpressGrid_CreateColumnsFromDataset(&grid, &ds, false);
            grid.refresh();
            while (grid.rowCount() < kDictionaryFirstScreen && grid.model()->canFetchMore({}))
                grid.model()->fetchMore({});
            rows = std::min(grid.rowCount(), kDictionaryFirstScreen);
            for (int row = 0; row < rows; ++row)
                for (int c = 0; c < grid.columnCount(); ++c)
                    benchmark::DoNotOptimize(grid.cellValue(row, c));
            session.rollback();
        }
        state.counters["rows"] = rows;
    });
}

void DictionarySearchLibpq(benchmark::State& state, Search search) {
    bench::reportingErrors(state, [&] {
        bench::benchDictionarySchema();
        QByteArray sql;
        {
            const StartedProgram program;
            const QString built = articleSearchStatement(search);
            state.SetLabel(built.toStdString());
            sql = inDictionary(built).toUtf8();
        }
        PGconn* conn = bench::idleBareConnection();
        int rows = 0;
        for (auto _ : state)
            rows = bench::bareFirstRows(conn, sql, kDictionaryFirstScreen);
        state.counters["rows"] = rows;
    });
}

} // namespace

BENCHMARK_CAPTURE(DictionarySearchOurs, s_headword, Search{"S%", true})->Name("DictionarySearch/S/Headword/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DictionarySearchLibpq, s_headword, Search{"S%", true})->Name("DictionarySearch/S/Headword/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DictionarySearchOurs, s_key, Search{"S%", false})->Name("DictionarySearch/S/Key/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DictionarySearchLibpq, s_key, Search{"S%", false})->Name("DictionarySearch/S/Key/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DictionarySearchOurs, kj_headword, Search{"kj%", true})->Name("DictionarySearch/KJ/Headword/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DictionarySearchLibpq, kj_headword, Search{"kj%", true})->Name("DictionarySearch/KJ/Headword/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DictionarySearchOurs, kj_key, Search{"kj%", false})->Name("DictionarySearch/KJ/Key/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DictionarySearchLibpq, kj_key, Search{"kj%", false})->Name("DictionarySearch/KJ/Key/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
