// Pasting 1,000 objects of the dictionary's articles into an empty sorter of the demo's
// "bok" with one text column, made in the run's transaction and rolled back at its end:
// the sorter page inserts each object in a round trip of its own, then reads the sorter
// again. Beside it the bare database: the same inserts, one statement each, and the one
// outer join of the sorter's rows and texts, every value read, on a libpq connection.
#include "bench/BenchDatabase.h"
#include "bench/BrimlexEditorFixture.h"
#include "foundation/ZylGrid.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/Zyl_ClipBrd.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

constexpr int kObjects = 1000;

// A new empty sorter of "bok" with one text column, through the given runner of one
// statement (which answers the first value); returns its id.
QByteArray makeEmptySorter(const std::function<QByteArray(const QByteArray&)>& run) {
    const QByteArray id = run("select rediger.sorterar_ny(1, 'Lim inn')");
    run("select rediger.sorterar_ny_kolonne(" + id + ")");
    return id;
}

void BrimlexSorterarPasteOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        const bench::BrimlexEditorFixture fixture;
        platform::Session* session = fixture.session;
        TZylLeksBrimlexSubSorterar* sorterar = fixture.editor->SubSorterar();
        TZylTableObjectsClipboardObject objects;
        for (int key = 1; key <= kObjects; ++key)
            objects.AddObject(1000, QString::number(key));
        objects.SaveToClipboard();
        for (auto _ : state) {
            state.PauseTiming();
            const QByteArray id = makeEmptySorter([&](const QByteArray& sql) {
                const platform::PgResult r = session->execute(QString::fromUtf8(sql));
                return r.rowCount() > 0 ? r.text(0, 0).toUtf8() : QByteArray();
            });
            sorterar->SetArtikkelId(1);
            sorterar->SelectSorter(id.toLongLong());
            if (sorterar->CurrentSorterId() != id.toLongLong())
                throw std::runtime_error("the new sorter is not listed");
            state.ResumeTiming();
            sorterar->PasteObjects();
            state.PauseTiming();
            if (sorterar->DBGrid->dataRowCount() != kObjects)
                throw std::runtime_error("the grid holds " + std::to_string(sorterar->DBGrid->dataRowCount()) + " rows");
            state.ResumeTiming();
        }
    });
}

void BrimlexSorterarPasteLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, "begin");
        bench::bareExec(conn, "set local search_path = zyl_leks_brimlex, zyl_metadata, public, oracle");
        for (auto _ : state) {
            state.PauseTiming();
            const QByteArray id = makeEmptySorter([&](const QByteArray& sql) {
                const bench::BareResult r = bench::bareExec(conn, sql.constData());
                return PQntuples(r.get()) > 0 ? QByteArray(PQgetvalue(r.get(), 0, 0)) : QByteArray();
            });
            state.ResumeTiming();
            for (int key = 1; key <= kObjects; ++key) {
                const QByteArray object = QByteArray::number(key);
                const char* values[] = {id.constData(), "1000", object.constData()};
                bench::bareExecParams(conn,
                                      "insert into v_sorterar_data (ref_id, sorterar_id, ref_tabell_id, ref_objekt) "
                                      "values (nextval('seq_sorterar_data_ref_id'), $1::bigint, $2::bigint, $3::bigint)",
                                      3, values);
            }
            const char* values[] = {id.constData()};
            const bench::BareResult r = bench::bareExecParams(
                conn,
                "select t1.ref_id, t1.sorterar_id, t1.ref_tabell_id, t1.ref_tittel, t1.ref_objekt, t2.kolonne_id, t2.tekst "
                "from v_sorterar_data t1 left join v_sorterar_tekst t2 on t1.ref_id = t2.ref_id "
                "where t1.sorterar_id = $1::bigint order by t1.ref_id",
                1, values);
            if (PQntuples(r.get()) != kObjects)
                throw std::runtime_error("the sorter holds " + std::to_string(PQntuples(r.get())) + " rows");
            for (int row = 0; row < PQntuples(r.get()); ++row)
                for (int column = 0; column < PQnfields(r.get()); ++column)
                    benchmark::DoNotOptimize(PQgetvalue(r.get(), row, column));
        }
        bench::bareExec(conn, "rollback");
    });
}

} // namespace

BENCHMARK(BrimlexSorterarPasteOurs)->Name("BrimlexSorterarPaste/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BrimlexSorterarPasteLibpq)->Name("BrimlexSorterarPaste/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
