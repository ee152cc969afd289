// The meta-article viewer on the test database as "demo", on a session of its own in the
// meta-dictionary's schema: the demo articles load as their trees with captions and
// pictures, the top row focused (or a row of the kind focused last), a vanished or
// unknown article leaves the viewer empty, the frames follow the tree and their edits,
// leaving a changed article asks, and the editing commands work in the open
// transaction. Everything is rolled back.
#include "foundation/ZylDragControlObject.h"
#include "foundation/ZylDropdownMenuButton.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "tests/support/Patience.h"
#include "tests/support/TestSession.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"
#include "platform/TreeList.h"
#include "schema/ZYL_GUIController.h"
#include "schema/Zyl_Actions.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_StackedPanelControl.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/tests/StartedDataModule.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestBrowser.h"
#include "viewers/metadictionary/Fra_MetaArticle.h"
#include "viewers/metadictionary/Fra_MetaArticleBasis.h"
#include "viewers/metadictionary/Fra_MetaArticleConnect.h"
#include "viewers/metadictionary/Fra_MetaArticleConnectFrame.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridGroupPanel.h"
#include "shell/Units/ZYL_ProgressDialog.h"
#include "viewers/metadictionary/Fra_MetaArticleWord.h"
#include "viewers/metadictionary/Fra_MetaArticleWordElements.h"
#include "viewers/metadictionary/U_LeksMetaordbokInit.h"
#include "viewers/metadictionary/ZYLP_StaticLinkMetaArticle.h"
#include "viewers/common/tests/TreeText.h"
#include "viewers/metadictionary/tests/MetaArticleViewerFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <memory>

namespace {

// Helpers shared by the tests below. The fixture supplies the attached viewer, the recorder that
// answers message boxes and the plain session "services". A test loads an article with show(),
// names tree rows by their path from the top row, and then checks the tree, the frames or the
// database. Pointers to rows are looked up anew through row(), so an expectation can be written
// the same way before and after a reload or a rollback.
class MetaordbokViewer : public metaarticletest::MetaArticleViewerFixture {
protected:
    // The article of a form, on the viewer's session.
    int articleOf(const char* form) const
    {
        // The view has no schema prefix, which works because the viewer's own session stands in
        // the meta-dictionary's schema; queries sent through another session must write
        // zyl_leks_metaordbok in full. min() settles on one article when several hold the form,
        // and -1 is the fallback when none does.
        return viewer->GetDBServices()->SelectInteger(
            QStringLiteral("select min(artikkel) from v_oppslagsform where oppslagsform = '%1'").arg(QLatin1String(form)),
            -1);
    }
    // Takes a number, so tests of an empty or malformed id must call ShowObject themselves.
    void show(int id) { viewer->ShowObject(QString::number(id), {}); }

