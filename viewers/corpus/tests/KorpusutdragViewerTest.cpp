// The excerpt viewer on the demo excerpts, as "demo": what it shows at each level, "Ny",
// deleting an own excerpt and one the dictionary cites, copying from its views, and the
// corpus window it opens.
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/Zyl_Actions.h"
#include "shell/Units/Zyl_StandardBrowseImplementation.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/AfterIdle.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "tools/korpus-server/KorpusServer.h"
#include "viewers/common/ZYLV_LeksKorpusVelKorpusbelegg.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/common/tests/ViewerSearchWindow.h"
#include "viewers/corpus/ZYLP_InitZYLLeksKorpus.h"
#include "viewers/corpus/ZYLP_StaticLinkZYLLeksKorpus.h"
#include "viewers/corpus/ZYLV_FrameZYLLeksKorpus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

#include <memory>

namespace {

using testsupport::afterIdle;

// Each test runs against a started data module with the corpus package linked in. Two sessions
// apart from the viewer's work beside it: `owner` saves and removes excerpts as demo, and `second`
// plants dictionary and corpus rows and reads what has been committed. Whatever a test commits has
// to be found again in TearDown, through `saved` or corpusName().
class KorpusutdragViewer : public ::testing::Test {
protected:
    void SetUp() override {
        // The owner of the test's excerpts; the second session plants what demo may not.
        owner = testsupport::connectedSession(QStringLiteral("demo"));
        second = testsupport::connectedSessionWithLockTimeout(QStringLiteral("zyltest"));
        second->execute(QStringLiteral("select zyl_role_admin.enable_roles_for_schema('ZYL_LEKS_BRIMLEX')"));
        // A failure here leaves SetUp at once and skips the test body, but TearDown still runs;
        // hence its checks for sessions, window and data module.
        ASSERT_TRUE(testsupport::startDataModuleWithPackage(QStringLiteral("demo"), zyllekskorpus::InitializePackage,
                                                            zyllekskorpus::LinkPackage));
        ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(new TZYLStandardBrowseImplementation));
    }
    void TearDown() override {
        // The windows are collected before any is deleted, in guarded pointers: one that goes
        // together with an earlier one turns null, and deleting null does nothing.
        QList<QPointer<TZYLFormCorpus>> corpora;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* corpus = qobject_cast<TZYLFormCorpus*>(widget))
                corpora << corpus;
        for (const QPointer<TZYLFormCorpus>& corpus : corpora)
            delete corpus.data();
        // Ends the viewer's transaction while its window still exists. A delete that was never
        // saved would otherwise keep its row locked against the clean-up below. The viewer pointer
        // is used only while `window` is set, since it does not turn null by itself.
        if (window && viewer)
            viewer->Excerpt()->session()->rollback();
        delete window.data();
        if (second) {
            // A statement that failed leaves a PostgreSQL transaction refusing further work until
            // it is rolled back, so the clean-up starts with a rollback.
            second->rollback();
            // The citations go before the excerpts, because the server refuses to delete a cited
            // one. The ids are compared as text here: 7 and 8 join to '7', '8', while the delete
            // from excerpta below gets 7,8.
            if (!saved.isEmpty())
                second->execute(QStringLiteral("delete from zyl_leks_brimlex.def_tyding_belegg where ref_tabell_id = 1500 "
                                               "and ref_objekt in ('%1')")
                                    .arg(saved.join(QStringLiteral("', '"))));
            second->execute(QStringLiteral("delete from zyl_leks_korpus.corpora where name = '%1'").arg(corpusName()));
            second->commit();
        }
        if (owner && !saved.isEmpty()) {
            owner->rollback();
            owner->execute(QStringLiteral("delete from zyl_leks_korpus.excerpta where id in (%1)").arg(saved.join(u',')));
            owner->commit();
        }
        ZylSetBrowseImplementation({});
        // Without a data module there is nothing to unregister or finalize.
        if (!ZYLFdmMain)
            return;
        // The viewers leave the data module before the package is finalized, and the module goes
        // last. The exchange sets the global to null before the module's destructor runs.
        ZYLFdmMain->UnRegisterViewers();
        zyllekskorpus::FinalizePackage();
        delete std::exchange(ZYLFdmMain, nullptr);
    }

    // The process id keeps test programs that run at the same time on one database apart, and lets
    // TearDown delete just its own row: process 4711 uses A_korpustest_4711.
    static QString corpusName() { return QStringLiteral("A_korpustest_%1").arg(QCoreApplication::applicationPid()); }
    bool open() {
        // `window` is filled even when the viewer is missing, so TearDown can still delete the
        // window of a failed open.
        viewer = viewertest::openSearchWindow<TZYLLeksKorpus>("EXCERPTA", "ZYL_LEKS_KORPUS", "SEARCHSTR", window);
        return viewer;
    }
    // A demo excerpt's id, or an excerpt the test saves as demo.
    QString demoExcerpt(const char* word) {
        // Several excerpts can match a word; min(id) settles on one, so repeated calls for "hus"
        // give the same excerpt as long as the data stays the same.
        const QString id = owner->execute(QStringLiteral("select min(id) from zyl_leks_korpus.excerpta where corpus = "
                                                         "'DEMOKORPUS' and username = 'DEMO' and searchstr = '%1'")
                                              .arg(QString::fromLatin1(word)))
                               .text(0, 0);
        owner->rollback();
        return id;
    }
    QString saveExcerpt() {
        const QString id = owner->execute(QStringLiteral("select zyl_leks_korpus.corpus_saveexcerpt(1002, 'DEMOKORPUS', "
                                                         "'HAUGVIK1961', 'korpustest', 'hus')"))
                               .text(0, 0);
        // Committed at once, since the viewer reads through another session and would not see the
        // row otherwise. The id is noted for TearDown.
        owner->commit();
        saved << id;
        return id;
    }
    // Reads through `second`, which cannot see another session's uncommitted changes: an excerpt
    // deleted in the viewer still counts as 1 here until "Lagre". The rollback ends the reading
    // transaction.
    QString committed(const QString& sql) {
        const QString text = second->execute(sql).text(0, 0);
        second->rollback();
        return text;
    }
    // Waits because the enabled state is looked at after idle work, not straight after the change
    // that causes it. The assertion leaves only this helper; the calling test goes on after a
    // timeout, marked as failed.
    void waitEnabled(QAction* action, bool enabled = true) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return action->isEnabled() == enabled; }); }, testsupport::kPatienceMs))
            << action->text().toStdString();
    }

    std::unique_ptr<platform::Session> owner;
    std::unique_ptr<platform::Session> second;
    // Turns null when the window is deleted; `viewer` below is a plain pointer and counts only as
    // long as this one is set.
    QPointer<TfrmObjektRedigering> window;
    TZYLLeksKorpus* viewer = nullptr;
    QStringList saved;
};

