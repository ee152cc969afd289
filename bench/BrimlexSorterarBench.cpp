// A sorter of 5,000 rows (objects of three tables) with four text columns, a third of
// their cells filled, made in the run's transaction on the demo's "bok" and rolled back at
// its end: from picking it in the sorter page until its grid is filled in group mode.
// Beside it the bare database: the rows and texts through the one outer join of the
// sorter's rows and texts, every value read, on a libpq connection.
#include "bench/BenchDatabase.h"
#include "bench/BrimlexEditorFixture.h"
#include "foundation/ZylGrid.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QComboBox>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

constexpr int kSorterRows = 5000;

// Makes the sorter with the given runner of one statement (which answers the first value)
// and returns its id.
QByteArray makeSorter(const std::function<QByteArray(const QByteArray&)>& run) {
    const QByteArray id = run("select rediger.sorterar_ny(1, 'Benk')");
    for (int c = 0; c < 4; ++c)
        run("select rediger.sorterar_ny_kolonne(" + id + ")");
    run("insert into zyl_leks_brimlex.v_sorterar_data (ref_id, sorterar_id, ref_tabell_id, ref_objekt) "
        "select nextval('zyl_leks_brimlex.seq_sorterar_data_ref_id'), " + id + ", (array[1000, 1100, 1200])[1 + g % 3], "
        "(g / 3 + 1)::text from generate_series(0, " + QByteArray::number(kSorterRows - 1) + ") g");
    run("insert into zyl_leks_brimlex.v_sorterar_tekst (kolonne_id, ref_id, tekst) "
        "select k.kolonne_id, d.ref_id, 'merknad ' || d.ref_id from zyl_leks_brimlex.v_sorterar_data d "
        "join zyl_leks_brimlex.v_sorterar_kolonner k on k.sorterar_id = d.sorterar_id "
        "where d.sorterar_id = " + id + " and (d.ref_id + k.kolonne_id) % 3 = 0");
    return id;
}

void BrimlexSorterarOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        QByteArray id;
        const bench::BrimlexEditorFixture fixture([&](platform::Session& session) {
            id = makeSorter([&](const QByteArray& sql) {
                const platform::PgResult r = session.execute(QString::fromUtf8(sql));
                return r.rowCount() > 0 ? r.text(0, 0).toUtf8() : QByteArray();
            });
        });
        TZylLeksBrimlexSubSorterar* sorterar = fixture.editor->SubSorterar();
        for (auto _ : state) {
            state.PauseTiming();
            sorterar->ComboBoxSortering->setCurrentIndex(-1);
            state.ResumeTiming();
            sorterar->SelectSorter(id.toLongLong());
            state.PauseTiming();
            if (sorterar->DBGrid->dataRowCount() != kSorterRows || !sorterar->DBGrid->groupPanelVisible())
                throw std::runtime_error("the grid holds " + std::to_string(sorterar->DBGrid->dataRowCount()) + " rows");
            state.ResumeTiming();
        }
    });
}

void BrimlexSorterarLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, "begin");
        bench::bareExec(conn, "set local search_path = zyl_leks_brimlex, zyl_metadata, public, oracle");
        const QByteArray id = makeSorter([&](const QByteArray& sql) {
            const bench::BareResult r = bench::bareExec(conn, sql.constData());
            return PQntuples(r.get()) > 0 ? QByteArray(PQgetvalue(r.get(), 0, 0)) : QByteArray();
        });
        const char* values[] = {id.constData()};
        for (auto _ : state) {
            const bench::BareResult r = bench::bareExecParams(
                conn,
                "select t1.ref_id, t1.sorterar_id, t1.ref_tabell_id, t1.ref_tittel, t1.ref_objekt, t2.kolonne_id, t2.tekst "
                "from v_sorterar_data t1 left join v_sorterar_tekst t2 on t1.ref_id = t2.ref_id "
                "where t1.sorterar_id = $1::bigint order by t1.ref_id",
                1, values);
            for (int row = 0; row < PQntuples(r.get()); ++row)
                for (int column = 0; column < PQnfields(r.get()); ++column)
                    benchmark::DoNotOptimize(PQgetvalue(r.get(), row, column));
        }
        bench::bareExec(conn, "rollback");
    });
}

} // namespace

BENCHMARK(BrimlexSorterarOurs)->Name("BrimlexSorterar/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BrimlexSorterarLibpq)->Name("BrimlexSorterar/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