    QStringList treeText() const { return viewertest::treeText(viewer->ArticleStructure()); }
    // The row at a path of child indexes below the top row.
    platform::TreeListNode* row(std::initializer_list<int> path) const
    {
        // An empty path gives the top row; {0, 1} gives the second child of the first child, which
        // in "lese" is the form "lesa". The tree must hold an article and the path must exist,
        // since nothing is checked on the way down.
        platform::TreeListNode* node = viewer->ArticleStructure()->topLevelNode(0);
        for (int i : path)
            node = node->child(i);
        return node;
    }
    QString shownValue(platform::DataSet* dataSet, const char* field) const
    {
        return dataSet->fieldByName(QString::fromLatin1(field))->asString();
    }

};

struct LoadCase {
    // The form finds the article. The expected tree has one line per row, indented two spaces for
    // each level, so in "arbeidsliv" the line "      liv#20" is the row at path {0, 0, 1}.
    const char* form;
    QStringList tree;
};

TEST_F(MetaordbokViewer, LoadsTheDemoArticlesAsTrees)
{
    // The articles are chosen for their different shapes: two forms in one language with
    // connections to two tables, forms in two languages whose captions join in the top row,
    // elements with a glue letter ("arbeid + s") or a dropped one ("kvinne - e"), and articles of
    // a single form.
    const LoadCase cases[] = {
        {"lese", {"lese#8", "  Nynorsk#9", "    lese#10", "    lesa#11", "  Artikkel (1)#18", "  Setel (2)#18"}},
        {"lesar", {"leser, lesar#8", "  Bokmål#9", "    leser#10", "  Nynorsk#9", "    lesar#10", "    lesare#15"}},
        {"arbeidsliv", {"arbeidsliv#8", "  Nynorsk#9", "    arbeidsliv#10", "      arbeid + s#20", "      liv#20"}},
        {"kvinnfolk", {"kvinnfolk#8", "  Nynorsk#9", "    kvinnfolk#10", "      kvinne - e#20", "      folk#20"}},
        {"bunn", {"bunn#8", "  Nynorsk#9", "    bunn#15"}},
        {"gammal", {"gammal#8", "  Nynorsk#9", "    gammal#11"}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.form);
        // The id is looked up rather than written down, so the test does not depend on how the
        // demo articles are numbered. Nothing is edited between the cases, so going from one
        // article to the next raises no save question.
        const int id = articleOf(c.form);
        show(id);
        EXPECT_EQ(treeText(), c.tree);
        EXPECT_EQ(viewer->ArticleId(), id);
        EXPECT_EQ(viewer->ArticleStructure()->focusedNode(), row({}));
        EXPECT_TRUE(viewer->ArticleStructure()->isExpanded(row({})));
        EXPECT_EQ(viewer->FrameArticle()->CurrentObject(), ZylNodeObject(row({})));
        EXPECT_EQ(viewer->FrameArticle()->ArticleIdText()->text(), QString::number(id));
    }
}

TEST_F(MetaordbokViewer, TheToolBarAndTheFramesShowTheirHintsCaptionsAndValues)
{
    const int id = articleOf("lese");
    show(id);
    // The enabled states checked further down are brought up to date by hand, as no event loop
    // runs here to do it.
    viewer->UpdateActions();
    auto* bar = viewer->findChild<QToolBar*>(QStringLiteral("ToolBar"));
    ASSERT_TRUE(bar);
    QStringList hints;
    // Separators are skipped. The hint is read from the button that stands for the action where
    // the bar has made one, since that is what the user hovers over, and otherwise from the action
    // itself.
    for (QAction* action : bar->actions())
        if (!action->isSeparator())
            hints << (bar->widgetForAction(action) ? bar->widgetForAction(action)->toolTip() : action->toolTip());
    // The hint of the delete action is taken from the action, so this list fixes its place in the
    // bar but not its wording. The other hints are spelled out and must match exactly, in this
    // order.
    EXPECT_EQ(hints, (QStringList{"Ny", "Lagre data", "Forkast endringar", viewer->ActionDelete()->toolTip(), "Forrige",
                                  "Neste", "Slett tomme artiklar", "Opne normaliseringsvindauge",
                                  QStringLiteral("Sorter/Gruppér")}));
    // The first action is "Ny", as the list above has shown. Its button must be the drop-down kind
    // and open the same menu as a right click in the tree.
    auto* newButton = qobject_cast<TZylDropdownMenuButton*>(bar->widgetForAction(bar->actions().constFirst()));
    ASSERT_TRUE(newButton);
    EXPECT_EQ(newButton->DropdownMenu(), viewer->TreePopupMenu());
    // A newly loaded article has no changes, so there is nothing to save or discard yet.
    EXPECT_FALSE(viewer->ActionCommit()->isEnabled());
    EXPECT_FALSE(viewer->ActionRollback()->isEnabled());
    EXPECT_TRUE(viewer->ActionGrouping()->isCheckable());

    struct Caption {
        QWidget* frame;
        const char* name;
        QString text;
    };
    // The labels are found by object name, so renaming one in its frame breaks this test. The
    // ampersand marks the shortcut letter and the trailing space belongs to the caption; both are
    // compared.
    const Caption captions[] = {
        {viewer->FrameArticle(), "LblArticleId", "Artikkel-id: "},
        {viewer->FrameArticle(), "LblArticleType", "Artikkel&type: "},
        {viewer->FrameArticle(), "LblArticleComment", "&Kommentar: "},
        {viewer->FrameWord(), "LbLLookup", "&Ordform: "},
        {viewer->FrameWord(), "LblLanguage", QStringLiteral("&Målform: ")},
        {viewer->FrameWord(), "LbLNormalizationLevel", QStringLiteral("&Normalnivå: ")},
        {viewer->FrameWord(), "LblFromDate", QStringLiteral("&Frå: ")},
        {viewer->FrameWord(), "LblToDate", "T&il: "},
    };
    for (const Caption& c : captions) {
        SCOPED_TRACE(c.name);
        auto* label = c.frame->findChild<QLabel*>(QString::fromLatin1(c.name));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.text);
    }
    // The article's frame on the top row; the side form's below it.
    EXPECT_EQ(viewer->FrameArticle()->ArticleIdText()->text(), QString::number(id));
    EXPECT_EQ(viewer->FrameArticle()->TypeCombo()->currentText(), QStringLiteral("Normal"));
    EXPECT_EQ(viewer->FrameArticle()->CommentEdit()->toPlainText(), QString());
    // Moving the focus is what fills the word frame: {0, 1} is "lesa", the side form, whose level,
    // dates and grammar differ from what the article row shows.
    viewer->ArticleStructure()->setFocusedNode(row({0, 1}));
    TFrameMetaArticleWord* word = viewer->FrameWord();
    EXPECT_EQ(word->FormEdit()->text(), QStringLiteral("lesa"));
    EXPECT_EQ(word->LanguageCombo()->currentText(), QStringLiteral("Nynorsk"));
    EXPECT_EQ(word->LevelCombo()->currentText(), QStringLiteral("Sideform"));
    EXPECT_EQ(word->FromEdit()->text(), QStringLiteral("01.01.1938"));
    EXPECT_EQ(word->ToEdit()->text(), QStringLiteral("31.12.9999"));
    QAbstractItemModel* grammar = word->GrammarGrid()->model();
    EXPECT_EQ(grammar->index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("verb"));
    EXPECT_FALSE(word->WordIdText()->text().isEmpty());
    // A grammar chosen in the grid writes its id; the row read back shows its name.
    const int adjective =
        viewer->GetDBServices()->SelectInteger(QStringLiteral("select gram_id from v_grammatikk where grammatikk = 'adj.'"), -1);
    // The grid edits by id and displays by name, so the edit role takes the number of "adj.". The
    // change must be posted before the display role is read again, and the field itself still
    // holds the id afterwards.
    ASSERT_TRUE(grammar->setData(grammar->index(0, 0), adjective, Qt::EditRole));
    word->DataSetGrammar()->post();
    EXPECT_EQ(grammar->index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("adj."));
    EXPECT_EQ(shownValue(word->DataSetGrammar(), "GRAM_ID"), QString::number(adjective));
}

TEST_F(MetaordbokViewer, AnUnknownOrMalformedIdLeavesItEmpty)
{
    // A real article is loaded first each time, so an empty tree afterwards is the work of the
    // failed call and not just the state the viewer started in.
    show(articleOf("lese"));
    show(999999);
    EXPECT_EQ(treeText(), QStringList());
    EXPECT_EQ(viewer->ArticleId(), -1);
    show(articleOf("lese"));
    // An id that is no number throws, but the viewer has let go of the old article by then. The
    // tree and the id must both be empty after the exception, or the user would see an article
    // that is no longer the current one.
    EXPECT_THROW(viewer->ShowObject(QStringLiteral("x"), {}), std::exception);
    EXPECT_EQ(treeText(), QStringList());
    EXPECT_EQ(viewer->ArticleId(), -1);
    // An empty id only closes.
    show(articleOf("lese"));
    viewer->ShowObject(QString(), {});
    EXPECT_EQ(viewer->ArticleId(), -1);
    EXPECT_EQ(viewer->ArticleStructure()->topLevelCount(), 0);
}

TEST_F(MetaordbokViewer, WorksOnItsOwnSessionAndAttachesOnce)
{
    // PostgreSQL serves each connection with a backend process of its own, so two different
    // process ids prove two sessions. Both calls fall back to 0, so if neither query gave an
    // answer the comparison would fail instead of passing by accident.
    ASSERT_TRUE(viewer->OwnDBServices());
    EXPECT_NE(viewer->OwnDBServices()->SelectInteger(QStringLiteral("select pg_backend_pid()"), 0),
              services->SelectInteger(QStringLiteral("select pg_backend_pid()"), 0));
    EXPECT_EQ(viewer->Connections()->Count(), 2);
    // Attaching again makes no second set of definitions or frames.
    viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new testsupport::TestBrowser(services)));
    // A second set would show in three places: the number of connections, a second word frame in
    // the stacked panel, and a doubled "Setel" row in the tree of "lese". All three are checked.
    EXPECT_EQ(viewer->Connections()->Count(), 2);
    EXPECT_EQ(viewer->StackedPanelControl()->findChildren<TFrameMetaArticleWord*>().size(), 1);
    show(articleOf("lese"));
    EXPECT_EQ(treeText().filter(QStringLiteral("Setel")), QStringList{QStringLiteral("  Setel (2)#18")});
}