// One window is taken through a row of states, each step building on the one before: found,
// cleared, shown at level 0, widened to level 1, copied from, and emptied again by "Ny".
TEST_F(KorpusutdragViewer, ShowsTheExcerptAtEachLevelAndMakesNoNewOne) {
    ASSERT_TRUE(open());
    QStringList found;
    // The result shows the excerpts by their key among the layout's columns. The cells are
    // read from the grid: moving the result's cursor would move the window's focus, whose
    // deferred change would then replace the excerpt this test shows.
    TZylGrid* grid = window->Grid();
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int c = 0; c < grid->columnCount(); ++c)
            found << grid->cellValue(row, c).toString();
    for (const char* word : {"hus", "sol", "bok"})
        EXPECT_TRUE(found.contains(demoExcerpt(word))) << word;

    // No object: both views empty, nothing to delete.
    viewer->ClearObject(false);
    EXPECT_TRUE(viewer->ContextView()->toPlainText().isEmpty());
    EXPECT_TRUE(viewer->LiteratureView()->toPlainText().isEmpty());
    waitEnabled(viewer->RecordActions()->DeleteAction, false);

    viewer->ShowObject(demoExcerpt("hus"), {});
    // Taken at level 0, as the measure for the wider context further down.
    const QString sentence = viewer->ContextView()->toPlainText();
    EXPECT_TRUE(sentence.contains(QStringLiteral("hus"), Qt::CaseInsensitive)) << sentence.toStdString();
    EXPECT_TRUE(viewer->ContextView()->toHtml().contains(QStringLiteral("font-weight"))) << "the word in bold";
    EXPECT_TRUE(viewer->LiteratureView()->toPlainText().contains(QStringLiteral("HAUGVIK1961")));
    EXPECT_TRUE(viewer->LiteratureView()->toPlainText().contains(QStringLiteral("Huset ved fjorden")));
    waitEnabled(viewer->RecordActions()->DeleteAction);
    EXPECT_EQ(viewer->RecordActions()->DeleteAction->toolTip(), QStringLiteral("Slett objekt"));

    // A level runs the detail calls again; the excerpt is not read again.
    int opened = 0;
    QObject::connect(viewer->Excerpt(), &platform::DataSet::changed, viewer, [&](platform::DataSetChange change, int) {
        // The comparison adds 1 for an opening and 0 for other changes, so the count stays 0 if
        // only the detail query runs.
        opened += change == platform::DataSetChange::Opened;
    });
    // The signal is handled within setValue, so ShowDetails has already run when the next line
    // reads the view.
    viewer->Level()->setValue(1);
    EXPECT_GT(viewer->ContextView()->toPlainText().size(), sentence.size());
    EXPECT_TRUE(viewer->ContextView()->toPlainText().contains(sentence.trimmed()));
    EXPECT_EQ(opened, 0);

    // The application's copy and select all, each on the view that has the focus.
    TZylActionCopy copy(nullptr);
    TZylActionSelectAll selectAll(nullptr);
    for (QTextBrowser* view : {viewer->ContextView(), viewer->LiteratureView()}) {
        SCOPED_TRACE(view->objectName().toStdString());
        ASSERT_TRUE(copy.HandlesTarget(view));
        ASSERT_TRUE(selectAll.HandlesTarget(view));
        // Moving the cursor without extending drops any selection, which is the state in which
        // copy has to be disabled.
        view->moveCursor(QTextCursor::Start);
        copy.UpdateTarget(view);
        EXPECT_FALSE(copy.isEnabled()) << "nothing selected";
        selectAll.UpdateTarget(view);
        EXPECT_TRUE(selectAll.isEnabled());
        selectAll.ExecuteTarget(view);
        copy.UpdateTarget(view);
        ASSERT_TRUE(copy.isEnabled());
        // Emptied for each view, so that a copy that does nothing cannot pass on text left from
        // before.
        QApplication::clipboard()->clear();
        copy.ExecuteTarget(view);
        EXPECT_EQ(QApplication::clipboard()->text(), view->toPlainText());
    }

    // "Ny" makes nothing and leaves the viewer empty.
    testsupport::MessageRecorder boxes;
    window->activateWindow();
    waitEnabled(viewer->RecordActions()->NewAction);
    viewer->RecordActions()->NewAction->trigger();
    // The whole list is compared: one message and no other box.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Metoden er ikke implementert")});
    EXPECT_TRUE(viewer->CurrentObjectID().isEmpty());
    EXPECT_FALSE(viewer->Excerpt()->isActive());
    EXPECT_TRUE(viewer->ContextView()->toPlainText().isEmpty());
}

