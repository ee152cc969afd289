// The article search by headword over the bench's dictionary of 600,000 articles
// (bench/BenchDictionary.h): "S%" (about 14 % of the headwords) and "kj%" (0.8 %) typed on
// "Oppslagsord", with table 1000's default result layout, sorted by "Oppslagsord" or by
// the key; in key order also over the dictionary whose keys follow the alphabet
// (KeyAlphabet), and bare over one of 60,000 such articles.
//   DictionarySearch/<S|KJ>/<Headword|Key>/Ours   what the search command does in a window
//       that is open (its builder, layout, dataset and grid made once): the text through
//       the constraint handlers, the builder built and sorted, its statement; then
//       OpenDataSetInThread (QueryAllRecords off) and the grid's columns from the layout
//       until its first 100 rows show
//   DictionarySearch/<S|KJ>/<Headword|Key>/Libpq  bench::bareFirstRows of that statement:
//       begin, declare, fetch 100, commit
// Each case's label is the statement as the window builds it for ZYL_LEKS_BRIMLEX; the
// run points it at the dictionary's schema.
#include "bench/BenchDatabase.h"
#include "bench/BenchDictionary.h"

#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_ExpressGrid.h"
#include "schema/ZYL_FieldLayout.h"
#include "schema/ZYL_FieldLayoutInterfaces.h"
#include "schema/ZYL_KeyOrderedSQL.h"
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
    testsupport::DictionaryKeys keys = testsupport::DictionaryKeys::Scattered;
    int articles = bench::kDictionaryArticles;

    const QString& schema() const { return bench::benchDictionarySchema(keys, articles); }
};

// The main data module as demo has it, for the metadata and the stored layouts.
class StartedProgram {
public:
    StartedProgram() { testsupport::startDataModule(QStringLiteral("demo")); }
    ~StartedProgram() { delete std::exchange(ZYLFdmMain, nullptr); }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
};

// The search window's lasting parts, made once as the window makes them when it opens:
// the builder over table 1000 with the table's default result layout, the dataset and the
// grid over it. A search then costs what acExecuteSearchExecute and SearchCompleted do.
class ArticleSearchWindow {
public:
    explicit ArticleSearchWindow(platform::Session* session)
        : controller_(ZYLFdmMain->TheMetaController), metaData_(controller_->MetaData()) {
        TZylMetaData_Table* table = metaData_->FindTableByID(kDictionaryTable);
        if (!table)
            throw std::runtime_error("no metadata for table 1000");
        builder_ = new TZylQueryBuilder(metaData_, nullptr);
        builder_->SetIncludeRowID(true);
        const zyl::Ref<IZylMetaData_FieldLayout> layout(new TZylMetaData_FieldLayout(metaData_));
        builder_->SetFieldLayout(layout);
        builder_->SetRootTable(table);
        layout->SetRootNode(builder_->GetRootNode());
        const zyl::Ref<IZylMetaData_FieldLayoutInfo> stored =
            controller_->GetFieldLayoutManager()->Load(table->DefaultFieldLayoutID());
        if (!stored)
            throw std::runtime_error("table 1000 has no default result layout");
        layout->LoadFromXML(stored->GetXML());
        headword_ = new TZylNodeField(builder_->GetRootNode(), table->FindFieldByName(QStringLiteral("ORD")));
        dataSet_.setSession(session);
        dataSet_.setQueryAllRecords(false);
        source_.setDataSet(&dataSet_);
        grid_.setDataSource(&source_);
    }

    // What acExecuteSearchExecute builds for the search: the text through the constraint
    // handlers, the builder built and sorted, its statement.
    QString statement(const Search& search) {
        builder_->EnsureState(IZylQueryBuilder::kStateDefining);
        builder_->GetConstraints()->Add(
            builder_->GetConstraints()->CreateFromText(headword_.get(), QString::fromUtf8(search.text)));
        builder_->EnsureState(IZylQueryBuilder::kStateBuilt);
        if (search.headwordOrder) {
            builder_->SetOrderByMode(IZylQueryBuilder::kOrderByCustom);
            builder_->SetOrderBy(QStringLiteral("ORD"));
        } else
            builder_->SetOrderByMode(IZylQueryBuilder::kOrderByPrimaryKey);
        return ZylCursorSQL(builder_.get());
    }

