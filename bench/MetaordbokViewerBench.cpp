// An article with thousands of connections, as its editors open and group it: 5,000
// slips, made once per run as zyltest and removed when the run ends (the slip viewer below
// the grid reads them on a session of its own), connected to one new meta article in the
// case's own transaction, which is rolled back.
//   MetaViewer/FirstScreen5000/Ours    the meta-article viewer shown the article, then its
//                                      "Setel" row focused, until the grid's first 40 rows
//                                      show their display values
//   MetaViewer/FirstScreen5000/Libpq   the count, the first 40 connection rows and their
//                                      40 display queries
//   MetaViewer/GroupMode5000/Ours      "Sorter/Gruppér" on, grouped by the year, until every
//                                      row shows in its group
//   MetaViewer/GroupMode5000/Libpq     the 5,000 display queries
// The counter display_queries says how often the viewer asked the display query per pass:
// once per row fetched and shown, never again for a row it has asked already.
#include "bench/BenchCommon.h"
#include "bench/BenchDatabase.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylSharedSessionDBServices.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "platform/TreeList.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/TestBrowser.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "viewers/metadictionary/Fra_MetaArticle.h"
#include "viewers/metadictionary/Fra_MetaArticleConnectFrame.h"
#include "viewers/metadictionary/U_LeksMetaordbokInit.h"
#include "viewers/metadictionary/ZYLP_StaticLinkMetaArticle.h"
#include "viewers/slips/U_LekssetelInit.h"
#include "viewers/slips/ZYLP_StaticLinkLeksSetel.h"

#include <QAction>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

constexpr int kConnections = 5000;
constexpr int kFirstScreen = 40;
constexpr int kMetaTable = 1100;

const char* const kRemoveSlips = "delete from zyl_leks_setlark.setel where setel_id between 7000001 and 7005000";

// The run's slips with a word each, committed the first time a case asks for them.
void makeSlipsOnce() {
    static const bool made = [] {
        std::shared_ptr<platform::Session> owner = testsupport::connectedSession(QStringLiteral("zyltest"));
        // A crashed run left its slips behind.
        owner->execute(QString::fromLatin1(kRemoveSlips));
        owner->execute(QStringLiteral("insert into zyl_leks_setlark.setel (setel_id, aar) select 7000000 + g, "
                                      "'19' || lpad((g % 100)::text, 2, '0') from generate_series(1, 5000) g"));
        owner->execute(QStringLiteral("insert into zyl_leks_setlark.v_ord (ord_id, setel_id, ordform) "
                                      "select 7000000 + g, 7000000 + g, 'ord' || (g % 50) from generate_series(1, 5000) g"));
        owner->commit();
        bench::atRunEnd([owner] {
            owner->execute(QString::fromLatin1(kRemoveSlips));
            owner->commit();
        });
        return true;
    }();
    benchmark::DoNotOptimize(made);
}

// The article holding every slip of the run; returns its id.
const char* const kConnectSql =
    "with a as (insert into zyl_leks_metaordbok.artikkel (type) values ('Normal') returning artikkel) "
    "insert into zyl_leks_metaordbok.kopling_setel (artikkel, setel_id) "
    "select a.artikkel, 7000000 + g from a, generate_series(1, 5000) g returning artikkel";

