// Showing a large dictionary article in the article editor: an article of 300 sense
// blocks (3 texts each, 2 cross references per text), made in the session's own
// transaction and rolled back, shown with ShowObject until its first sense block is
// focused; then every block expanded. Phases are timed apart: the article dataset,
// editability, the root's reload and each expansion on the way down. Beside it the bare
// database: the statements the session sent for the same work, recorded, on a libpq
// connection holding the same article in its own transaction.
#include "bench/BenchCommon.h"
#include "bench/BareReplay.h"
#include "bench/BenchDatabase.h"
#include "bench/SessionRecording.h"
#include "foundation/ZYL_DOABasis.h"
#include "platform/DataSet.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/TestBrowser.h"
#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kBlocks = 300;

// The statements that give the article made by ny_artikkel (id in "%1") its parts: the
// sense blocks through the routine the editor uses, then their texts and references
// through the views, with fixed ids, numbered by the blocks' order so that both
// connections make the same rows.
QStringList partsSql(const QString& articleId) {
    const QString blocks =
        QStringLiteral("(select d.definisjon_id, row_number() over (order by d.rekkefolge) g "
                       "from zyl_leks_brimlex.definisjonsdel d join zyl_leks_brimlex.definisjonsdel r "
                       "on r.definisjon_id = d.forelder_definisjon "
                       "where r.artikkel_id = %1 and r.forelder_definisjon is null) b")
            .arg(articleId);
    return {
        QStringLiteral("select rediger.ny_tydingsbolk(r.definisjon_id::text, 'NORMALTYDING') "
                       "from zyl_leks_brimlex.definisjonsdel r, generate_series(1, %2) "
                       "where r.artikkel_id = %1 and r.forelder_definisjon is null")
            .arg(articleId)
            .arg(kBlocks),
        QStringLiteral("insert into zyl_leks_brimlex.v_def_tyding (tyding_id, definisjon_id, tydingstekst, rekkefolge, "
                       "er_sitat) select 9000000 + b.g * 10 + t, b.definisjon_id, 'tekst ' || b.g || '.' || t, t, 0 "
                       "from %1, generate_series(0, 2) t")
            .arg(blocks),
        QStringLiteral("insert into zyl_leks_brimlex.v_def_tyding_kryssref (ref_id, tyding_id, rekkefolge, "
                       "tilvisingtekst, ref_tabell_id, ref_objekt, inline) select 9000000 + g * 100 + t * 10 + r, "
                       "9000000 + g * 10 + t, r, 'sjå', 1000, (r + 1)::text, 0 "
                       "from generate_series(1, %1) g, generate_series(0, 2) t, generate_series(0, 1) r")
            .arg(kBlocks)};
}

const char kNewArticle[] = "select rediger.ny_artikkel(artikkeltype => 'NORMALARTIKKEL', ord => 'benkmerke', "
                           "homografnr => 0)";

using bench::ms;

// Shows its article again as ShowObject does once the article it leaves is closed: the
// article stays in the open transaction, which leaving it would ask to save.
struct BenchViewer : TZYLLeksBrimlexViewer {
    using TZYLLeksBrimlexViewer::TZYLLeksBrimlexViewer;
    void ShowAgain() { LoadObject(); }
};

// The ids of the article made by ny_artikkel that its tree's statements carry: the article,
// its headword, its root sense block and its sense blocks in their order.
QString idsOfArticleSql(const QString& articleId) {
    return QStringLiteral("select a.artikkel_id || ' ' || l.lemma_id || ' ' || d.definisjon_id || ' ' || "
                          "(select string_agg(c.definisjon_id::text, ' ' order by c.rekkefolge) "
                          "from zyl_leks_brimlex.definisjonsdel c where c.forelder_definisjon = d.definisjon_id) "
                          "from zyl_leks_brimlex.v_artikkel a "
                          "join zyl_leks_brimlex.v_artikkel_lemma l on l.artikkel_id = a.artikkel_id "
                          "join zyl_leks_brimlex.definisjonsdel d on d.artikkel_id = a.artikkel_id "
                          "and d.forelder_definisjon is null where a.artikkel_id = ")
           + articleId;
}

// Every whole number of text that is a key of ids becomes its value, in one pass.
QByteArray mapIds(const QByteArray& text, const QHash<QString, QString>& ids) {
    static const QRegularExpression number(QStringLiteral("\\b\\d+\\b"));
    const QString from = QString::fromUtf8(text);
    QString result;
    qsizetype at = 0;
    for (auto it = number.globalMatch(from); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += from.mid(at, match.capturedStart() - at);
        result += ids.value(match.captured(), match.captured());
        at = match.capturedEnd();
    }
    return (result + from.mid(at)).toUtf8();
}