// Runs the same delete on two excerpts that differ only in a citation: the server refuses the
// first, and the second goes, but for other sessions only after "Lagre".
TEST_F(KorpusutdragViewer, AnExcerptTheDictionaryCitesStaysAnOwnOneGoesOnLagre) {
    const QString cited = saveExcerpt();
    const QString uncited = saveExcerpt();
    // The new ref_id is one above the highest, so 41 gives 42 and an empty table gives 1. The
    // aggregate yields one row even for an empty table, so exactly one citation is planted; its
    // ref_objekt holds the excerpt's id as text.
    second->execute(QStringLiteral("insert into zyl_leks_brimlex.def_tyding_belegg (ref_id, tyding_id, ref_tabell_id, ref_objekt) "
                                   "select coalesce(max(ref_id), 0) + 1, (select min(tyding_id) from zyl_leks_brimlex.tyding), "
                                   "1500, '%1' from zyl_leks_brimlex.def_tyding_belegg")
                        .arg(cited));
    second->commit();
    ASSERT_TRUE(open());
    const QString count = QStringLiteral("select count(*) from zyl_leks_korpus.excerpta where id = %1");

    viewer->ShowObject(cited, {});
    testsupport::MessageRecorder boxes;
    // The answer is laid ready before the trigger, because the question appears while the trigger
    // is still running.
    boxes.answerNext(QStringLiteral("&Slett"));
    waitEnabled(viewer->RecordActions()->DeleteAction);
    viewer->RecordActions()->DeleteAction->trigger();
    // Two boxes: the question, then the server's refusal.
    ASSERT_EQ(boxes.messages().size(), 2);
    EXPECT_EQ(boxes.messages().at(0).caption, QStringLiteral("Slett objekt"));
    EXPECT_EQ(boxes.messages().at(0).text, QStringLiteral("Vil du slette objektet?"));
    EXPECT_TRUE(boxes.messages().at(1).text.contains(QStringLiteral("Korpusutdraget er brukt som belegg og kan ikkje slettast")))
        << boxes.messages().at(1).text.toStdString();
    EXPECT_EQ(viewer->Excerpt()->recordCount(), 1);
    // Ends the transaction in which the delete was refused, so the next delete starts in a new
    // one.
    viewer->Excerpt()->session()->rollback();

    viewer->ShowObject(uncited, {});
    boxes.answerNext(QStringLiteral("&Slett"));
    viewer->RecordActions()->DeleteAction->trigger();
    // The recorder keeps counting: the two boxes from before and one question, so this delete
    // raised no error.
    EXPECT_EQ(boxes.messages().size(), 3);
    EXPECT_EQ(committed(count.arg(uncited)), QStringLiteral("1")) << "not before Lagre";
    waitEnabled(viewer->RecordActions()->SaveAction);
    // Saving ends in the viewer's Commit, which finds the open data set without its row, reads
    // again and clears the ID and both views.
    viewer->RecordActions()->SaveAction->trigger();
    EXPECT_EQ(committed(count.arg(uncited)), QStringLiteral("0"));
    EXPECT_EQ(committed(count.arg(cited)), QStringLiteral("1"));
    // The saved delete leaves nothing of the excerpt on screen.
    EXPECT_TRUE(viewer->CurrentObjectID().isEmpty());
    EXPECT_TRUE(viewer->ContextView()->toPlainText().isEmpty());
    EXPECT_TRUE(viewer->LiteratureView()->toPlainText().isEmpty());
}