TEST_F(MetaordbokViewer, TheSameArticleAgainFocusesTheKindFocusedLast)
{
    show(articleOf("lese"));
    viewer->ArticleStructure()->setFocusedNode(row({0, 1}));
    EXPECT_EQ(viewer->LastNodeClass(), QStringLiteral("TZylTreeNodeWordObject"));
    show(articleOf("lese"));
    // The viewer remembers the class of the focused row and not the row itself. The focus was on
    // "lesa" at {0, 1}, but the reload lands on "lese" at {0, 0}, the first row of that class.
    EXPECT_EQ(viewer->ArticleStructure()->focusedNode(), row({0, 0}));
    EXPECT_EQ(viewer->FrameWord()->FormEdit()->text(), QStringLiteral("lese"));
}

TEST_F(MetaordbokViewer, TheWordFrameShowsTheFormAndItsEditsTheCaption)
{
    show(articleOf("lese"));
    viewer->ArticleStructure()->setFocusedNode(row({0, 1}));
    TFrameMetaArticleWord* frame = viewer->FrameWord();
    EXPECT_EQ(frame->FormEdit()->text(), QStringLiteral("lesa"));
    EXPECT_EQ(shownValue(frame->DataSet(), "SPRAKFORM"), QStringLiteral("Nynorsk"));
    EXPECT_EQ(shownValue(frame->DataSet(), "NORMALNIVA"), QStringLiteral("Sideform"));
    EXPECT_EQ(frame->DataSetGrammar()->recordCount(), 1);
    // The letter is added to "lesa", and the caption in the tree reads "lesar" at once, before the
    // record has been posted.
    QTest::keyClicks(frame->FormEdit(), QStringLiteral("r"));
    EXPECT_EQ(row({0, 1})->caption(), QStringLiteral("lesar"));
    // Moving on posts the edit; leaving the article asks, and "Avbryt" keeps all.
    viewer->ArticleStructure()->setFocusedNode(row({}));
    testsupport::MessageRecorder& messages = boxes;
    // The answer has to be queued before the call, because the question is put and answered inside
    // show(). On "&Avbryt" the viewer stops the change of article by throwing, so the statement
    // after show() runs only if the question failed to hold it back.
    messages.answerNext(QStringLiteral("&Avbryt"));
    try {
        show(articleOf("bok"));
        ADD_FAILURE() << "the article changed";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Lagring avbroten"));
    }
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Artikkel er endra. Vil du lagre endringane?")});
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages().first().caption, QStringLiteral("Artikkel endra"));
    EXPECT_EQ(messages.messages().first().buttonCaptions, (QStringList{"&Lagre", "&Forkast", "&Avbryt"}));
    EXPECT_EQ(row({0, 1})->caption(), QStringLiteral("lesar"));
    // "Forkast" drops the change.
    messages.answerNext(QStringLiteral("&Forkast"));
    // The same article is asked for again. The change is rolled back before the tree is read, so
    // the caption is "lesa" once more even though the edit had already been posted by the move to
    // the top row.
    show(articleOf("lese"));
    EXPECT_EQ(row({0, 1})->caption(), QStringLiteral("lesa"));
}

// Destroyed by its host with a changed article, the viewer asks once: "&Lagre" commits,
// "&Forkast" rolls back, and "&Avbryt" (the viewer cannot stay) leaves the change in its
// session's open transaction. Each answer on a viewer of its own.
TEST_F(MetaordbokViewer, DestroyedByItsHostItAsksAndDoesAsAnswered)
{
    struct Case {
        const char* answer;
        const char* committed;   // what another session reads afterwards
        const char* inSession;   // what the viewer's session reads afterwards
    };
    // Reading from two sessions tells the three answers apart. After "&Lagre" both see "endra";
    // after "&Forkast" neither does; after "&Avbryt" the viewer's session alone sees it, because
    // the change still lies in a transaction nobody has ended.
    const Case cases[] = {
        {"&Lagre", "endra", "endra"},
        {"&Forkast", "", ""},
        {"&Avbryt", "", "endra"},
    };
    const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("zyltest"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The first case uses the viewer the fixture made. The later ones find it gone, deleted by
        // the case before, and attach a new one.
        if (!viewer)
            attachViewer(ZYLFdmMain->GetMetaData()->FindTableByID(1100));
        ASSERT_TRUE(viewer);
        const int id = articleOf("lese");
        show(id);
        // Held in a reference of its own, so that the session outlives the viewer and can still be
        // asked what its transaction contains.
        const zyl::Ref<IZylDBServices> session = viewer->GetDBServices();
        // The record is left in edit mode without a post, so the destructor has to deal with a
        // change that has not even reached the database yet.
        viewer->FrameArticle()->DataSet()->edit();
        viewer->FrameArticle()->DataSet()->fieldByName(QStringLiteral("KOMMENTAR"))->setValue(QStringLiteral("endra"));
        // The recorder keeps the boxes of the earlier cases. Counting them first lets the check
        // below look at this case's question alone and prove that it came exactly once.
        const qsizetype asked = boxes.messages().size();
        boxes.answerNext(QString::fromUtf8(c.answer));
        // The fixture's pointer is cleared so that nobody uses the viewer after this. The guarded
        // pointer becomes null by itself if the object is already gone, and deleting null does
        // nothing.
        const QPointer<TLeksMetaArticleViewer> watched(viewer);
        viewer = nullptr;
        // References never free a frame: the host does.
        made.reset();
        delete watched.data();
        EXPECT_EQ(boxes.texts().mid(asked), QStringList{QStringLiteral("Artikkel er endra. Vil du lagre endringane?")});
        const QString comment =
            QStringLiteral("select coalesce(kommentar, '') from zyl_leks_metaordbok.v_artikkel where artikkel = %1").arg(id);
        EXPECT_EQ(other->execute(comment).value(0, 0).toString(), QString::fromUtf8(c.committed));
        EXPECT_EQ(session->SelectString(comment, QStringLiteral("?")), QString::fromUtf8(c.inSession));
        // Ends the transaction that "&Avbryt" left open. Otherwise its change would keep the
        // article's row locked, and the viewer of a following case could not edit it.
        session->Rollback();
        // Only "&Lagre" has really changed the database. The comment goes back to null, which the
        // query reads as an empty string; without this the next case would find "endra" committed
        // where it expects nothing.
        if (QString::fromUtf8(c.committed) != QString()) {
            session->ExecSQL(QStringLiteral("update zyl_leks_metaordbok.v_artikkel set kommentar = null where artikkel = %1")
                                 .arg(id),
                             false);
            session->Commit();
        }
    }
}

