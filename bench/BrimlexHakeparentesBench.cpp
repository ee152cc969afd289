// The bracket-part sub-editor on the demo's "bok" with 50 more rows in each of its twelve
// lists (the nested ones below the demo's first parent rows), made in the session's own
// transaction and rolled back: binding the bracket part (twelve list queries and the
// preview), and 50 pronunciations appended and posted one by one, each with its tree node
// and a fresh preview. Beside it the bare database: the same statements on a libpq
// connection holding the same rows in its own transaction.
#include "bench/BenchDatabase.h"
#include "bench/BrimlexEditorFixture.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Both the rows added to each list and the pronunciations posted per iteration. The series in
// kRowsSql spell out their own 50, so the two must change together or checkRows throws.
constexpr int kBracketRows = 50;

// 50 rows per list of article 1; nested rows below the demo's first rows (id 1), which
// stay first by their order 0.
const char kRowsSql[] =
    "insert into zyl_leks_brimlex.v_hp_uttale (utt_id, artikkel_id, uttale, rekkefolge) "
    "select 900000 + g, 1, 'uttale ' || g, 10 + g from generate_series(1, 50) g;"
    "insert into zyl_leks_brimlex.v_hp_eldre_kjelde (ek_id, artikkel_id, bibl_id, spesifisering, rekkefolge) "
    "select 900000 + g, 1, 1 + g % 2, 'side ' || g, 10 + g from generate_series(1, 50) g;"
    "insert into zyl_leks_brimlex.v_hp_skriftform (sf_id, artikkel_id, rekkefolge) "
    "select 900000 + g, 1, 10 + g from generate_series(1, 50) g;"
    "insert into zyl_leks_brimlex.v_hp_skriftform_form (sf_form_id, sf_id, rekkefolge, skriftform) "
    "select 900000 + g, 1, 10 + g, 'form ' || g from generate_series(1, 50) g;"
    "insert into zyl_leks_brimlex.v_hp_skriftform_kjelde (sf_kjelde_id, sf_form_id, rekkefolge, bibl_id) "
    "select 900000 + g, 1, 10 + g, 3 from generate_series(1, 50) g;"
    "insert into zyl_leks_brimlex.v_hp_maalfoere (mf_id, artikkel_id, rekkefolge, fritekst) "
    "select 900000 + g, 1, 10 + g, 'tekst ' || g from generate_series(1, 50) g;"
    "insert into zyl_leks_brimlex.v_hp_maalfoere_underkategori (mf_ukat_id, mf_id, rekkefolge) "
    "select 900000 + g, 1, 10 + g from generate_series(1, 50) g;"
    "insert into zyl_leks_brimlex.v_hp_maalfoere_form (mf_form_id, mf_ukat_id, rekkefolge, form, vis_form) "
    "select 900000 + g, 1, 10 + g, 'form ' || g, 1 from generate_series(1, 50) g;"
    "insert into zyl_leks_brimlex.v_hp_maalfoere_kjelde (mf_kjelde_id, mf_form_id, rekkefolge, stad_id) "
    "select 900000 + g, 1, 10 + g, 11 from generate_series(1, 50) g;"
    "insert into zyl_leks_brimlex.v_hp_etymologi_spraak (es_id, artikkel_id, spraak_id, rekkefolge) "
    "select 900000 + g, 1, (select min(spraak_id) from zyl_leks_brimlex.v_spraak), 10 + g from generate_series(1, 50) g;"
    "insert into zyl_leks_brimlex.v_hp_etymologi_tilvising (ref_id, artikkel_id, rekkefolge, ref_tabell_id, ref_objekt) "
    "select 900000 + g, 1, 10 + g, 1200, 'b' || g from generate_series(1, 50) g;"
    "insert into zyl_leks_brimlex.v_hp_etymologi_litteratur (el_id, artikkel_id, bibl_id, rekkefolge) "
    "select 900000 + g, 1, 3, 10 + g from generate_series(1, 50) g;";

// The lists' statements as the frame sends them for "bok", its first parent rows being 1.
std::vector<QByteArray> listStatements() {
    // One statement per list, in the order of the list numbers, ready to run without parameters.
    std::vector<QByteArray> out;
    for (int liste = 0; liste < hakeparentes::ListeCount; ++liste) {
        const hakeparentes::ListeOppsett& o = hakeparentes::Oppsett(liste);
        // Every occurrence of the list's master variable, matched by case, becomes the literal 1.
        // That one value serves both kinds of list, as the top ones belong to article 1 and the
        // nested ones to a parent row with id 1.
        out.push_back(QString::fromLatin1(o.sql)
                          .replace(u':' + QString::fromLatin1(o.masterField), QStringLiteral("1"))
                          .toUtf8());
    }
    return out;
}