// Plants a corpus whose search form is served by the test itself, opens the corpus window from the
// viewer and compares the database connections behind the two.
TEST_F(KorpusutdragViewer, SokIKorpusOpensTheCorpusWindowOnASessionOfItsOwn) {
    const korpus::KorpusServer server(korpus::readCorpus(testsupport::conninfo()));
    second->execute(QStringLiteral("insert into zyl_leks_korpus.corpora (name, search_form_url, database_schema, excerpt_table) "
                                   "values ('%1', '%2', 'ZYL_LEKS_KORPUS', 'EXCERPTA')")
                        .arg(corpusName(), server.url(QStringLiteral("/sokjeskjema")).toString()));
    // Has to be committed before the window opens, since other sessions read the row.
    second->commit();
    ASSERT_TRUE(open());
    EXPECT_EQ(viewer->SearchCorpusAction()->text(), QStringLiteral("Søk i korpus"));
    testsupport::MessageRecorder boxes;
    viewer->SearchCorpusAction()->trigger();
    EXPECT_EQ(boxes.texts(), QStringList());
    TZYLFormCorpus* corpus = nullptr;
    // Searches all widgets, not only top-level ones, so the window is found wherever it is placed.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* found = qobject_cast<TZYLFormCorpus*>(widget))
            corpus = found;
    ASSERT_TRUE(corpus);
    // PostgreSQL gives each connection a server process of its own, so two different process ids
    // prove two connections.
    const auto backend = [](platform::Session* session) {
        return session->execute(QStringLiteral("select pg_backend_pid()")).text(0, 0);
    };
    EXPECT_NE(backend(corpus->Results()->session()), backend(viewer->Excerpt()->session()));
    EXPECT_EQ(corpus->CorpusBox()->itemText(0), corpusName());
}

} // namespace