// The data module of application -1 as demo, the editor over the benchmark session, and
// the article in that session's transaction.
class BenchEditor {
public:
    BenchEditor() {
        testsupport::startDataModule(QStringLiteral("demo"));
        zylleksbrimlex::InitializePackage();
        platform::Session& session = bench::idleSession();
        this->session = &session;
        services = new TZYLDOADBServices(&session, false);
        zyl::queryInterface<IZylOracleDBServices>(services)->SetCurrentSchema(QStringLiteral("ZYL_LEKS_BRIMLEX"));
        articleId = session.execute(QString::fromLatin1(kNewArticle)).text(0, 0);
        for (const QString& sql : partsSql(articleId))
            session.execute(sql);
        firstBlock = session.execute(idsOfArticleSql(articleId)).text(0, 0).section(u' ', 3, 3);
        editor = new BenchViewer(nullptr, ZYLFdmMain->TheMetaController, 1000);
        editor->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new testsupport::TestBrowser(services)));
        editor->ShowObject(articleId, {});
    }
    ~BenchEditor() {
        delete editor;
        services.reset();
        session->rollback();
        zylleksbrimlex::FinalizePackage();
        delete std::exchange(ZYLFdmMain, nullptr);
    }

    // Shows the article afresh; the first block must end up focused.
    void show() {
        editor->ShowAgain();
        const zyl::Ref<IZylTreeNode> focused = editor->GetTreeview()->GetFocusedNode();
        if (!focused || focused->GetID() != firstBlock)
            throw std::runtime_error("the first sense block is not focused");
    }
    static zyl::Ref<IZylTreeNode> senses(const zyl::Ref<IZylTreeNode>& article) {
        for (int i = 0; i < article->GetChildCount(); ++i)
            if (article->GetChild(i)->GetNodeType() == BrimlexNodeType(BrimlexNode::Definisjonar))
                return article->GetChild(i);
        throw std::runtime_error("no sense blocks");
    }
    static void expandEach(const zyl::Ref<IZylTreeNode>& senses) {
        for (int i = 0; i < senses->GetChildCount(); ++i)
            senses->GetChild(i)->SetExpanded(true);
    }
    void expandEveryBlock() { expandEach(senses(editor->ArticleNode())); }

    platform::Session* session = nullptr;
    zyl::Ref<IZylDBServices> services;
    BenchViewer* editor = nullptr;
    QString articleId;
    QString firstBlock;
};

void BrimlexShowArticleOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        BenchEditor bench;
        double dataSet = 0, editability = 0, root = 0, article = 0, senses = 0, block = 0;
        QElapsedTimer timer;
        const auto timed = [&](double& sum, const std::function<void()>& work) {
            timer.start();
            work();
            sum += ms(timer.nsecsElapsed());
        };
        for (auto _ : state) {
            bench.show();
            // The phases once more, each alone, on the editor's own objects.
            state.PauseTiming();
            platform::DataSet* articleData = bench.editor->OracleDataSet;
            timed(dataSet, [&] {
                articleData->close();
                articleData->setVariable(QStringLiteral("ID"), bench.articleId.toInt());
                articleData->open();
            });
            timed(editability, [&] { bench.editor->RefreshEditability(); });
            timed(root, [&] { bench.editor->RootNode()->Reload(); });
            const zyl::Ref<IZylTreeNode> articleNode = bench.editor->RootNode()->GetChild(0);
            timed(article, [&] { articleNode->SetExpanded(true); });
            zyl::Ref<IZylTreeNode> sensesNode;
            timed(senses, [&] {
                sensesNode = BenchEditor::senses(articleNode);
                sensesNode->SetExpanded(true);
            });
            timed(block, [&] { sensesNode->GetChild(0)->SetExpanded(true); });
            state.ResumeTiming();
        }
        const double n = double(state.iterations());
        state.counters["dataset_ms"] = dataSet / n;
        state.counters["editability_ms"] = editability / n;
        state.counters["root_reload_ms"] = root / n;
        state.counters["expand_article_ms"] = article / n;
        state.counters["expand_senses_ms"] = senses / n;
        state.counters["expand_block_ms"] = block / n;
    });
}

