// Pasting 50 references into a text record of the demo's "bok" (its second sense): into the
// cross-reference grid, and into the text grid (inline, their markers after the stored
// text), from the paste until the preview is shown; each run rolled back to a savepoint.
// Beside it the bare database: the same order-number read, the 50 sequence reads, inserts
// and re-reads of the row, and the one preview select, on a libpq connection.
#include "bench/BenchDatabase.h"
#include "bench/BrimlexEditorFixture.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Session.h"
#include "schema/Zyl_ClipBrd.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksTydingDoeme.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>
#include <string>

namespace {

using bench::kPastedReferences;
// Kept as text because it is compared with the field's string value and passed to libpq as a text
// parameter.
const char kReferringText[] = "1003";
const char kSenseBlock[] = "102";
// The paste targets: none is referenced from the text record yet.

class PasteBench : public bench::BrimlexEditorFixture {
public:
    // Finds the sense block in the article's tree and hands it to the sub-editor, whose text frame
    // is then checked to stand on the expected record before the clipboard is filled.
    PasteBench() : BrimlexEditorFixture() {
        const zyl::Ref<IZylTreeNode> block =
            editor->ArticleNode()->FindChild(QString::fromLatin1(kSenseBlock), BrimlexNodeType(BrimlexNode::Definisjon), 5, true);
        editor->SubDefinisjon()->SetTreeNode(block);
        frame = editor->SubDefinisjon()->FrameTyding;
        // The bare benchmark inserts into this same record, so the two can be compared only if the
        // editor stands on it as well.
        if (frame->DataSetTyding->fieldByName(QStringLiteral("TYDING_ID"))->asString() != QLatin1String(kReferringText))
            throw std::runtime_error("the text record is not current");
        TZylTableObjectsClipboardObject set;
        const platform::PgResult targets = session->execute(QString::fromLatin1(bench::pasteTargetsSql()));
        for (int r = 0; r < targets.rowCount(); ++r)
            set.AddObject(targets.value(r, 0).toInt(), targets.text(r, 1));
        set.SaveToClipboard();
    }
    // The target grid alone tells the two kinds of paste apart; the timing, the check and the
    // reset are the same for both.
    void run(benchmark::State& state, TZylGrid* target) {
        for (auto _ : state) {
            state.PauseTiming();
            session->execute(QStringLiteral("savepoint bench_paste"));
            state.ResumeTiming();
            frame->PasteReferences(target);
            state.PauseTiming();
            // The record has no references at the start of a round, so the count must be exactly
            // 50; rows left over from an earlier round would make it larger.
            if (frame->DataSetTydingKrysstilvising->recordCount() != kPastedReferences)
                throw std::runtime_error("pasted " + std::to_string(frame->DataSetTydingKrysstilvising->recordCount()) +
                                         " references");
            // If the paste leaves the text row in edit, the change is dropped here, so that it is
            // not carried into the next round.
            if (frame->DataSetTyding->state() != platform::dsBrowse)
                frame->DataSetTyding->cancel();
            // The rollback has to come before the refresh: the dataset would otherwise read the
            // pasted rows again and the next round's count would be wrong.
            session->execute(QStringLiteral("rollback to savepoint bench_paste"));
            frame->DataSetTydingKrysstilvising->refresh();
            state.ResumeTiming();
        }
    }

    TZylFrameTydingDoeme* frame = nullptr;
};

void BrimlexPasteIntoGridOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PasteBench bench;
        bench.run(state, bench.frame->DBGridDefTydingKrysstilvising);
    });
}

void BrimlexPasteIntoTextOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PasteBench bench;
        bench.run(state, bench.frame->DBGridTyding);
    });
}

void BrimlexPasteLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, "set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle");
        std::vector<std::pair<QByteArray, QByteArray>> targets;
        {
            const bench::BareResult r = bench::bareExec(conn, bench::pasteTargetsSql().constData());
            for (int row = 0; row < PQntuples(r.get()); ++row)
                targets.emplace_back(PQgetvalue(r.get(), row, 0), PQgetvalue(r.get(), row, 1));
        }
        const auto read = [](const bench::BareResult& result) {
            for (int row = 0; row < PQntuples(result.get()); ++row)
                for (int column = 0; column < PQnfields(result.get()); ++column)
                    benchmark::DoNotOptimize(PQgetvalue(result.get(), row, column));
        };
        // The savepoints need an open transaction, and the rollback after the loop ends it without
        // storing anything.
        bench::bareExec(conn, "begin");
        for (auto _ : state) {
            state.PauseTiming();
            bench::bareExec(conn, "savepoint bench_paste");
            state.ResumeTiming();
            const char* record[] = {kReferringText};
            // The answer is read for its cost only. The numbers below start at 0, which is what
            // the coalesce gives for a record without references.
            read(bench::bareExecParams(
                conn, "select coalesce(max(rekkefolge) + 1, 0) from v_def_tyding_kryssref where tyding_id = $1::bigint", 1,
                record));
            int order = 0;
            for (const auto& [table, key] : targets) {
                // A rollback does not give sequence values back, so each round inserts under new
                // ids.
                const bench::BareResult id = bench::bareExec(conn, "select nextval('zyl_leks_brimlex.seq_tyding_kryssref_refid')");
                const QByteArray refId = PQgetvalue(id.get(), 0, 0);
                const QByteArray number = QByteArray::number(order++);
                // The array holds bare pointers; refId and number are variables of their own so
                // that their bytes still exist when the insert is sent.
                const char* values[] = {refId.constData(), kReferringText, number.constData(), table.constData(),
                                        key.constData()};
                const bench::BareResult rowid = bench::bareExecParams(
                    conn,
                    "insert into v_def_tyding_kryssref (ref_id, tyding_id, rekkefolge, ref_tabell_id, ref_objekt, inline) "
                    "values ($1, $2, $3, $4, $5, 0) returning rowid",
                    5, values);
                // Points into the insert's result, which must therefore outlive the re-read below.
                const char* again[] = {kReferringText, PQgetvalue(rowid.get(), 0, 0)};
                read(bench::bareExecParams(
                    conn,
                    "select ref_id, tyding_id, rekkefolge, tilvisingtekst, innleiing, avslutting, samansettingsord, "
                    "ref_tabell_id, ref_tittel, ref_objekt, inline, rowid from v_def_tyding_kryssref "
                    "where tyding_id = $1::bigint and rowid = $2::bigint",
                    2, again));
            }
            const char* block[] = {kSenseBlock};
            // Run once after the last insert, so a round pays for one preview and not for 50.
            read(bench::bareExecParams(conn, "select xml.definisjonsdel2xml($1::bigint, 0)", 1, block));
            state.PauseTiming();
            bench::bareExec(conn, "rollback to savepoint bench_paste");
            state.ResumeTiming();
        }
        bench::bareExec(conn, "rollback");
    });
}

} // namespace

// The three names share the prefix BrimlexPasteReferences, so one benchmark filter on it runs both
// pastes and the bare database side by side.
BENCHMARK(BrimlexPasteIntoGridOurs)->Name("BrimlexPasteReferences/IntoGrid/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BrimlexPasteIntoTextOurs)->Name("BrimlexPasteReferences/IntoText/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BrimlexPasteLibpq)->Name("BrimlexPasteReferences/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