// The editor with its bracket frame bound and the pronunciation root at hand. The rows go in
// through the base's prepare step, so they are there before the editor first reads the article.
class HakeparentesBench : public bench::BrimlexEditorFixture {
public:
    HakeparentesBench() : BrimlexEditorFixture([](platform::Session& s) { s.executeScript(QString::fromLatin1(kRowsSql)); }) {
        frame = editor->SubHakeparentes();
        const zyl::Ref<IZylTreeNode> bracket = frame->GetTreeNode();
        // Throwing here still runs the base destructor, so the rows are rolled back and the editor
        // is deleted.
        if (!bracket)
            throw std::runtime_error("the bracket part is not bound");
        root = bracket->FindChild(bracket->GetID(), BrimlexNodeType(BrimlexNode::HPUttaleRot), 1, true);
        // Loaded here, outside the measured loops; the post case later counts these children.
        root->LoadChildrenIfNeeded();
    }
    // The declarators are evaluated from left to right, so all rows are read before the count is
    // taken. A wrong count throws with the list's name, so that a case which measured too little
    // work does not pass unnoticed.
    void checkRows(int liste, int expected) {
        const int rows = frame->Liste(liste)->readAllRows(), count = frame->Liste(liste)->recordCount();
        benchmark::DoNotOptimize(rows);
        if (count != expected)
            throw std::runtime_error(hakeparentes::Oppsett(liste).dataSet + std::string(" holds ") +
                                     std::to_string(count) + " rows");
    }

    // Comes from the editor and is not deleted here; it is of use only while the editor lives.
    TZylLeksBrimlexHakeparentesViewer* frame = nullptr;
    // Members go before the base destructor runs, so this reference is let go before the editor is
    // deleted.
    zyl::Ref<IZylTreeNode> root;
};

void BrimlexHakeparentesBindOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        HakeparentesBench bench;
        // Kept in a local because the frame is emptied in each iteration and must be given the
        // same node back.
        const zyl::Ref<IZylTreeNode> article = bench.frame->GetArtikkelNode();
        for (auto _ : state) {
            state.PauseTiming();
            // Unbinding is left out of the time, so each measured part starts from an empty frame.
            bench.frame->SetArtikkelNode({});
            state.ResumeTiming();
            bench.frame->SetArtikkelNode(article);
            // Binding alone need not have fetched every row; reading them all here matches the
            // bare case, which walks through each result.
            for (int liste = 0; liste < hakeparentes::ListeCount; ++liste)
                bench.frame->Liste(liste)->readAllRows();
        }
        // "bok" had one row in each list, two pronunciations and older sources, and two
        // places for its dialect form.
        bench.checkRows(hakeparentes::Uttale, kBracketRows + 2);
        // These rows hang on form 1, which lies below subcategory 1 and dialect entry 1, so 52
        // rows also show that the lists above stood on their first rows.
        bench.checkRows(hakeparentes::MaalfoereKjelde, kBracketRows + 2);
    });
}

void BrimlexHakeparentesPostOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        HakeparentesBench bench;
        platform::DataSet* uttale = bench.frame->DataSetUttale;
        for (auto _ : state) {
            state.PauseTiming();
            // The savepoint lets an iteration drop its own posts while the rows from kRowsSql,
            // made earlier in the same transaction, stay. A later savepoint of the same name
            // simply hides the older one.
            bench.session->execute(QStringLiteral("savepoint bench_post"));
            state.ResumeTiming();
            for (int i = 0; i < kBracketRows; ++i) {
                uttale->append();
                uttale->fieldByName(QStringLiteral("UTTALE"))->setAsString(QStringLiteral("ny %1").arg(i));
                uttale->post();
            }
            state.PauseTiming();
            // 52 nodes from before and 50 new ones make 102. The check shows that each post also
            // reached the tree, and it runs while the timer is paused.
            if (bench.root->GetChildCount() != 2 * kBracketRows + 2)
                throw std::runtime_error("the tree holds " + std::to_string(bench.root->GetChildCount()) + " nodes");
            bench.session->execute(QStringLiteral("rollback to savepoint bench_post"));
            // The rollback happens behind the back of the dataset and the tree, so both are read
            // again, after it. Otherwise the next iteration would start from 102 nodes and end at
            // 152.
            uttale->refresh();
            bench.root->Reload();
            state.ResumeTiming();
        }
    });
}