TEST_F(MetaordbokViewer, TheElementCaptionFollowsItsEdits)
{
    show(articleOf("arbeidsliv"));
    viewer->ArticleStructure()->setFocusedNode(row({0, 0, 0}));
    TFrameMetaArticleWordElements* frame = viewer->FrameWordElements();
    EXPECT_EQ(frame->GlueEdit()->text(), QStringLiteral("s"));
    // The dropped letter is placed before the glue, whatever order they were typed in: "arbeid",
    // then "- e", then "+ s".
    QTest::keyClicks(frame->DiscardEdit(), QStringLiteral("e"));
    EXPECT_EQ(row({0, 0, 0})->caption(), QStringLiteral("arbeid - e + s"));
    // The article existed before the transaction, so a rollback reads it again and keeps it on
    // show. A new article behaves differently, as the next test shows at its end.
    viewer->Rollback();
    EXPECT_EQ(row({0, 0, 0})->caption(), QStringLiteral("arbeid + s"));
}

TEST_F(MetaordbokViewer, NewArticleWordAndElement)
{
    show(articleOf("lese"));
    // "Avbryt" to the save question of a changed article keeps it and makes nothing.
    viewer->FrameArticle()->DataSet()->edit();
    viewer->FrameArticle()->DataSet()->fieldByName(QStringLiteral("KOMMENTAR"))->setValue(QStringLiteral("x"));
    boxes.answerNext(QStringLiteral("&Avbryt"));
    // Unlike show(), the command does not throw on "&Avbryt"; it simply returns, and the changed
    // article is still the current one.
    viewer->ActionNewCard()->trigger();
    EXPECT_EQ(viewer->ArticleId(), articleOf("lese"));
    // Drops the change, so that the next use of the command finds nothing to ask about.
    viewer->Rollback();

    viewer->ActionNewCard()->trigger();
    EXPECT_GE(viewer->ArticleId(), 10000);
    // A new article is never without a form: it comes with a Nynorsk row and a placeholder form
    // under it. The placeholder does not count as a headword, which leaves the caption of the top
    // row empty.
    EXPECT_EQ(treeText(), (QStringList{"#8", "  Nynorsk#9", "    (nytt oppslag)#13"}));
    EXPECT_EQ(viewer->ArticleStructure()->focusedNode(), row({0, 0}));
    // The whole placeholder is selected, so the first key typed replaces it.
    EXPECT_EQ(viewer->FrameWord()->FormEdit()->selectedText(), QStringLiteral("(nytt oppslag)"));
    // Nothing is committed before "Lagre data": another session sees no new article.
    EXPECT_EQ(services->SelectInteger(
                  QStringLiteral("select count(*) from zyl_leks_metaordbok.v_artikkel where artikkel = %1").arg(viewer->ArticleId()),
                  -1),
              0);

    // The first element brings its root (order 0) and gets order 1; the next order 2.
    viewer->NewWordElement();
    // The focus goes back to the form so that the second element is placed under the form as well.
    viewer->ArticleStructure()->setFocusedNode(row({0, 0}));
    viewer->NewWordElement();
    EXPECT_EQ(treeText().mid(3), (QStringList{"      (ny orddel)#20", "      (ny orddel)#20"}));
    // The join takes the root, which shares its ledd_id with the form, and the elements, which
    // have the root as parent. The three rows give "0,1,2"; the root has no row in the tree, which
    // is why the tree shows just two.
    EXPECT_EQ(viewer->OwnDBServices()->SelectString(
                  QStringLiteral("select string_agg(rekkefolge::text, ',' order by rekkefolge) from v_leddanalyse l "
                                 "join v_oppslagsform o on l.ledd_id = o.ledd_id or l.forelder_id = o.ledd_id "
                                 "where o.artikkel = %1").arg(viewer->ArticleId()),
                  {}),
              QStringLiteral("0,1,2"));
    // Deleting a language row is refused; an element goes with its row.
    viewer->ArticleStructure()->setFocusedNode(row({0}));
    try {
        // A language row groups forms, so deleting it is refused with an exception and the tree is
        // left as it was.
        viewer->DeleteNode();
        ADD_FAILURE() << "the language row went";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kan ikkje slette node"));
    }
    viewer->ArticleStructure()->setFocusedNode(row({0, 0, 1}));
    // The second of the two elements is focused and deleted, leaving one child under the form.
    viewer->DeleteNode();
    EXPECT_EQ(row({0, 0})->childCount(), 1);
    // Nothing of this article was ever committed, so the rollback removes it altogether. There is
    // no article to read again and the viewer ends up empty, with -1 as its id.
    viewer->Rollback();
    EXPECT_EQ(viewer->ArticleId(), -1);
}

TEST_F(MetaordbokViewer, RemovingEmptyArticlesTellsHowManyAndRollsBackOnCancel)
{
    show(articleOf("lese"));
    // Empty means having no row in either connection table. The number is counted here instead of
    // written down, so the test holds when the demo data grow. It is counted on the viewer's
    // session, the one the command works in.
    const int empty = viewer->OwnDBServices()->SelectInteger(
        QStringLiteral("select count(*) from v_artikkel t1 where not exists (select artikkel from kopling_brimlex "
                       "where artikkel = t1.artikkel) and not exists (select artikkel from kopling_setel "
                       "where artikkel = t1.artikkel)"),
        -1);
    // With no empty article there would be no number to ask about, and the rest of the test would
    // prove nothing.
    ASSERT_GT(empty, 0);
    // A question the user has chosen not to see again would be skipped, and the queued answer
    // would stay unused, so the remembered choices are cleared first.
    ZylClearSuppressedMessages(QStringLiteral("\\Software\\ZYL\\HiddenMessages"));
    boxes.answerNext(QStringLiteral("&Avbryt"));
    viewer->RemoveEmptyArticles();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Vil du slette %1 tomme artiklar?").arg(empty)});
    // "lesar" has no connection rows in its tree, so it is one of the articles the question is
    // about. Finding it still there shows that "&Avbryt" undid the removal; the article on show is
    // untouched too.
    EXPECT_EQ(viewer->OwnDBServices()->SelectInteger(QStringLiteral("select count(*) from v_artikkel where artikkel = %1")
                                                          .arg(articleOf("lesar")),
                                                      -1),
              1);
    EXPECT_EQ(viewer->ArticleId(), articleOf("lese"));
}

} // namespace

