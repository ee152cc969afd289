// What a user of the bibliography viewer waits for when a record opens: from ShowObject
// until the record's node is focused and the record frame shows its lines, beside the
// bare work of the same three selects.
//   BibliographyShowRecord/Ours    the viewer (application -1's table 1300) shown a record
//                                  of 200 fields; it shows the next record each time, so
//                                  every run loads afresh
//   BibliographyShowRecord/Libpq   the record, its fields' captions and its formatted lines
//                                  with PQexecParams, the 201 captions put into a bare
//                                  QTreeWidget
// The two records (990801, 990802: 200 fields of code 500, one sub-field each) are made
// once for the run and removed at its end.
#include "bench/BenchDatabase.h"
#include "bench/ViewerInBrowser.h"

#include "platform/Session.h"
#include "platform/TreeList.h"
#include "viewers/bibliography/Fra_Bibliografi.h"
#include "viewers/bibliography/Fra_BibliografiHoved.h"
#include "viewers/bibliography/U_BibliografiInit.h"

#include <QPlainTextEdit>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

constexpr int kBibliographyTable = 1300;
constexpr int kBibliographyFields = 200;
const char* const kRecords[] = {"990801", "990802"};

void makeRecords(platform::Session& session) {
    static bool made = false;
    if (made)
        return;
    made = true;
    const QString remove = QStringLiteral("delete from zyl_leks_setlark.v_bibliografi where bibl_id in (990801, 990802)");
    session.execute(remove);
    for (const char* id : kRecords) {
        session.execute(QStringLiteral("insert into zyl_leks_setlark.v_bibliografi (bibl_id) values (%1)").arg(QLatin1String(id)));
        session.execute(QStringLiteral("insert into zyl_leks_setlark.v_bibl_litt_delfelt (bibl_id, feltkode, lpnr_felt, delfeltkode, "
                                       "delfelt_tekst) select %1, '500', n, 'a', 'Note nummer ' || n "
                                       "from generate_series(0, %2) n")
                            .arg(QLatin1String(id))
                            .arg(kBibliographyFields - 1));
    }
    session.commit();
    bench::atRunEnd([&session, remove] {
        session.execute(remove);
        session.commit();
    });
}

void ShowRecordOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        platform::Session& session = bench::idleSession();
        makeRecords(session);
        bench::ViewerInBrowser<TBibliographyViewer> shown(session, kBibliographyTable, {800, 600},
                                                          zylbibliografi::InitializePackage,
                                                          zylbibliografi::FinalizePackage);
        TBibliographyViewer& viewer = shown.viewer();
        int next = 0;
        int lines = 0;
        for (auto _ : state) {
            viewer.ShowObject(QString::fromLatin1(kRecords[next]), {});
            next = 1 - next;
            lines = viewer.FrameHoved()->LineFormat()->document()->blockCount();
            if (!viewer.CardStructure()->focusedNode() || lines != kBibliographyFields)
                throw std::runtime_error("the record was not shown whole");
        }
        state.counters["lines"] = lines;
    });
}

void ShowRecordLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        makeRecords(bench::idleSession());
        PGconn* conn = bench::idleBareConnection();
        QTreeWidget tree;
        tree.resize(300, 600);
        tree.show();
        int next = 0;
        for (auto _ : state) {
            const char* id[] = {kRecords[next]};
            next = 1 - next;
            tree.clear();
            const bench::BareResult record = bench::bareExecParams(
                conn, "select bibl_id, forfattar_tittel from zyl_leks_setlark.v_bibliografi where bibl_id = $1::bigint", 1, id);
            auto* top = new QTreeWidgetItem(&tree, {QString::fromUtf8(PQgetvalue(record.get(), 0, 1))});
            const bench::BareResult fields = bench::bareExecParams(
                conn,
                "select bibl_id, t1.feltkode, lpnr_felt, delfelt_tekst from zyl_leks_setlark.v_bibl_litt_delfelt_forste t1,"
                " zyl_leks_setlark.v_bibl_normarc_feltkode t2 where bibl_id = $1::bigint and t1.feltkode = t2.feltkode"
                " order by sortering, lpnr_felt",
                1, id);
            for (int row = 0; row < PQntuples(fields.get()); ++row)
                new QTreeWidgetItem(top, {QStringLiteral("[%1] %2").arg(QString::fromUtf8(PQgetvalue(fields.get(), row, 1)),
                                                                      QString::fromUtf8(PQgetvalue(fields.get(), row, 3)))});
            tree.expandItem(top);
            tree.setCurrentItem(top);
            const bench::BareResult lines = bench::bareExecParams(
                conn,
                "select linjeformat from zyl_leks_setlark.v_bibl_litt_linjeformat where bibl_id = $1::bigint"
                " order by feltkode, lpnr_felt",
                1, id);
            QStringList text;
            for (int row = 0; row < PQntuples(lines.get()); ++row)
                text << QString::fromUtf8(PQgetvalue(lines.get(), row, 0));
            benchmark::DoNotOptimize(text);
        }
    });
}

} // namespace

BENCHMARK(ShowRecordOurs)->Name("BibliographyShowRecord/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ShowRecordLibpq)->Name("BibliographyShowRecord/Libpq")->Unit(benchmark::kMillisecond);
