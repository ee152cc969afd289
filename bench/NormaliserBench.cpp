// The normaliser over many meta-dictionary articles, beside the bare reads and writes of
// the same work:
//   NormaliserSearch100K/Ours    the normaliser, opened from the meta-article viewer,
//                                searching "zbn%" on "Oppslag (%)": the search on the
//                                session's worker, then every one of the 100,000 articles
//                                read in slices (forms, connection statuses, grammar) and
//                                made a node of the sorted list
//   NormaliserSearch100K/Libpq   the same search statement, then the same three reads per
//                                slice of 500 ids bound as one array, every value turned
//                                into the program's types and kept
//   NormaliserReplaceAll1000/Ours  "Bytt ut alle" of "e$" by "a" over the 1,000 articles
//                                "zbr%" lists: each behind a savepoint, counted, checked
//                                against what the list shows (locked), written and read
//                                again; rolled back after each round, untimed
//   NormaliserReplaceAll1000/Libpq  the same statements per article through PQexecParams
// The articles (one form with a grammar each) are made once per run as zyltest and
// deleted when the run ends.
#include "bench/BenchDatabase.h"
#include "bench/WaitWhile.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylInspector.h"
#include "platform/Session.h"
#include "platform/TreeList.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/TestBrowser.h"
#include "tests/support/TestSession.h"
#include "viewers/metadictionary/F_LeksMetaordbokNormaliser.h"
#include "viewers/metadictionary/F_LeksMetaordbokNormaliserReplace.h"
#include "viewers/metadictionary/Fra_MetaArticle.h"
#include "viewers/metadictionary/U_LeksMetaordbokInit.h"
#include "viewers/metadictionary/ZYLP_StaticLinkMetaArticle.h"

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Named for the file: the bench compiles as unity sources.
namespace normaliserbench {

constexpr int kMetaTable = 1100;
constexpr int kListed = 100000;
constexpr int kReplaced = 1000;
constexpr int kSlice = 500;
const char kSchema[] = "set local search_path = zyl_leks_metaordbok, zyl_metadata, public, oracle";
const char kRemove[] = "delete from zyl_leks_metaordbok.artikkel where artikkel between 8800001 and 8901000";

// 100,000 articles "zbn000001e" ... and 1,000 "zbr100001e" ..., each one form with grammar 1.
void makeArticlesOnce() {
    static const bool made = [] {
        std::shared_ptr<platform::Session> owner = testsupport::connectedSession(QStringLiteral("zyltest"));
        owner->execute(QString::fromLatin1(kRemove));
        owner->execute(QStringLiteral("insert into zyl_leks_metaordbok.artikkel (artikkel, type) "
                                      "select 8800000 + g, 'Normal' from generate_series(1, %1) g")
                           .arg(kListed + kReplaced));
        owner->execute(QStringLiteral("insert into zyl_leks_metaordbok.oppslagsform (artikkel, oppslagsform, sprakform) "
                                      "select 8800000 + g, case when g <= %1 then 'zbn' else 'zbr' end || "
                                      "lpad(g::text, 6, '0') || 'e', 'Nynorsk' from generate_series(1, %2) g")
                           .arg(kListed)
                           .arg(kListed + kReplaced));
        owner->execute(QStringLiteral("insert into zyl_leks_metaordbok.oppslagsform_grammatikk (oppslag, gram_id) "
                                      "select oppslag, 1 from zyl_leks_metaordbok.oppslagsform "
                                      "where artikkel between 8800001 and 8901000"));
        owner->commit();
        bench::atRunEnd([owner] {
            owner->execute(QString::fromLatin1(kRemove));
            owner->commit();
        });
        return true;
    }();
    benchmark::DoNotOptimize(made);
}

// The normaliser as its editors open it, from the meta-article viewer of a started data
// module (the window asks the module for its main window), the search row filled.
class OpenNormaliser {
public:
    explicit OpenNormaliser(const char* headwords) {
        makeArticlesOnce();
        if (!testsupport::startDataModuleWithPackage(QStringLiteral("demo"), zylleksmetaordbok::InitializePackage,
                                                     zylleksmetaordbok::LinkPackage))
            throw std::runtime_error("the data module did not start");
        const zyl::Ref<IZylDBServices> services(new TZYLDOADBServices(&bench::idleSession(), false));
        zyl::queryInterface<IZylOracleDBServices>(services)->SetCurrentSchema(QStringLiteral("ZYL_LEKS_METAORDBOK"));
        viewer_ = std::make_unique<TLeksMetaArticleViewer>(nullptr, ZYLFdmMain->TheMetaController, kMetaTable);
        viewer_->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new testsupport::TestBrowser(services)));
        window_ = viewer_->OpenNormaliser();
        window_->resize(1000, 700);
        window_->SearchRow(QStringLiteral("Oppslag (%)"))->setValue(QString::fromLatin1(headwords));
    }
    ~OpenNormaliser() {
        delete window_.data();
        if (viewer_)
            viewer_->SetBrowser({});
        viewer_.reset();
        if (!ZYLFdmMain)
            return;
        ZYLFdmMain->UnRegisterViewers();
        zylleksmetaordbok::FinalizePackage();
        delete std::exchange(ZYLFdmMain, nullptr);
    }
    OpenNormaliser(const OpenNormaliser&) = delete;
    OpenNormaliser& operator=(const OpenNormaliser&) = delete;

    TFormLeksMetaordbokNormaliser& window() { return *window_; }
    void search(int expected) {
        window_->Search();
        bench::waitWhile([&] { return window_->IsBusy(); }, "the normaliser's search");
        if (window_->Tree()->topLevelCount() != expected)
            throw std::runtime_error("the search listed " + std::to_string(window_->Tree()->topLevelCount())
                                     + " articles");
    }