namespace {

// Slips dragged from another window onto the viewer or its tree become connections; the
// same drop again changes nothing and says nothing. The viewer's own drag and objects
// of a table the article is never connected to are refused.
TEST_F(MetaordbokViewer, DroppedSlipsBecomeConnectionsOfTheShownArticle)
{
    show(articleOf("lese"));
    QWidget source;
    TZylMetaData_Table* slips = ZYLFdmMain->GetMetaData()->FindTableByID(1200);
    ASSERT_TRUE(slips);
    // Sends the drag's entry to the widget directly and returns the answer it left in the event.
    // The event is handled before sendEvent returns, so no mouse movement is needed.
    const auto accepted = [&](TZylTableObjectsDragObject* drag, QWidget* target) {
        platform::DragOverEvent over(drag, {}, platform::DragState::Enter);
        QApplication::sendEvent(target, &over);
        return over.isDropAccepted();
    };
    // A drag object lives until the next one is made.
    EXPECT_FALSE(accepted(new TZylTableObjectsDragObject(viewer, slips), viewer));
    // The source here is a foreign widget, so the refusal can come only from the table, 1100 being
    // the articles themselves. The drag before it had the right table and was refused for coming
    // from the viewer.
    EXPECT_FALSE(accepted(new TZylTableObjectsDragObject(&source, ZYLFdmMain->GetMetaData()->FindTableByID(1100)),
                          viewer->ArticleStructure()));

    auto* drag = new TZylTableObjectsDragObject(&source, slips);
    drag->GetObjectIDs()->add(QStringLiteral("1876"));
    EXPECT_TRUE(accepted(drag, viewer->ArticleStructure()));
    EXPECT_TRUE(accepted(drag, viewer));
    // One event serves both drops. The first goes to the viewer and adds slip 1876, taking the
    // count from 2 to 3; the second goes to the tree, finds the slip connected already and must
    // leave both the count and the message boxes alone.
    platform::DragDropEvent drop(drag, {});
    QApplication::sendEvent(viewer, &drop);
    EXPECT_EQ(row({2})->caption(), QStringLiteral("Setel (3)"));
    const qsizetype said = boxes.texts().size();
    QApplication::sendEvent(viewer->ArticleStructure(), &drop);
    EXPECT_EQ(row({2})->caption(), QStringLiteral("Setel (3)"));
    EXPECT_EQ(boxes.texts().size(), said);
    viewer->Rollback();
    EXPECT_EQ(row({2})->caption(), QStringLiteral("Setel (2)"));
}

TEST_F(MetaordbokViewer, AddConnectionsCountsNewRowsAndKeepsEditsOnAnError)
{
    // The first slip of a table the article had no row in brings the table's row.
    show(articleOf("gamal"));
    ASSERT_EQ(treeText().filter(QStringLiteral("Setel")), QStringList{QStringLiteral("  Setel (1)#18")});
    // The return value counts new connections, not the ids handed in. One of these two slips was
    // connected from before, so the result is 1 and the row goes from "Setel (1)" to "Setel (2)".
    EXPECT_EQ(viewer->AddConnections(1200, {QStringLiteral("1876"), QStringLiteral("1873")}), 1);
    EXPECT_EQ(treeText().filter(QStringLiteral("Setel")), QStringList{QStringLiteral("  Setel (2)#18")});
    // All connected already: nothing, silently.
    const qsizetype said = boxes.texts().size();
    EXPECT_EQ(viewer->AddConnections(1200, {QStringLiteral("1876")}), 0);
    EXPECT_EQ(boxes.texts().size(), said);
    // A wrong number of parts, a part that is no number.
    try {
        // An id is split at the comma into the parts of the table's key. Slips have a key of one
        // part, so "1871,1" with its two parts is refused before anything is stored.
        viewer->AddConnections(1200, {QStringLiteral("1871,1")});
        ADD_FAILURE() << "taken";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Feil antal datakolonner"));
    }
    EXPECT_THROW(viewer->AddConnections(1200, {QStringLiteral("x")}), platform::Exception);
    // A failed insert goes back to where the call began: the earlier edits stay.
    viewer->AddConnections(1200, {QStringLiteral("1874")});
    // Slip 1872 could be added by itself, but -5 makes the call fail and takes 1872 with it. The
    // count is therefore 3: the original slip, the one added first, and 1874. PostgreSQL refuses
    // further statements in a failed transaction until it is rolled back to an earlier point, so
    // the count query also shows that this was done.
    EXPECT_THROW(viewer->AddConnections(1200, {QStringLiteral("1872"), QStringLiteral("-5")}), platform::DatabaseError);
    EXPECT_EQ(viewer->OwnDBServices()->SelectInteger(
                  QStringLiteral("select count(*) from kopling_setel where artikkel = %1").arg(viewer->ArticleId()), -1),
              3);
    // A table without a node gets one with its first row.
    EXPECT_EQ(treeText().filter(QStringLiteral("Artikkel")), QStringList());
    EXPECT_EQ(viewer->AddConnections(1000, {QStringLiteral("2")}), 1);
    EXPECT_EQ(treeText().filter(QStringLiteral("Artikkel")), QStringList{QStringLiteral("  Artikkel (1)#18")});
    viewer->Rollback();
    // Connection rows are the ones with a count in brackets, so this filter finds them for all
    // tables at once. The "Artikkel" row that the last call created has to vanish, not stay behind
    // with a count of 0.
    EXPECT_EQ(treeText().filter(QStringLiteral("(")), QStringList{QStringLiteral("  Setel (1)#18")});
}

} // namespace

