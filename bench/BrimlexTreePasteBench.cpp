// Pasting 500 attestations (table 1200, the bench's own keys) on a definition text of the
// demo's "bok" through the article tree, from the paste until every reference node is read;
// each run rolled back to a savepoint. Beside it the bare database: the same 500 inserts
// with their order number and id, and the 500 reads of the new row a node's refresh does,
// on a libpq connection.
#include "bench/BenchDatabase.h"
#include "bench/BrimlexEditorFixture.h"
#include "platform/Session.h"
#include "schema/Zyl_ClipBrd.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>
#include <string>

namespace {

// Two benchmarks share the row count, the first key and the text record, so both insert the same
// references. The tree side finds its two nodes and fills the clipboard once, then loops through
// savepoint, focus, paste, count check, rollback and reload, with only the paste timed. The libpq
// side holds one transaction open and times pairs of insert and select. Both need each pass to
// start from the same rows, which the rollback to the savepoint restores.
constexpr int kPastedSlips = 500;
constexpr int kFirstKey = 900000;
const char kPasteTextRecord[] = "1001";

class TreePasteBench : public bench::BrimlexEditorFixture {
public:
    TreePasteBench() : BrimlexEditorFixture() {
        text = editor->ArticleNode()->FindChild(QString::fromLatin1(kPasteTextRecord), BrimlexNodeType(BrimlexNode::Tydingstekst),
                                                5, true);
        // The group is looked up by the text's own id, so only the node type tells the two apart.
        group = text->FindChild(text->GetID(), BrimlexNodeType(BrimlexNode::TydingstekstBelegg), 1, true);
        TZylTableObjectsClipboardObject set;
        for (int i = 0; i < kPastedSlips; ++i)
            set.AddObject(1200, QString::number(kFirstKey + i));
        set.SaveToClipboard();
    }
    void run(benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            session->execute(QStringLiteral("savepoint bench_tree_paste"));
            // The paste call takes no target, so the focus must be on the text before it.
            editor->GetTreeview()->SetFocusedNode(text);
            state.ResumeTiming();
            editor->PasteFromClipboardToTreeView();
            state.PauseTiming();
            // The count must be exactly 500, so the text may have no references beforehand; with 3
            // of its own the check would see 503 and throw.
            if (group->GetChildCount() != kPastedSlips)
                throw std::runtime_error("pasted " + std::to_string(group->GetChildCount()) + " references");
            session->execute(QStringLiteral("rollback to savepoint bench_tree_paste"));
            // The rollback undoes the rows but not the nodes in memory; the reload brings the
            // group back in step before the next count.
            group->Reload();
            state.ResumeTiming();
        }
    }

    zyl::Ref<IZylTreeNode> text;
    zyl::Ref<IZylTreeNode> group;
};

void BrimlexTreePasteOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        TreePasteBench bench;
        bench.run(state);
    });
}

void BrimlexTreePasteLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, "set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle");
        const auto read = [](const bench::BareResult& result) {
            for (int row = 0; row < PQntuples(result.get()); ++row)
                for (int column = 0; column < PQnfields(result.get()); ++column)
                    benchmark::DoNotOptimize(PQgetvalue(result.get(), row, column));
        };
        // A savepoint needs an open transaction block, so one block spans all passes.
        bench::bareExec(conn, "begin");
        for (auto _ : state) {
            state.PauseTiming();
            bench::bareExec(conn, "savepoint bench_tree_paste");
            state.ResumeTiming();
            for (int i = 0; i < kPastedSlips; ++i) {
                const QByteArray key = QByteArray::number(kFirstKey + i);
                const char* values[] = {kPasteTextRecord, key.constData()};
                // Each insert sees the rows before it in the block: on a text without references
                // the first gets order number 1 and the 500th gets 500.
                const bench::BareResult id = bench::bareExecParams(
                    conn,
                    "insert into v_def_tyding_belegg (tyding_id, ref_id, ref_tabell_id, ref_objekt, rekkefolge) values "
                    "($1::bigint, nextval('seq_def_tyding_kjelde_refid'), 1200, $2, (select coalesce(max(rekkefolge), 0) + 1 "
                    "from v_def_tyding_belegg where tyding_id = $1::bigint)) returning ref_id",
                    2, values);
                // The returned id points into the result held by id, which must outlive the
                // select.
                const char* again[] = {kPasteTextRecord, PQgetvalue(id.get(), 0, 0)};
                read(bench::bareExecParams(conn,
                                           "select b.ref_id node_id, b.ref_tittel node_caption, b.ref_tabell_id, "
                                           "b.ref_objekt, 'delete from v_def_tyding_belegg where ref_id = ' || b.ref_id "
                                           "delete_query from v_def_tyding_belegg b where b.tyding_id = $1::bigint and "
                                           "b.ref_id = $2::bigint",
                                           2, again));
            }
            state.PauseTiming();
            bench::bareExec(conn, "rollback to savepoint bench_tree_paste");
            state.ResumeTiming();
        }
        // Ends the block without keeping a row; the sequence is not transactional, so the ref_ids
        // drawn stay used up.
        bench::bareExec(conn, "rollback");
    });
}

} // namespace

BENCHMARK(BrimlexTreePasteOurs)->Name("BrimlexTreePaste/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BrimlexTreePasteLibpq)->Name("BrimlexTreePaste/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