// The bare side's counterpart of the fixture: the same rows on the idle libpq connection, in a
// transaction that lasts as long as the object.
struct Bare {
    Bare() {
        conn = bench::idleBareConnection();
        // Set before the transaction begins, so the final rollback does not undo it. The post case
        // needs it, as it names v_hp_uttale without a schema.
        bench::bareExec(conn, "set search_path = zyl_leks_brimlex, zyl_metadata, public, oracle");
        bench::bareExec(conn, "begin");
        bench::bareExec(conn, kRowsSql);
    }
    ~Bare() { bench::bareExec(conn, "rollback"); }
    // Touches every value of a result, so that the reading is part of the time; a result without
    // rows costs nothing more.
    static void read(const bench::BareResult& result) {
        for (int row = 0; row < PQntuples(result.get()); ++row)
            for (int column = 0; column < PQnfields(result.get()); ++column)
                benchmark::DoNotOptimize(PQgetvalue(result.get(), row, column));
    }
    // The preview's select and the character map's entities its text is read with.
    void preview() {
        const char* article[] = {"1"};
        read(bench::bareExecParams(conn, "select xml.hakeparentes2xml($1::bigint) xml", 1, article));
        read(bench::bareExec(conn, "select entitet, verdi from zyl_metadata.v_zyl_tegnkart_entitet order by entitet"));
    }
    // Borrowed for the run: the destructor ends the transaction but leaves the connection open.
    PGconn* conn = nullptr;
};

void BrimlexHakeparentesBindLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        Bare bare;
        // Built before the loop, so that putting the texts together is not measured.
        const std::vector<QByteArray> statements = listStatements();
        for (auto _ : state) {
            for (const QByteArray& sql : statements)
                Bare::read(bench::bareExec(bare.conn, sql.constData()));
            // The two selects of the preview follow the twelve lists, which makes fourteen
            // statements per iteration.
            bare.preview();
        }
    });
}

// Each pronunciation takes seven statements, sent one after another: order number, id, insert,
// reading the row back, the preview's two and the tree node. An iteration therefore makes 350
// round trips.
void BrimlexHakeparentesPostLibpq(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        Bare bare;
        for (auto _ : state) {
            state.PauseTiming();
            bench::bareExec(bare.conn, "savepoint bench_post");
            state.ResumeTiming();
            for (int i = 0; i < kBracketRows; ++i) {
                const char* article[] = {"1"};
                // The next order number, or 0 for an article without pronunciations. As the added
                // rows reach 10 + 50 = 60, the first new one gets at least 61, and each insert
                // raises the next.
                const bench::BareResult order = bench::bareExecParams(
                    bare.conn, "select coalesce(max(rekkefolge) + 1, 0) from v_hp_uttale where artikkel_id = $1::bigint", 1,
                    article);
                const bench::BareResult id = bench::bareExec(bare.conn, "select nextval('zyl_leks_brimlex.seq_hp_uttale_id')");
                const QByteArray key = PQgetvalue(id.get(), 0, 0);
                const QByteArray text = "ny " + QByteArray::number(i);
                // The order number is a pointer into its result, which must therefore outlive the
                // insert; the id and the text are held in byte arrays of their own.
                const char* values[] = {key.constData(), "1", text.constData(), PQgetvalue(order.get(), 0, 0)};
                const bench::BareResult rowid = bench::bareExecParams(
                    bare.conn, "insert into v_hp_uttale (utt_id, artikkel_id, uttale, rekkefolge) values ($1, $2, $3, $4) "
                               "returning rowid", 4, values);
                // Fetches the posted row by the rowid the insert returned, as a dataset does to
                // pick up what the database made of it.
                const char* again[] = {"1", PQgetvalue(rowid.get(), 0, 0)};
                Bare::read(bench::bareExecParams(bare.conn,
                                                 "select utt_id, artikkel_id, uttale, rekkefolge, rowid from v_hp_uttale "
                                                 "where artikkel_id = $1::bigint and rowid = $2::bigint",
                                                 2, again));
                bare.preview();
                const char* node[] = {"1", key.constData()};
                Bare::read(bench::bareExecParams(bare.conn,
                                                 "select h.utt_id node_id, h.uttale node_caption from v_hp_uttale h "
                                                 "where h.artikkel_id = $1 and h.utt_id = $2",
                                                 2, node));
            }
            state.PauseTiming();
            // Takes away the 50 rows, so each iteration begins with the same rows and order
            // numbers. The sequence is not rolled back, so the ids go on rising and are not used
            // twice.
            bench::bareExec(bare.conn, "rollback to savepoint bench_post");
            state.ResumeTiming();
        }
    });
}

} // namespace

// Wall-clock time is reported, since much of the work is waiting for the database, which this
// process's CPU time would miss.
BENCHMARK(BrimlexHakeparentesBindOurs)->Name("BrimlexHakeparentes/Bind/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BrimlexHakeparentesBindLibpq)->Name("BrimlexHakeparentes/Bind/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
// The time is for all 50 posts of an iteration; divide by 50 for the cost of one.
BENCHMARK(BrimlexHakeparentesPostOurs)->Name("BrimlexHakeparentes/Post50/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BrimlexHakeparentesPostLibpq)->Name("BrimlexHakeparentes/Post50/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