namespace {

TEST_F(MetaordbokViewer, TheElementFrameShowsItsGrammarAndARowDeletedThereDropsTheNode)
{
    show(articleOf("arbeidsliv"));
    viewer->ArticleStructure()->setFocusedNode(row({0, 0, 1}));
    TFrameMetaArticleWordElements* frame = viewer->FrameWordElements();
    EXPECT_EQ(frame->WordEdit()->text(), QStringLiteral("liv"));
    // The record is deleted in the frame's dataset and not through the tree, so the tree has to
    // follow the dataset here. The frame must let go of its object as well, since the row it
    // belonged to no longer exists.
    frame->DataSet()->deleteRecord();
    EXPECT_EQ(treeText().mid(3), QStringList{QStringLiteral("      arbeid + s#20")});
    EXPECT_EQ(frame->CurrentObject(), nullptr);
}

} // namespace

namespace {

// The grid's rows as "value|value|..." of its visible columns.
QStringList gridRows(TZylGrid* grid)
{
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        // Reading a cell makes the grid fetch the value as it would for drawing, which is why a
        // test can call this to provoke a redraw's worth of lookups. Group rows are counted as
        // rows too, so a grouped grid gives more lines than it has records.
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->cellValue(r, c).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

TEST_F(MetaordbokViewer, TheConnectionFrameShowsTheRowsByTheirDisplayQuery)
{
    show(articleOf("lese"));
    viewer->ArticleStructure()->setFocusedNode(row({1}));
    TFrameMetaArticleConnect* frame = viewer->FrameConnect();
    EXPECT_EQ(frame->DisplayColumns(), (QStringList{"OPPSLAG", "GRAMMATIKK", "STATUS"}));
    EXPECT_EQ(gridRows(frame->Grid()), QStringList{QStringLiteral("lese|verb|Ferdig")});
    // The same frame serves both connection tables, and moving the focus from articles to slips
    // exchanges its columns: the last one is now the year instead of the status.
    viewer->ArticleStructure()->setFocusedNode(row({2}));
    EXPECT_EQ(frame->DisplayColumns(), (QStringList{"OPPSLAG", "GRAMMATIKK", "AAR"}));
    QStringList rows = gridRows(frame->Grid());
    // The order of the slips is not part of what is tested, so the rows are sorted. "bok/lese"
    // comes first because "/" sorts before "|", and the two bars together in "bok||1910" are an
    // empty grammar.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"bok/lese|st. v.|1891/1891", "bok||1910"}));
    // Each row asked once, however often it is drawn.
    const int asked = frame->DisplayQueries();
    // Reads all cells a second time. The number of display queries must stand still, or drawing
    // the grid again would go to the database each time.
    gridRows(frame->Grid());
    EXPECT_EQ(frame->DisplayQueries(), asked);
    // Grouping shows the panel.
    viewer->ActionGrouping()->setChecked(true);
    EXPECT_TRUE(frame->Grid()->groupPanelVisible());
    EXPECT_EQ(frame->Grid()->groupPanel()->texts(),
              QStringList{QStringLiteral("Dra ei eller fleire kolonneoverskritfter hit for å gruppere")});
    EXPECT_EQ(frame->Grid()->groupPanel()->backgroundColour(), QColor(128, 128, 128));
    viewer->ActionGrouping()->setChecked(false);
    EXPECT_FALSE(frame->Grid()->groupPanelVisible());
}

// The rows' progress on the frame's clock: none while the timer ticks, shown from the
// first row read after two intervals of silence with the connection's count as maximum,
// hidden by the next tick; "&Avbryt" pauses the read and the next read goes on.
TEST_F(MetaordbokViewer, ALongSilenceShowsTheReadsProgressAndAvbrytPausesIt)
{
    show(articleOf("lese"));
    TFrameMetaArticleConnect* frame = viewer->FrameConnect();
    // The frame gets its time from this variable, so the test can let seconds pass without
    // waiting.
    qint64 now = 1000000;
    std::function<void()> duringRead;
    // The clock is read while rows are being fetched, which makes it a way into the middle of a
    // read. The pending action is taken out before it is run, so it happens once, even if running
    // it reads the clock again.
    frame->SetClock([&] {
        if (duringRead)
            std::exchange(duringRead, {})();
        return now;
    });
    TZylProgressDialog* progress = frame->ProgressDialog();
    viewer->ArticleStructure()->setFocusedNode(row({2}));
    EXPECT_FALSE(progress->Visible()) << "a fetch at the start shows nothing";
    EXPECT_EQ(frame->DataSet()->recordCount(), 2);

    // Enough time for two intervals to have passed without a tick, which is how the frame can tell
    // that the user interface has been standing still.
    now += 10001;
    viewer->ArticleStructure()->setFocusedNode(row({1}));
    EXPECT_TRUE(progress->Visible());
    EXPECT_EQ(progress->Window()->windowTitle(), QStringLiteral("Henter data"));
    EXPECT_EQ(progress->Max(), 1);
    EXPECT_EQ(progress->Position(), 1);
    // The tick is fired by hand. It means the event loop is running again, so the progress window
    // has to go.
    QMetaObject::invokeMethod(frame->ActivityTimer(), "timeout", Qt::DirectConnection);
    EXPECT_FALSE(progress->Visible());

    now += 10001;
    // "&Avbryt" is pressed from inside the read, through the clock, at a moment a real user could
    // not be imitated in any simpler way. The row being read is kept and the read stops after it,
    // so 1 of 2 rows is there.
    duringRead = [&] { progress->OnCancel(progress); };
    viewer->ArticleStructure()->setFocusedNode(row({2}));
    EXPECT_TRUE(progress->Visible());
    EXPECT_EQ(progress->Max(), 2);
    EXPECT_EQ(frame->DataSet()->recordCount(), 1) << "paused after the first row";
    EXPECT_TRUE(frame->DataSet()->hasUnreadRows());
    // Pausing does not throw the rest away: the next call brings the one row that was left, and
    // the progress counts on from 1 to 2.
    EXPECT_EQ(frame->DataSet()->readNextBlock(), 1);
    EXPECT_EQ(progress->Position(), 2);
    EXPECT_FALSE(frame->DataSet()->hasUnreadRows());
}

TEST_F(MetaordbokViewer, ARowDeletedInTheConnectionGridUpdatesTheCount)
{
    show(articleOf("lese"));
    viewer->ArticleStructure()->setFocusedNode(row({2}));
    // Deleted in the dataset behind the grid, as in the element frame, and the count in the tree
    // has to follow. The rollback brings back both the slip and the count.
    viewer->FrameConnect()->DataSet()->deleteRecord();
    EXPECT_EQ(row({2})->caption(), QStringLiteral("Setel (1)"));
    viewer->Rollback();
    EXPECT_EQ(row({2})->caption(), QStringLiteral("Setel (2)"));
}

} // namespace

namespace {

TEST_F(MetaordbokViewer, AnArticleAnotherSessionHoldsStaysInBrowse)
{
    const int id = articleOf("lese");
    show(id);
    const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("zyltest"));
    // The lock lasts as long as this session's transaction, which is left open on purpose until
    // the end of the test.
    other->execute(QStringLiteral("select 1 from zyl_leks_metaordbok.artikkel where artikkel = %1 for update").arg(id));
    platform::DataSet* dataSet = viewer->FrameArticle()->DataSet();
    try {
        dataSet->edit();
        ADD_FAILURE() << "edited a held row";
    } catch (const platform::DatabaseError& e) {
        // PostgreSQL's code for a lock that is not available. Getting it means that edit() does
        // not wait for the other session but gives up at once; the dataset must then be back in
        // browse, as if the edit had never begun.
        EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
    }
    EXPECT_EQ(dataSet->state(), platform::dsBrowse);
    // Releases the row for whoever needs it after this test.
    other->rollback();
}

// The one case that commits: an article zyltest makes, saved through the question on
// leaving it and on closing the window, seen by another session each time, then removed.
TEST_F(MetaordbokViewer, SavingOnLeavingCommitsForOthersToSee)
{
    const std::unique_ptr<platform::Session> other = testsupport::connectedSession(QStringLiteral("zyltest"));
    // The other session makes the article and must commit it before the viewer, on its own
    // session, can see it.
    const QString id = other->execute(QStringLiteral("insert into zyl_leks_metaordbok.artikkel (type) values ('Normal') "
                                                     "returning artikkel"))
                           .text(0, 0);
    other->commit();
    // Runs on every way out, also when an ASSERT leaves the test early, and before the session it
    // uses is destroyed. The rollback comes first because that session may be in a transaction,
    // even a failed one, in which the delete would be refused.
    const auto remove = qScopeGuard([&] {
        other->rollback();
        other->execute(QStringLiteral("delete from zyl_leks_metaordbok.artikkel where artikkel = %1").arg(id));
        other->commit();
    });
    viewer->ShowObject(id, {});
    ASSERT_EQ(viewer->ArticleId(), id.toInt());
    platform::DataSet* dataSet = viewer->FrameArticle()->DataSet();
    dataSet->edit();
    // Not posted here: answering "&Lagre" has to post the open record and then commit it, or the
    // other session would read an empty comment.
    dataSet->fieldByName(QStringLiteral("KOMMENTAR"))->setValue(QStringLiteral("Lagra"));
    boxes.answerNext(QStringLiteral("&Lagre"));
    show(articleOf("lese"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Artikkel er endra. Vil du lagre endringane?")});
    EXPECT_EQ(other->execute(QStringLiteral("select kommentar from zyl_leks_metaordbok.v_artikkel where artikkel = %1")
                                 .arg(id))
                  .text(0, 0),
              QStringLiteral("Lagra"));
    // Closing the window saves the same way.
    viewer->ShowObject(id, {});
    // The dataset belongs to the frame and not to the article, so the pointer taken earlier is
    // still good after two more articles have been loaded.
    dataSet->edit();
    dataSet->fieldByName(QStringLiteral("KOMMENTAR"))->setValue(QStringLiteral("Lukka"));
    boxes.answerNext(QStringLiteral("&Lagre"));
    // The action goes in as what the window has decided so far and comes out as the viewer's
    // verdict. Saving went well, so caFree is left standing and the viewer is empty.
    TCloseAction action = caFree;
    viewer->CloseQuery(action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(viewer->ArticleId(), -1);
    EXPECT_EQ(other->execute(QStringLiteral("select kommentar from zyl_leks_metaordbok.v_artikkel where artikkel = %1")
                                 .arg(id))
                  .text(0, 0),
              QStringLiteral("Lukka"));
}

} // namespace

namespace {

// Closing the hosting window: a window another part keeps open asks nothing; without
// changes it closes at once; with changes the answer decides.
TEST_F(MetaordbokViewer, ClosingTheWindowAsksToSaveAChangedArticle)
{
    struct CloseCase {
        const char* name;
        TCloseAction given;
        bool changed;
        const char* answer;
        TCloseAction expected;
        bool kept;
    };
    // When another part has already refused, the action comes in as caNone and the viewer neither
    // asks nor drops anything, although the article is changed. "&Avbryt" turns caFree into caNone
    // and keeps the change, while "&Forkast" lets the window close and the change go.
    const CloseCase cases[] = {
        {"unchanged", caFree, false, nullptr, caFree, false},
        {"another part refused", caNone, true, nullptr, caNone, true},
        {"Forkast", caFree, true, "&Forkast", caFree, false},
        {"Avbryt", caFree, true, "&Avbryt", caNone, true},
    };
    const int id = articleOf("lese");
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two of the cases leave a changed article behind. Without this, the show() of the next
        // case would put a save question for which no answer has been queued.
        viewer->Rollback();
        show(id);
        if (c.changed) {
            viewer->FrameArticle()->DataSet()->edit();
            viewer->FrameArticle()->DataSet()->fieldByName(QStringLiteral("KOMMENTAR"))->setValue(QStringLiteral("x"));
            // Posted, so the change lies in the transaction and not in an open record; the
            // question must be put for this kind of change as well.
            viewer->FrameArticle()->DataSet()->post();
        }
        if (c.answer)
            boxes.answerNext(QString::fromLatin1(c.answer));
        const qsizetype asked = boxes.texts().size();
        TCloseAction action = c.given;
        viewer->CloseQuery(action);
        EXPECT_EQ(action, c.expected);
        EXPECT_EQ(boxes.texts().size() - asked, c.answer ? 1 : 0);
        EXPECT_EQ(viewer->ArticleId(), c.kept ? id : -1);
        EXPECT_EQ(viewer->GetDBServices()->HasPendingChanges(viewer, true), c.kept && c.changed);
        // Read on the viewer's own session, which sees its uncommitted changes. "x" is thus still
        // there when the article was kept, and gone when it was rolled back.
        EXPECT_EQ(viewer->OwnDBServices()->SelectString(
                      QStringLiteral("select coalesce(kommentar, '') from v_artikkel where artikkel = %1").arg(id), {}),
                  c.kept && c.changed ? QStringLiteral("x") : QString());
    }
}

// Pressing on the article row and moving beyond the start distance drags the article
// out as an object of the article table; the other rows drag nothing, and the viewer
// takes no drop of its own article.
TEST_F(MetaordbokViewer, TheArticleRowDragsOutAsTheArticleTablesObject)
{
    const int id = articleOf("lese");
    show(id);
    viewer->resize(600, 400);
    viewer->show();
    // The rows have usable positions and take mouse events only once the window is really on the
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer, testsupport::kPatienceMs));
    platform::TreeList* tree = viewer->ArticleStructure();
    // Presses in the middle of the row and moves two pixels further than the distance at which a
    // drag starts. The state is read before the drag is cancelled, and it is cancelled before the
    // button is released, so that letting go does not count as a drop.
    const auto dragFrom = [&](platform::TreeListNode* node) {
        const QPoint from = tree->visualRect(tree->indexOf(node)).center();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(tree->viewport(), from + QPoint(QApplication::startDragDistance() + 2, 0));
        const bool dragging = platform::DragEngine::instance().isDragging();
        platform::DragEngine::instance().cancel();
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, from);
        return dragging;
    };
    ASSERT_TRUE(dragFrom(row({})));
    // The drag has been cancelled, but its object lives until the next one is made, so its
    // contents can still be looked at here.
    auto* drag = dynamic_cast<TZylTableObjectsDragObject*>(TZylDragControlObject::Current());
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->control(), tree);
    EXPECT_EQ(drag->GetSourceTable()->TableID(), 1100);
    ASSERT_EQ(drag->GetObjectIDs()->count(), 1);
    EXPECT_EQ(drag->GetObjectIDs()->strings(0), QString::number(id));
    EXPECT_FALSE(viewer->AcceptsDrop(drag));

    EXPECT_FALSE(dragFrom(row({0})));
    EXPECT_FALSE(dragFrom(row({0, 0})));
    // The connection row is checked by calling the start of the drag directly: null means there is
    // nothing to drag.
    viewer->ArticleStructure()->setFocusedNode(row({1}));
    EXPECT_EQ(viewer->StartArticleDrag(), nullptr);
}

