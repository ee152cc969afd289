// Saving the article header of "bok" once: the editor's header dataset enters edit (the
// article locked through rediger.laas_artikkel and its row read again), takes a new sort
// form and posts; the session rolls back. Beside it the bare update through the view,
// without and with the lock routine before it, so the lock's share is seen.
#include "bench/BenchDatabase.h"
#include "bench/BrimlexEditorFixture.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>

namespace {

const char kUpdate[] = "update zyl_leks_brimlex.v_artikkel set sortform = $1 where rowid = $2";

void HeaderSaveOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        bench::BrimlexEditorFixture fixture;
        platform::DataSet* header = fixture.editor->SubArtikkel()->DataSetArtikkel;
        long long round = 0;
        for (auto _ : state) {
            header->edit();
            header->fieldByName(QStringLiteral("SORTFORM"))->setAsString(QStringLiteral("bok %1").arg(++round));
            header->post();
            fixture.session->rollback();
        }
    });
}

void HeaderSaveBare(benchmark::State& state, bool lock) {
    PGconn* conn = bench::idleBareConnection();
    bench::reportingErrors(state, [&] {
        const bench::BareResult row = bench::bareExec(conn, "select rowid from zyl_leks_brimlex.artikkel where artikkel_id = 1");
        const std::string rowId = PQgetvalue(row.get(), 0, 0);
        long long round = 0;
        try {
            for (auto _ : state) {
                bench::bareExec(conn, "begin");
                if (lock)
                    bench::bareExec(conn, "select rediger.laas_artikkel(1)");
                const std::string sortForm = "bok " + std::to_string(++round);
                const char* values[] = {sortForm.c_str(), rowId.c_str()};
                bench::bareExecParams(conn, kUpdate, 2, values);
                bench::bareExec(conn, "rollback");
            }
        } catch (...) {
            PQclear(PQexec(conn, "rollback"));
            throw;
        }
    });
}

void HeaderSaveLibpqUpdate(benchmark::State& state) { HeaderSaveBare(state, false); }
void HeaderSaveLibpqLockUpdate(benchmark::State& state) { HeaderSaveBare(state, true); }

} // namespace

BENCHMARK(HeaderSaveOurs)->Name("BrimlexHeaderSave/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HeaderSaveLibpqUpdate)->Name("BrimlexHeaderSave/LibpqUpdate")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HeaderSaveLibpqLockUpdate)
    ->Name("BrimlexHeaderSave/LibpqLockUpdate")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
