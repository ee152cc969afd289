// The tagger lexicon, beside the bare work of the same:
//   TaggerLemmaLoad/Ours    the lemma viewer shown demo lemmas 7 and 4 in turn (the lemma
//                           and its seven detail datasets: paradigms, alternative codes,
//                           marks, registered and generated full forms, special
//                           inflections, subcategories)
//   TaggerLemmaLoad/Libpq   the same eight selects per lemma in one block, prepared once as
//                           our session prepares what it sends again, every value turned
//                           into the program's types
//   TaggerRegenerate10K/Ours   "Regenerer alle" of paradigm m1 followed by 10,000 lemmas:
//                           the block the paradigm viewer runs in the background, on a
//                           clone of the session, until its window says it is done
//   TaggerRegenerate10K/Libpq  a connection made, the same routine called and committed
// The 10,000 lemmas are made once per run as zyltest and deleted when the run ends.
#include "bench/BenchDatabase.h"
#include "bench/InSchema.h"
#include "bench/ViewerInBrowser.h"
#include "bench/WaitWhile.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylDOABackgroundThread.h"
#include "platform/DataSet.h"
#include "platform/Session.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "viewers/tagger/ZYLP_InitZYLLeksTaggerPackage.h"
#include "viewers/tagger/ZYLV_FrameZYLLeksTaggerViewer.h"

#include <QPointer>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Named for the file: the bench compiles as unity sources.
namespace taggerbench {

constexpr int kLemmaTable = 1600;
const char* const kLemmas[] = {"7", "4"};
const char kRemove[] = "delete from zyl_leks_tagger.v_lemma where lemma_id between 6000001 and 6010000";
const char kRegenerate[] = "begin perform tagger_fullform.generer_fullf_for_paradigme('m1', true); commit; end;";

void LemmaLoadOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        const bench::InSchema schema(bench::idleSession(), QStringLiteral("ZYL_LEKS_TAGGER"));
        bench::ViewerInBrowser<TZYLLeksTaggerViewer> shown(bench::idleSession(), kLemmaTable, {1000, 800},
                                                            zyllekstaggerpackage::InitializePackage,
                                                            zyllekstaggerpackage::FinalizePackage);
        for (auto _ : state)
            for (const char* lemma : kLemmas) {
                shown.viewer().ShowObject(QString::fromLatin1(lemma), {});
                if (shown.viewer().DataSet(QStringLiteral("OracleDataSet"))->recordCount() != 1)
                    throw std::runtime_error(std::string("lemma ") + lemma + " does not show");
            }
    });
}

// The viewer's selects of one lemma, its id the one parameter.
const char* const kLemmaSelects[] = {
    "select lemma_id, grunnform, funksjon, kjelde_namn, kjelde_element, skjult, rowid from zyl_leks_tagger.v_lemma "
    "where lemma_id = $1::integer",
    "select lemma_id, t1.paradigme_id, ordklasse, normering, t1.rowid from zyl_leks_tagger.v_lemma_paradigme t1, "
    "zyl_leks_tagger.v_paradigme t2 where lemma_id = $1::integer and t1.paradigme_id = t2.paradigme_id",
    "select lemma_id, kjelde_namn, alt_kode, rowid from zyl_leks_tagger.v_alternativ where lemma_id = $1::integer "
    "order by kjelde_namn, alt_kode",
    "select lemma_id, modifikator, rowid from zyl_leks_tagger.v_lemma_modifisering where lemma_id = $1::integer "
    "order by modifikator",
    "select lemma_id, oppslag, tag, normering, rowid from zyl_leks_tagger.v_registrert_fullform "
    "where lemma_id = $1::integer order by oppslag, tag",
    "select t1.lemma_id, t1.paradigme_id, t1.boy_nummer, t1.normering, t2.ordklasse, t3.boy_tekst, t4.boy_uttrykk, "
    "t1.rowid from zyl_leks_tagger.v_spesial_boying t1, zyl_leks_tagger.v_paradigme t2, zyl_leks_tagger.v_boying t3, "
    "zyl_leks_tagger.v_paradigme_boying t4 where t1.paradigme_id = t2.paradigme_id and t2.boy_gruppe = t3.boy_gruppe "
    "and t1.boy_nummer = t3.boy_nummer and t1.paradigme_id = t4.paradigme_id and t1.boy_nummer = t4.boy_nummer and "
    "t1.lemma_id = $1::integer order by t1.paradigme_id, t1.boy_nummer",
    "select lemma_id, sekvens, subkategori, rowid from zyl_leks_tagger.v_subkategori where lemma_id = $1::integer "
    "order by sekvens",
    "select lemma_id, paradigme_id, boy_nummer, oppslag, tag, rowid from zyl_leks_tagger.v_generert_fullform "
    "where lemma_id = $1::integer order by paradigme_id, boy_nummer",
};