// Grouped, "Neste" and "Forrige" go through the rows group by group, opening a closed
// group on the way; each step shows the row's slip.
TEST_F(MetaordbokViewer, NextAndPreviousCrossTheGroupsOfTheConnectionGrid)
{
    show(articleOf("lese"));
    viewer->ArticleStructure()->setFocusedNode(row({2}));
    TFrameMetaArticleConnect* frame = viewer->FrameConnect();
    TZylGrid* grid = frame->Grid();
    viewer->ActionGrouping()->setChecked(true);
    // The grid's columns follow the order of the display columns, so the position of the year in
    // that list is also its column.
    grid->groupBy(grid->column(int(frame->DisplayColumns().indexOf(QStringLiteral("AAR")))));
    const QStringList grouped = gridRows(grid);
    // The two slips have different years, which gives two groups of one slip: rows 0 and 2 are the
    // group headings, rows 1 and 3 the slips.
    ASSERT_EQ(grouped.size(), 4);
    ASSERT_TRUE(grid->isGroupRow(0));
    ASSERT_TRUE(grid->isGroupRow(2));
    // The slip is read from the dataset and not from the grid, which proves that the current
    // record moves along with the focused row.
    const auto shownSlip = [&] { return frame->DataSet()->fieldByName(QStringLiteral("SETEL_ID"))->asString(); };
    grid->setFocusedRow(1);
    const QString first = shownSlip();
    // Closing the second group hides the slip on row 3. "Neste" has to open the group again and
    // land on the slip, passing over the heading on row 2.
    grid->setGroupExpanded(2, false);

    EXPECT_TRUE(frame->Next(false));
    EXPECT_EQ(grid->focusedRow(), 3);
    const QString second = shownSlip();
    EXPECT_NE(second, first);
    // At the last slip the step is refused and the focus stays where it is; the same goes for a
    // step back from the first one.
    EXPECT_FALSE(frame->Next(false));
    EXPECT_EQ(grid->focusedRow(), 3);
    EXPECT_TRUE(frame->Previous(false));
    EXPECT_EQ(grid->focusedRow(), 1);
    EXPECT_EQ(shownSlip(), first);
    EXPECT_FALSE(frame->Previous(false));

    // Ungrouped, the dataset's own order.
    viewer->ActionGrouping()->setChecked(false);
    // Without groups the dataset decides the order, so the walk begins at its first record. With
    // two slips, one step succeeds in each direction and the second is refused.
    frame->DataSet()->first();
    EXPECT_TRUE(frame->Next(false));
    EXPECT_FALSE(frame->Next(false));
    EXPECT_TRUE(frame->Previous(false));
    EXPECT_FALSE(frame->Previous(false));
}

} // namespace