void BrimlexExpandEveryBlockOurs(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        BenchEditor bench;
        for (auto _ : state) {
            state.PauseTiming();
            bench.show();
            const zyl::Ref<IZylTreeNode> senses = BenchEditor::senses(bench.editor->ArticleNode());
            state.ResumeTiming();
            BenchEditor::expandEach(senses);
        }
    });
}

// What the session sent for one iteration's work after another's, as the cases' iterations
// do it: a show; or a show and the expansion of every block after it.
std::vector<std::vector<platform::SentStatement>> recorded(bool everyBlock, QStringList& ids) {
    BenchEditor bench;
    bench.show();
    if (everyBlock)
        bench.expandEveryBlock();
    std::vector<std::vector<platform::SentStatement>> parts;
    {
        bench::SessionRecording recording(*bench.session);
        bench.show();
        parts.push_back(std::move(recording.sent));
    }
    if (everyBlock) {
        bench::SessionRecording recording(*bench.session);
        bench.expandEveryBlock();
        parts.push_back(std::move(recording.sent));
    }
    ids = bench.session->execute(idsOfArticleSql(bench.articleId)).text(0, 0).split(u' ');
    return parts;
}

// The recorded work on the bare connection, with the ids of the benchmark session's article
// made those of the bare connection's; once before the iterations, as our side shows the
// article once when it opens. Every block's expansion is timed alone, after an untimed show.
void replayBare(benchmark::State& state, bool everyBlock, bool guarded) {
    bench::reportingErrors(state, [&] {
        QStringList ourIds;
        const std::vector<std::vector<platform::SentStatement>> parts = recorded(everyBlock, ourIds);
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, "begin");
        // The search path the services set for the schema.
        bench::bareExec(conn, "select set_config('search_path', concat_ws(', ', 'zyl_leks_brimlex', "
                              "current_setting('zyl.shared_schemas', true)), false)");
        const QString article = QString::fromUtf8(PQgetvalue(bench::bareExec(conn, kNewArticle).get(), 0, 0));
        for (const QString& sql : partsSql(article))
            bench::bareExec(conn, sql.toUtf8().constData());
        const QStringList bareIds =
            QString::fromUtf8(
                PQgetvalue(bench::bareExec(conn, idsOfArticleSql(article).toUtf8().constData()).get(), 0, 0))
                .split(u' ');
        if (ourIds.size() != 3 + kBlocks || bareIds.size() != ourIds.size())
            throw std::runtime_error("the article's ids were not found");
        QHash<QString, QString> ids;
        for (qsizetype i = 0; i < ourIds.size(); ++i)
            ids.insert(ourIds.at(i), bareIds.at(i));
        bench::BareReplay replay(parts, [&](const QByteArray& text) { return mapIds(text, ids); });
        const size_t timed = parts.size() - 1;
        for (size_t part = 0; part < parts.size(); ++part)
            replay.run(conn, guarded, part);
        for (auto _ : state) {
            if (everyBlock) {
                state.PauseTiming();
                replay.run(conn, guarded, 0);
                state.ResumeTiming();
            }
            replay.run(conn, guarded, timed);
        }
        state.counters["statements"] = double(replay.statements(timed));
        state.counters["round_trips"] = double(replay.roundTrips(timed));
        bench::bareExec(conn, "rollback");
    });
}

void BrimlexShowArticleLibpq(benchmark::State& state) { replayBare(state, false, false); }
// Each round trip between savepoint and release, as our session runs its statements.
void BrimlexShowArticleLibpqSavepoint(benchmark::State& state) { replayBare(state, false, true); }
void BrimlexExpandEveryBlockLibpq(benchmark::State& state) { replayBare(state, true, false); }
void BrimlexExpandEveryBlockLibpqSavepoint(benchmark::State& state) { replayBare(state, true, true); }

} // namespace

BENCHMARK(BrimlexShowArticleOurs)->Name("BrimlexShowArticle/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BrimlexShowArticleLibpq)->Name("BrimlexShowArticle/Libpq")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BrimlexShowArticleLibpqSavepoint)
    ->Name("BrimlexShowArticle/LibpqSavepoint")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BrimlexExpandEveryBlockOurs)
    ->Name("BrimlexExpandEveryBlock/Ours")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BrimlexExpandEveryBlockLibpq)
    ->Name("BrimlexExpandEveryBlock/Libpq")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BrimlexExpandEveryBlockLibpqSavepoint)
    ->Name("BrimlexExpandEveryBlock/LibpqSavepoint")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