private:
    std::unique_ptr<TLeksMetaArticleViewer> viewer_;
    QPointer<TFormLeksMetaordbokNormaliser> window_;
};

void SearchOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        OpenNormaliser normaliser("zbn%");
        for (auto _ : state)
            normaliser.search(kListed);
    });
}

std::string text(const bench::BareResult& result, int row = 0, int column = 0) {
    return PQgetvalue(result.get(), row, column);
}

// Every value of a result as the program keeps it.
void keepAll(const bench::BareResult& result, std::vector<QString>& kept) {
    for (int r = 0; r < PQntuples(result.get()); ++r)
        for (int c = 0; c < PQnfields(result.get()); ++c)
            kept.push_back(QString::fromUtf8(PQgetvalue(result.get(), r, c), PQgetlength(result.get(), r, c)));
}

// The statements the normaliser runs again and again, prepared once per connection as
// our session's statement cache prepares them: the reads of a slice of articles (one per
// connection table among them) and what "Bytt ut alle" sends per article. Names are
// qualified: a prepared statement keeps the search path it was prepared with.
class PreparedReads {
public:
    explicit PreparedReads(PGconn* conn) : conn_(conn) {
        const bench::BareResult tables =
            bench::bareExec(conn, "select koplingstabell from zyl_leks_metaordbok.v_kopling order by tabell_id");
        for (int r = 0; r < PQntuples(tables.get()); ++r)
            statusReads_.push_back("nb_status_" + std::to_string(r));
        static PGconn* preparedOn = nullptr;
        if (std::exchange(preparedOn, conn) == conn)
            return;
        bench::barePrepare(conn, "nb_forms",
                           "select o.artikkel, o.oppslag, o.oppslagsform, o.normalniva, o.ledd_id, l.ordform, l.fuge, "
                           "l.bortfall from zyl_leks_metaordbok.v_oppslagsform o left join "
                           "zyl_leks_metaordbok.v_leddanalyse l on l.forelder_id = o.ledd_id "
                           "where o.artikkel = any($1::bigint[]) order by o.artikkel, o.oppslag, l.rekkefolge");
        for (int r = 0; r < PQntuples(tables.get()); ++r)
            bench::barePrepare(conn, statusReads_[size_t(r)].c_str(),
                               ("select artikkel, status, count(*) count from zyl_leks_metaordbok."
                                + text(tables, r)
                                + " where artikkel = any($1::bigint[]) group by artikkel, status order by artikkel, status")
                                   .c_str());
        bench::barePrepare(conn, "nb_grammar",
                           "select t1.artikkel, t2.grammatikk, t2.kortform from zyl_leks_metaordbok.v_oppslagsform t1, "
                           "zyl_leks_metaordbok.v_oppslagsform_grammatikk t2 where t1.oppslag = t2.oppslag and "
                           "t1.artikkel = any($1::bigint[]) order by t1.artikkel, t1.oppslag, t2.rowid");
        bench::barePrepare(conn, "nb_count",
                           "select count(*) from zyl_leks_metaordbok.v_oppslagsform where artikkel = $1::bigint");
        bench::barePrepare(conn, "nb_form",
                           "select oppslag, oppslagsform, ledd_id from zyl_leks_metaordbok.v_oppslagsform "
                           "where artikkel = $1::bigint order by oppslag for update");
        bench::barePrepare(conn, "nb_form_grammar",
                           "select grammatikk, kortform from zyl_leks_metaordbok.v_oppslagsform_grammatikk "
                           "where oppslag = $1::bigint order by rowid for update");
        bench::barePrepare(conn, "nb_update",
                           "update zyl_leks_metaordbok.v_oppslagsform set oppslagsform = $1 where artikkel = $2::bigint "
                           "returning oppslag");
    }