// The program as zyltest's editor has it: the metadata of the main data module, both
// packages, and the viewer over a session of the case that holds the new connections. Its
// services share that session, so the rows still to be rolled back are nobody's edits.
class ViewerWithManyConnections {
public:
    ViewerWithManyConnections() {
        testsupport::startDataModule(QStringLiteral("demo"));
        zylleksmetaordbok::InitializePackage();
        zyllekssetel::InitializePackage();
        // The slip of a row shows in the slip viewer, as in the program.
        ZYLFdmMain->SetLinkPackages([] {
            zylleksmetaordbok::LinkPackage();
            zyllekssetel::LinkPackage();
        });
        ZYLFdmMain->LinkPackages();
        makeSlipsOnce();
        session_ = testsupport::connectedSession(QStringLiteral("zyltest"));
        articleId_ = session_->execute(QString::fromLatin1(kConnectSql)).text(0, 0);
        const zyl::Ref<IZylDBServices> own(new TZYLDOADBServices(session_.get(), false));
        zyl::queryInterface<IZylOracleDBServices>(own)->SetCurrentSchema(QStringLiteral("ZYL_LEKS_METAORDBOK"));
        services_ = zyl::Ref<IZylDBServices>(new TZylSharedSessionDBServices(own));
        viewer_ = std::make_unique<TLeksMetaArticleViewer>(nullptr, ZYLFdmMain->TheMetaController, kMetaTable);
        viewer_->resize(1000, 700);
        viewer_->show();
        viewer_->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new testsupport::TestBrowser(services_)));
    }
    ~ViewerWithManyConnections() {
        viewer_->SetBrowser({});
        viewer_.reset();
        services_.reset();
        session_->rollback();
        session_.reset();
        ZYLFdmMain->UnRegisterViewers();
        zyllekssetel::FinalizePackage();
        zylleksmetaordbok::FinalizePackage();
        delete std::exchange(ZYLFdmMain, nullptr);
    }
    ViewerWithManyConnections(const ViewerWithManyConnections&) = delete;
    ViewerWithManyConnections& operator=(const ViewerWithManyConnections&) = delete;

    TLeksMetaArticleViewer& viewer() { return *viewer_; }
    const QString& articleId() const { return articleId_; }

    // Focuses the article's "Setel" row, which shows its rows.
    TFrameMetaArticleConnect* focusSlips() {
        platform::TreeListNode* article = viewer_->ArticleStructure()->topLevelNode(0);
        for (int i = article ? article->childCount() - 1 : -1; i >= 0; --i)
            if (article->child(i)->caption().startsWith(QStringLiteral("Setel ("))) {
                viewer_->ArticleStructure()->setFocusedNode(article->child(i));
                return viewer_->FrameConnect();
            }
        throw std::runtime_error("the article has no slip row");
    }

private:
    std::unique_ptr<platform::Session> session_;
    QString articleId_;
    zyl::Ref<IZylDBServices> services_;
    std::unique_ptr<TLeksMetaArticleViewer> viewer_;
};

// Every column's value of the grid's first rows, as their drawing asks them.
void readShownRows(TZylGrid* grid, int rows) {
    for (int r = 0; r < rows && r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            benchmark::DoNotOptimize(grid->cellValue(r, c));
}

void FirstScreenOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ViewerWithManyConnections shown;
        TLeksMetaArticleViewer& viewer = shown.viewer();
        int queries = 0;
        qint64 load = 0;
        qint64 focus = 0;
        QElapsedTimer clock;
        for (auto _ : state) {
            const int before = viewer.FrameConnect()->DisplayQueries();
            clock.start();
            viewer.ShowObject(shown.articleId(), {});
            load += clock.nsecsElapsed();
            clock.start();
            TFrameMetaArticleConnect* frame = shown.focusSlips();
            focus += clock.nsecsElapsed();
            readShownRows(frame->Grid(), kFirstScreen);
            queries = frame->DisplayQueries() - before;
            if (frame->Grid()->rowCount() < kFirstScreen)
                throw std::runtime_error("the first screen was not filled");
        }
        state.counters["display_queries"] = queries;
        // The article's tree, then the slip row's grid with the first row's slip below.
        state.counters["load_ms"] = benchmark::Counter(bench::ms(load), benchmark::Counter::kAvgIterations);
        state.counters["focus_ms"] = benchmark::Counter(bench::ms(focus), benchmark::Counter::kAvgIterations);
    });
}