// The selects prepared once on the connection, as our session prepares a statement it
// sends again; their names.
std::vector<std::string> preparedLemmaSelects(PGconn* conn) {
    std::vector<std::string> names;
    for (size_t i = 0; i < std::size(kLemmaSelects); ++i)
        names.push_back("tl_select_" + std::to_string(i));
    static PGconn* preparedOn = nullptr;
    if (std::exchange(preparedOn, conn) != conn)
        for (size_t i = 0; i < names.size(); ++i)
            bench::barePrepare(conn, names[i].c_str(), kLemmaSelects[i]);
    return names;
}

void LemmaLoadBare(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        const std::vector<std::string> selects = preparedLemmaSelects(conn);
        for (auto _ : state)
            for (const char* lemma : kLemmas) {
                const char* id[] = {lemma};
                bench::bareExec(conn, "begin");
                for (const std::string& select : selects) {
                    const bench::BareResult rows = bench::bareExecPrepared(conn, select.c_str(), 1, id);
                    for (int r = 0; r < PQntuples(rows.get()); ++r)
                        for (int c = 0; c < PQnfields(rows.get()); ++c)
                            benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(rows.get(), r, c)));
                }
                bench::bareExec(conn, "commit");
            }
    });
}

// 10,000 lemmas "gut6000001" ... following m1, committed once for the run with their full
// forms, so that every timed round makes them again: the first making of 40,000 forms took
// ten times as long as a remaking, on either side.
void makeLemmasOnce() {
    static const bool made = [] {
        std::shared_ptr<platform::Session> owner = testsupport::connectedSession(QStringLiteral("zyltest"));
        owner->execute(QString::fromLatin1(kRemove));
        owner->execute(QStringLiteral("insert into zyl_leks_tagger.v_lemma (lemma_id, grunnform, funksjon) "
                                      "select 6000000 + g, 'gut' || g, 'lemma' from generate_series(1, 10000) g"));
        owner->execute(QStringLiteral("insert into zyl_leks_tagger.v_lemma_paradigme (lemma_id, paradigme_id) "
                                      "select 6000000 + g, 'm1' from generate_series(1, 10000) g"));
        owner->commit();
        bench::bareExec(bench::idleBareConnection(), "select tagger_fullform.generer_fullf_for_paradigme('m1', true)");
        bench::atRunEnd([owner] {
            owner->execute(QString::fromLatin1(kRemove));
            owner->commit();
        });
        return true;
    }();
    benchmark::DoNotOptimize(made);
}

void RegenerateOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        makeLemmasOnce();
        const zyl::Ref<IZylDBServices> services(new TZYLDOADBServices(&bench::idleSession(), false));
        for (auto _ : state) {
            QPointer<QWidget> window =
                services->RunSQLInBackground(kRegenerate, "Regenerer alle", "Regenerer fullformer for paradigme [m1]");
            auto* work = qobject_cast<TZylDOADBBackgroundThreadWindow*>(window);
            if (!work)
                throw std::runtime_error("no background run");
            bench::waitWhile([&] { return work->IsRunning(); }, "the regeneration");
            const QString title = work->windowTitle();
            delete window.data();
            if (!title.startsWith(QStringLiteral("Ferdig")))
                throw std::runtime_error("the regeneration ended as " + title.toStdString());
        }
    });
}

void RegenerateBare(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        makeLemmasOnce();
        const QByteArray conninfo = testsupport::conninfo(QStringLiteral("demo")).toUtf8();
        for (auto _ : state) {
            PGconn* conn = PQconnectdb(conninfo.constData());
            const std::unique_ptr<PGconn, decltype(&PQfinish)> owned(conn, &PQfinish);
            if (PQstatus(conn) != CONNECTION_OK)
                throw std::runtime_error(PQerrorMessage(conn));
            bench::bareExec(conn, "begin");
            bench::bareExec(conn, "select tagger_fullform.generer_fullf_for_paradigme('m1', true)");
            bench::bareExec(conn, "commit");
        }
    });
}

} // namespace taggerbench

BENCHMARK(taggerbench::LemmaLoadOurs)->Name("TaggerLemmaLoad/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(taggerbench::LemmaLoadBare)->Name("TaggerLemmaLoad/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(taggerbench::RegenerateOurs)->Name("TaggerRegenerate10K/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(taggerbench::RegenerateBare)->Name("TaggerRegenerate10K/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
