// Pasting 50 references into the etymology of the demo's "bok" through the bracket-part
// sub-editor's paste command, until the etymology root's nodes are read again and the
// preview is shown; each run rolled back to a savepoint. Beside it the bare database: the
// order-number read, the 50 sequence reads, inserts and re-reads of the row, then the
// root's three child lists and the preview's select once, on a libpq connection.
#include "bench/BenchDatabase.h"
#include "bench/BrimlexEditorFixture.h"
#include "platform/DataSet.h"
#include "platform/Session.h"
#include "schema/Zyl_ClipBrd.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexEtymTilvisingHandler.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QCoreApplication>

#include <stdexcept>
#include <string>

namespace {

using bench::kPastedReferences;
// The paste targets that "bok"'s etymology does not refer to yet: all but "bok" itself.
constexpr int kBok = 3;

// The constructor does the whole set-up, so a benchmark makes one object before its loop and none
// of this is timed.
class EtymPasteBench : public bench::BrimlexEditorFixture {
public:
    EtymPasteBench() : BrimlexEditorFixture() {
        frame = editor->SubHakeparentes();
        const zyl::Ref<IZylTreeNode> bracket = frame->GetTreeNode();
        if (!bracket)
            throw std::runtime_error("the bracket part is not bound");
        root = bracket->FindChild(bracket->GetID(), BrimlexNodeType(BrimlexNode::HPEtymologiRot), 1, true);
        // Loads the child nodes before the first round, which then starts from the same loaded
        // tree that later rounds get from the reset at the end of the loop.
        root->LoadChildrenIfNeeded();
        TZylTableObjectsClipboardObject set;
        const platform::PgResult targets = session->execute(QString::fromLatin1(bench::pasteTargetsSql(kBok)));
        for (int r = 0; r < targets.rowCount(); ++r)
            set.AddObject(targets.value(r, 0).toInt(), targets.text(r, 1));
        // Paste() takes no argument and gets its references from the clipboard, so filling it once
        // here serves all rounds with the same set.
        set.SaveToClipboard();
    }

    TZylLeksBrimlexHakeparentesViewer* frame = nullptr;
    zyl::Ref<IZylTreeNode> root;
};

void BrimlexHakeparentesPasteOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        EtymPasteBench bench;
        TZylLeksBrimlexEtymTilvisingHandler* handler = bench.frame->EtymTilvisingHandler;
        platform::DataSet* references = bench.frame->DataSetEtymTilvising;
        for (auto _ : state) {
            state.PauseTiming();
            // PostgreSQL keeps a savepoint after a rollback to it, so from the second round on
            // this one hides an older savepoint of the same name, and the rollback below goes to
            // the newest.
            bench.session->execute(QStringLiteral("savepoint bench_paste"));
            state.ResumeTiming();
            // As the paste command runs it, then what the window shows.
            handler->PasteScope([handler] { handler->Paste(); });
            bench.root->LoadChildrenIfNeeded();
            // Handles the events already queued, so that work the paste leaves to the event loop
            // is counted in this round and does not run later outside it.
            QCoreApplication::processEvents();
            // With 50 pasted references the dataset must hold 1 + 50 = 51 rows and the root 2 + 1
            // + 1 + 50 = 54 nodes; a paste that inserted too little would otherwise pass as a fast
            // one.
            state.PauseTiming();
            // The demo's two languages, its reference and literature row, and the new references.
            if (references->recordCount() != kPastedReferences + 1 || bench.root->GetChildCount() != kPastedReferences + 4)
                throw std::runtime_error("pasted " + std::to_string(references->recordCount()) + " rows, " +
                                         std::to_string(bench.root->GetChildCount()) + " nodes");
            // The rollback undoes the rows in the database only. The dataset and the tree still
            // hold the pasted references, so both are read again afterwards; reading them before
            // the rollback would bring the same rows back.
            bench.session->execute(QStringLiteral("rollback to savepoint bench_paste"));
            references->refresh();
            bench.root->Reload();
            bench.root->LoadChildrenIfNeeded();
            state.ResumeTiming();
        }
    });
}

void BrimlexHakeparentesPasteLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, "set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle");
        // Holds its own copies of the table ids and keys, since the values of a libpq result are
        // gone once the result is released at the end of the block.
        std::vector<std::pair<QByteArray, QByteArray>> targets;
        {
            const bench::BareResult r = bench::bareExec(conn, bench::pasteTargetsSql(kBok).constData());
            for (int row = 0; row < PQntuples(r.get()); ++row)
                targets.emplace_back(PQgetvalue(r.get(), row, 0), PQgetvalue(r.get(), row, 1));
        }
        // Fetches each field of a result; DoNotOptimize keeps the compiler from dropping the
        // otherwise unused values.
        const auto read = [](const bench::BareResult& result) {
            for (int row = 0; row < PQntuples(result.get()); ++row)
                for (int column = 0; column < PQnfields(result.get()); ++column)
                    benchmark::DoNotOptimize(PQgetvalue(result.get(), row, column));
        };
        const char* article[] = {"1"};
        // PostgreSQL accepts a savepoint only inside a transaction block, so one transaction is
        // opened around all rounds.
        bench::bareExec(conn, "begin");
        for (auto _ : state) {
            state.PauseTiming();
            bench::bareExec(conn, "savepoint bench_paste");
            state.ResumeTiming();
            // Without rows max() is null and coalesce makes it 0. With a highest number of 0 the
            // answer is 1, and the 50 inserts take the numbers 1 to 50.
            const bench::BareResult first = bench::bareExecParams(
                conn, "select coalesce(max(rekkefolge) + 1, 0) from v_hp_etymologi_tilvising where artikkel_id = $1::bigint",
                1, article);
            int order = QByteArray(PQgetvalue(first.get(), 0, 0)).toInt();
            for (const auto& [table, key] : targets) {
                const bench::BareResult id = bench::bareExec(conn, "select nextval('zyl_leks_brimlex.seq_hp_etym_tilv_refid')");
                const QByteArray refId = PQgetvalue(id.get(), 0, 0);
                const QByteArray number = QByteArray::number(order++);
                const char* values[] = {refId.constData(), "1", number.constData(), table.constData(), key.constData()};
                const bench::BareResult rowid = bench::bareExecParams(
                    conn,
                    "insert into v_hp_etymologi_tilvising (ref_id, artikkel_id, rekkefolge, ref_tabell_id, ref_objekt) "
                    "values ($1, $2, $3, $4, $5) returning rowid",
                    5, values);
                // The second entry points into the insert's result without copying it, so that
                // result has to live until the re-read has run.
                const char* again[] = {"1", PQgetvalue(rowid.get(), 0, 0)};
                read(bench::bareExecParams(conn,
                                           "select ref_id,artikkel_id, rekkefolge, innleiing, spesifisering, ref_tabell_id, "
                                           "ref_tittel, ref_objekt, rowid from v_hp_etymologi_tilvising "
                                           "where artikkel_id = $1::bigint and rowid = $2::bigint",
                                           2, again));
            }
            // A null form would make the whole concatenated caption null, hence the coalesce to an
            // empty string.
            read(bench::bareExecParams(conn,
                                       "select h.es_id node_id, h.spraak_kode || ' ' || coalesce(h.form, '') node_caption "
                                       "from v_hp_etymologi_spraak h where h.artikkel_id = $1 order by h.rekkefolge, h.es_id",
                                       1, article));
            read(bench::bareExecParams(conn,
                                       "select h.ref_id node_id, h.ref_tittel node_caption, h.ref_tabell_id, h.ref_objekt "
                                       "from v_hp_etymologi_tilvising h where h.artikkel_id = $1 "
                                       "order by h.rekkefolge, h.ref_id",
                                       1, article));
            // An entry without a kode gets its bibl_id in brackets as caption: 7 gives [7].
            read(bench::bareExecParams(conn,
                                       "select h.el_id node_id, coalesce(h.kode, '[' || h.bibl_id || ']') node_caption "
                                       "from v_hp_etymologi_litteratur h where h.artikkel_id = $1 "
                                       "order by h.rekkefolge, h.el_id",
                                       1, article));
            read(bench::bareExecParams(conn, "select xml.hakeparentes2xml($1::bigint) xml", 1, article));
            state.PauseTiming();
            bench::bareExec(conn, "rollback to savepoint bench_paste");
            state.ResumeTiming();
        }
        bench::bareExec(conn, "rollback");
    });
}

} // namespace

// Real time is used because the process mostly waits for the server here, and its own CPU time
// would leave that waiting out.
BENCHMARK(BrimlexHakeparentesPasteOurs)
    ->Name("BrimlexHakeparentesPaste/Ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BrimlexHakeparentesPasteLibpq)
    ->Name("BrimlexHakeparentesPaste/Libpq")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