    // The search run as the window runs it, until the grid shows its first screen; the
    // rows shown.
    int showFirstScreen(const QString& sql) {
        dataSet_.close();
        grid_.refresh();
        QEventLoop loop;
        bool failed = false;
        OpenDataSetInThread(&dataSet_, sql, [&](TZYLDataSetThread* thread) {
            failed = thread->Failed();
            loop.quit();
        });
        loop.exec();
        if (failed)
            throw std::runtime_error("the search failed");
        ZylExpressGrid_CreateColumnsFromLayout(&grid_, builder_->GetFieldsInLayout().get(), metaData_.get(), {});
        grid_.refresh();
        while (grid_.rowCount() < kDictionaryFirstScreen && grid_.model()->canFetchMore({}))
            grid_.model()->fetchMore({});
        const int rows = std::min(grid_.rowCount(), kDictionaryFirstScreen);
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < grid_.columnCount(); ++c)
                benchmark::DoNotOptimize(grid_.cellValue(row, c));
        return rows;
    }

private:
    TZYL_MetaController* controller_;
    zyl::Ref<IZYLMetaData> metaData_;
    zyl::Ref<IZylQueryBuilder> builder_;
    zyl::Ref<IZylNodeField> headword_;
    platform::DataSet dataSet_;
    TZylDataSource source_;
    TZylGrid grid_;
};

QString inDictionary(QString sql, const Search& search) {
    return sql.replace(QStringLiteral("ZYL_LEKS_BRIMLEX."), search.schema() + u'.', Qt::CaseInsensitive);
}

void DictionarySearchOurs(benchmark::State& state, Search search) {
    bench::reportingErrors(state, [&] {
        search.schema();
        const StartedProgram program;
        platform::Session& session = bench::idleSession();
        ArticleSearchWindow window(&session);
        state.SetLabel(window.statement(search).toStdString());
        int rows = 0;
        // As in the window, each search closes the cursor of the one before in the same
        // block; the block ends with the case.
        for (auto _ : state)
            rows = window.showFirstScreen(inDictionary(window.statement(search), search));
        session.rollback();
        state.counters["rows"] = rows;
    });
}

void DictionarySearchLibpq(benchmark::State& state, Search search) {
    bench::reportingErrors(state, [&] {
        search.schema();
        QByteArray sql;
        {
            const StartedProgram program;
            ArticleSearchWindow window(&bench::idleSession());
            const QString built = window.statement(search);
            state.SetLabel(built.toStdString());
            sql = inDictionary(built, search).toUtf8();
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

constexpr auto kAlphabet = testsupport::DictionaryKeys::InHeadwordOrder;
BENCHMARK_CAPTURE(DictionarySearchOurs, s_key_abc, Search{"S%", false, kAlphabet})->Name("DictionarySearch/S/KeyAlphabet/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DictionarySearchLibpq, s_key_abc, Search{"S%", false, kAlphabet})->Name("DictionarySearch/S/KeyAlphabet/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DictionarySearchOurs, kj_key_abc, Search{"kj%", false, kAlphabet})->Name("DictionarySearch/KJ/KeyAlphabet/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DictionarySearchLibpq, kj_key_abc, Search{"kj%", false, kAlphabet})->Name("DictionarySearch/KJ/KeyAlphabet/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
// A tenth of the articles: the first screen's cost follows the prefix's hits.
BENCHMARK_CAPTURE(DictionarySearchLibpq, s_key_abc_60k, Search{"S%", false, kAlphabet, 60000})->Name("DictionarySearch/S/KeyAlphabet60K/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DictionarySearchLibpq, kj_key_abc_60k, Search{"kj%", false, kAlphabet, 60000})->Name("DictionarySearch/KJ/KeyAlphabet60K/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