// The bare connection as zyltest, holding the same connections in a transaction of its own.
class BareManyConnections {
public:
    BareManyConnections() : conn_(PQconnectdb(testsupport::conninfo(QStringLiteral("zyltest")).toUtf8().constData())) {
        if (PQstatus(conn_) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn_));
        PQsetClientEncoding(conn_, "UTF8");
        makeSlipsOnce();
        bench::bareExec(conn_, "begin");
        articleId_ = PQgetvalue(bench::bareExec(conn_, kConnectSql).get(), 0, 0);
        // The slips' display query, its one bind made positional.
        QString display = QString::fromUtf8(PQgetvalue(
            bench::bareExecParams(conn_, "select sporring from zyl_leks_metaordbok.v_kopling where tabell_id = $1", 1,
                                  std::array<const char*, 1>{"1200"}.data())
                .get(),
            0, 0));
        display_ = display.replace(QRegularExpression(QStringLiteral(":setel_id\\b")), QStringLiteral("$1::integer"))
                       .toUtf8();
    }
    ~BareManyConnections() {
        PQclear(PQexec(conn_, "rollback"));
        PQfinish(conn_);
    }
    BareManyConnections(const BareManyConnections&) = delete;
    BareManyConnections& operator=(const BareManyConnections&) = delete;

    // The display query of each slip in the rows; answers the values read.
    int displayAll(PGresult* rows) {
        int values = 0;
        for (int r = 0; r < PQntuples(rows); ++r) {
            const char* id[] = {PQgetvalue(rows, r, 1)};
            const bench::BareResult shown = bench::bareExecParams(conn_, display_.constData(), 1, id);
            values += PQntuples(shown.get()) * PQnfields(shown.get());
        }
        return values;
    }
    bench::BareResult connections(const char* limit) {
        const QByteArray sql = QByteArrayLiteral("select artikkel, setel_id, row_number() over () as rownum, rowid "
                                                 "from zyl_leks_metaordbok.kopling_setel where artikkel = $1")
                               + limit;
        const char* id[] = {articleId_.constData()};
        return bench::bareExecParams(conn_, sql.constData(), 1, id);
    }
    PGconn* conn() const { return conn_; }
    const QByteArray& articleId() const { return articleId_; }

private:
    PGconn* conn_;
    QByteArray articleId_;
    QByteArray display_;
};

void FirstScreenLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        BareManyConnections bare;
        const char* id[] = {bare.articleId().constData()};
        for (auto _ : state) {
            benchmark::DoNotOptimize(bench::bareExecParams(
                bare.conn(), "select count(*) from zyl_leks_metaordbok.kopling_setel where artikkel = $1", 1, id));
            const bench::BareResult rows = bare.connections(" limit 40");
            benchmark::DoNotOptimize(bare.displayAll(rows.get()));
        }
    });
}

void GroupModeOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        ViewerWithManyConnections shown;
        TLeksMetaArticleViewer& viewer = shown.viewer();
        viewer.ShowObject(shown.articleId(), {});
        TFrameMetaArticleConnect* frame = shown.focusSlips();
        TZylGrid* grid = frame->Grid();
        int queries = 0;
        for (auto _ : state) {
            state.PauseTiming();
            viewer.ActionGrouping()->setChecked(false);
            // Shown afresh: no display value kept from the pass before.
            const int before = frame->DisplayQueries();
            viewer.ArticleStructure()->setFocusedNode(viewer.ArticleStructure()->topLevelNode(0));
            shown.focusSlips();
            state.ResumeTiming();
            viewer.ActionGrouping()->setChecked(true);
            grid->groupBy(grid->column(int(frame->DisplayColumns().indexOf(QStringLiteral("AAR")))));
            queries = frame->DisplayQueries() - before;
            if (grid->dataRowCount() != kConnections)
                throw std::runtime_error("not every row was grouped");
        }
        state.counters["display_queries"] = queries;
    });
}

void GroupModeLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        BareManyConnections bare;
        const bench::BareResult rows = bare.connections("");
        for (auto _ : state)
            benchmark::DoNotOptimize(bare.displayAll(rows.get()));
    });
}

} // namespace

BENCHMARK(FirstScreenOurs)->Name("MetaViewer/FirstScreen5000/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(FirstScreenLibpq)->Name("MetaViewer/FirstScreen5000/Libpq")->Unit(benchmark::kMillisecond);
BENCHMARK(GroupModeOurs)->Name("MetaViewer/GroupMode5000/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(GroupModeLibpq)->Name("MetaViewer/GroupMode5000/Libpq")->Unit(benchmark::kMillisecond);