    // What the normaliser reads of the articles, their ids given as one array literal.
    void load(const std::string& ids, std::vector<QString>& kept) const {
        const char* values[] = {ids.c_str()};
        keepAll(bench::bareExecPrepared(conn_, "nb_forms", 1, values), kept);
        for (const std::string& name : statusReads_)
            keepAll(bench::bareExecPrepared(conn_, name.c_str(), 1, values), kept);
        keepAll(bench::bareExecPrepared(conn_, "nb_grammar", 1, values), kept);
    }

private:
    PGconn* conn_;
    std::vector<std::string> statusReads_;
};

void SearchBare(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        makeArticlesOnce();
        PGconn* conn = bench::idleBareConnection();
        const PreparedReads reads(conn);
        for (auto _ : state) {
            bench::bareExec(conn, "begin");
            bench::bareExec(conn, kSchema);
            const bench::BareResult found =
                bench::bareExec(conn, "select distinct t1.artikkel from v_oppslagsform t1 where upper(t1.oppslagsform) "
                                      "like (select upper('zbn%') from dual) ");
            const int rows = PQntuples(found.get());
            if (rows != kListed)
                throw std::runtime_error("the search found " + std::to_string(rows) + " articles");
            std::vector<QString> kept;
            for (int from = 0; from < rows; from += kSlice) {
                std::string ids = "{";
                for (int r = from; r < std::min(rows, from + kSlice); ++r) {
                    if (r > from)
                        ids += ',';
                    ids += PQgetvalue(found.get(), r, 0);
                }
                reads.load(ids + "}", kept);
            }
            bench::bareExec(conn, "commit");
            benchmark::DoNotOptimize(kept.data());
        }
    });
}

void ReplaceAllOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        OpenNormaliser normaliser("zbr%");
        TFormLeksMetaordbokNormaliser& window = normaliser.window();
        normaliser.search(kReplaced);
        for (auto _ : state) {
            state.PauseTiming();
            window.Tree()->setFocusedNode(window.Tree()->topLevelNode(0));
            TDlgSearchReplace* dialog = window.PrepareSearchReplace();
            dialog->TextToFind()->setEditText(QStringLiteral("e$"));
            dialog->ReplaceWithText()->setEditText(QStringLiteral("a"));
            state.ResumeTiming();
            dialog->ReplaceAll();
            state.PauseTiming();
            const int changed = dialog->ChangedCount();
            // Rolled back, the articles read again as they were.
            dialog->CancelClicked();
            if (changed != kReplaced)
                throw std::runtime_error("replaced " + std::to_string(changed) + " articles");
            state.ResumeTiming();
        }
    });
}

void ReplaceAllBare(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        makeArticlesOnce();
        PGconn* conn = bench::idleBareConnection();
        const PreparedReads reads(conn);
        for (auto _ : state) {
            state.PauseTiming();
            bench::bareExec(conn, "begin");
            bench::bareExec(conn, kSchema);
            const bench::BareResult listed = bench::bareExec(
                conn, "select o.artikkel, o.oppslagsform from zyl_leks_metaordbok.oppslagsform o "
                      "where o.oppslagsform like 'zbr%' order by o.oppslagsform");
            state.ResumeTiming();
            std::vector<QString> kept;
            for (int r = 0; r < PQntuples(listed.get()); ++r) {
                const std::string id = text(listed, r);
                std::string word = text(listed, r, 1);
                word.back() = 'a';
                const char* article[] = {id.c_str()};
                bench::bareExec(conn, "savepoint replace_current");
                keepAll(bench::bareExecPrepared(conn, "nb_count", 1, article), kept);
                const bench::BareResult form = bench::bareExecPrepared(conn, "nb_form", 1, article);
                const std::string oppslag = text(form);
                const char* formId[] = {oppslag.c_str()};
                keepAll(bench::bareExecPrepared(conn, "nb_form_grammar", 1, formId), kept);
                const char* update[] = {word.c_str(), id.c_str()};
                keepAll(bench::bareExecPrepared(conn, "nb_update", 2, update), kept);
                reads.load("{" + id + "}", kept);
            }
            state.PauseTiming();
            bench::bareExec(conn, "rollback");
            state.ResumeTiming();
            benchmark::DoNotOptimize(kept.data());
        }
    });
}

} // namespace normaliserbench

BENCHMARK(normaliserbench::SearchOurs)->Name("NormaliserSearch100K/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(normaliserbench::SearchBare)->Name("NormaliserSearch100K/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(normaliserbench::ReplaceAllOurs)
    ->Name("NormaliserReplaceAll1000/Ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(normaliserbench::ReplaceAllBare)
    ->Name("NormaliserReplaceAll1000/Libpq")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