namespace {

// "Nytt ord" goes under the language row above the focused row; "Ny orddel" on a form
// with two elements gets order 3.
TEST_F(MetaordbokViewer, NewFormsAndElementsGoBelowTheFocusedRow)
{
    show(articleOf("lesar"));
    viewer->ArticleStructure()->setFocusedNode(row({0, 0}));
    // The focused row is the form "leser", so the command climbs to "Bokmål" above it and adds the
    // new form as that row's last child, {0, 1}, not under "Nynorsk". The caption of the top row
    // leaves the placeholder out.
    viewer->NewWord();
    EXPECT_EQ(treeText(), (QStringList{"leser, lesar#8", "  Bokmål#9", "    leser#10", "    (nytt oppslag)#13",
                                       "  Nynorsk#9", "    lesar#10", "    lesare#15"}));
    EXPECT_EQ(viewer->ArticleStructure()->focusedNode(), row({0, 1}));
    viewer->Rollback();

    show(articleOf("arbeidsliv"));
    viewer->ArticleStructure()->setFocusedNode(row({0, 0}));
    viewer->NewWordElement();
    EXPECT_EQ(treeText().mid(3), (QStringList{"      arbeid + s#20", "      liv#20", "      (ny orddel)#20"}));
    // This join goes by the parent alone, so the root with order 0 is left out, and the
    // placeholder text picks the new element among its siblings. "arbeid" and "liv" hold 1 and 2,
    // which makes the next number 3.
    EXPECT_EQ(viewer->OwnDBServices()->SelectInteger(
                  QStringLiteral("select l.rekkefolge from v_leddanalyse l join v_oppslagsform o on l.forelder_id = o.ledd_id "
                                 "where o.artikkel = %1 and l.ordform = '(ny orddel)'")
                      .arg(viewer->ArticleId()),
                  -1),
              3);
}

} // namespace
