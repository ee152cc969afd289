// The article editor in the search window of the demo dictionary: loading one article
// (and a sense block's article), connecting to the browser, the services, editability,
// the transaction, and the routing of focused nodes with the symbols of new ones.
#include "viewers/dictionary/tests/BrimlexEditorTestSupport.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylProperties.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "platform/Exception.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TreeviewEventArgs.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubLemma.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubTilvising.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelLaas.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexNyArtikkelDialog.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeviewEventHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"
#include "platform/SentStatement.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>

#include <algorithm>

namespace {

using namespace brimlextest;

// Takes direct children only, in tree order, and does not call LoadChildrenIfNeeded, so it shows
// what the tree holds at that moment.
QStringList captions(const Node& parent) {
    QStringList texts;
    for (int i = 0; i < parent->GetChildCount(); ++i)
        texts << parent->GetChild(i)->GetCaption();
    return texts;
}

// Fills in the new-article dialog once it shows ("Normal", the headword) and confirms.
void answerNewArticle(const QString& headword) {
    // The function holds a shared pointer to itself so that it outlives this call and can arm the
    // timer again. The timer runs a copy of it, so emptying the original at the end breaks the
    // cycle without destroying the code that is running.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [headword, poll] {
        // Until the dialog is up the active modal widget is null or something else; the cast then
        // gives null and the next try follows 10 ms later.
        auto* dialog = qobject_cast<TZylLeksBrimlexNyArtikkelDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, *poll);
            return;
        }
        dialog->findChild<QLineEdit*>(QStringLiteral("EditOppslagsform"))->setText(headword);
        // The button texts may carry an ampersand for the keyboard shortcut. It is removed from a
        // copy of the text, not from the button.
        for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
            if (radio->text().remove(QLatin1Char('&')) == QStringLiteral("Normal"))
                radio->setChecked(true);
        // Comes last, as confirming ends the dialog with whatever headword and type are set by
        // then.
        dialog->OkAction()->trigger();
        *poll = nullptr;   // the chain ends here
    };
    QTimer::singleShot(10, *poll);
}

// Adds the way through the new-article dialog and a count of saved rows to the common editor
// fixture.
class BrimlexEditor : public EditorTest {
protected:
    // Triggers "Ny artikkel" once the idle cycle enabled it, the dialog answered with
    // headword; waits for the window's rest after the list stepped onto the new row.
    void newArticle(const QString& headword) {
        // The action is enabled by the idle cycle, not at once, and triggering a disabled action
        // does nothing. A failed ASSERT leaves only this helper, so the callers check the editor's
        // current id themselves.
        ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionNew()->isEnabled(); }); }, testsupport::kPatienceMs));
        // Has to be armed before the trigger: the modal dialog keeps trigger() from returning, and
        // the timer fires inside the dialog's own event loop.
        answerNewArticle(headword);
        editor->ActionNew()->trigger();
        // While this timer runs, the step to the newly listed row is still outstanding and the
        // editor may show the object before it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ChangeNodeTimer->isActive(); }, testsupport::kPatienceMs));
    }
    // Asks over a session other than the editor's, so a row in the editor's open transaction
    // counts as 0 and becomes 1 only when it is saved.
    QString committedCount(const QString& id) {
        return caption(QStringLiteral("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = ") + id);
    }
};

// Follows one load from the tree to the sub-editors. ShowObject has finished loading and focusing
// when it returns, so nothing here waits.
TEST_F(BrimlexEditor, LoadsTheArticleAndFocusesItsFirstSense) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const Node root = editor->RootNode();
    ASSERT_EQ(captions(root), QStringList{QStringLiteral("bok")});
    const Node article = root->GetChild(0);
    EXPECT_EQ(article, editor->ArticleNode());
    EXPECT_TRUE(article->GetExpanded());
    // The article's caption is its headword, so "bok" appears twice: as the article below the root
    // and as the headword node below the article. The senses are the third child, index 2.
    EXPECT_EQ(captions(article), (QStringList{"bok", "Hakeparentes", "Tydingar"}));
    const Node senses = article->GetChild(2);
    EXPECT_TRUE(senses->GetExpanded());
    ASSERT_TRUE(focused());
    EXPECT_EQ(focused(), senses->GetChild(0));
    EXPECT_EQ(focused()->GetID(), QStringLiteral("101"));
    EXPECT_TRUE(focused()->GetSelected());
    EXPECT_EQ(frontTab(), QStringLiteral("Tydingsbolk"));
    EXPECT_EQ(editor->SubDefinisjon()->GetTreeNode(), focused());

    // What the sub-editors were handed.
    EXPECT_EQ(editor->SubArtikkel()->GetArtikkelId(), QStringLiteral("1"));
    // The sub-editors get the article in different forms: some its node, others its id, and the
    // sorter takes the id as a number.
    EXPECT_EQ(editor->SubLemma()->GetArtikkelNode(), article);
    EXPECT_EQ(editor->SubHakeparentes()->GetArtikkelNode(), article);
    EXPECT_EQ(editor->SubSorterar()->GetArtikkelId(), 1);
    // These five get their services with the article and must share the browser's own. The
    // reference sub-editor is not among them, as it has its services from connecting on.
    for (const zyl::Ref<IZylDBServices>& services :
         {editor->SubArtikkel()->GetDBServices(), editor->SubLemma()->GetDBServices(),
          editor->SubHakeparentes()->GetDBServices(), editor->SubDefinisjon()->GetDBServices(),
          editor->SubSorterar()->GetDBServices()})
        EXPECT_EQ(services, editor->GetBrowser()->GetDBServices());
    EXPECT_EQ(editor->GetCurrentPersonId(), QStringLiteral("ASH"));
}

// Three kinds of id show nothing and differ in how: an empty one is silent, a malformed one raises
// an error that quotes it, and one without an object is only reported by a message.
TEST_F(BrimlexEditor, LoadingTableOfIds) {
    ASSERT_TRUE(open());
    struct Case {
        const char* id;
        const char* focusedId;     // "" for the sense-block group; null: no article
        BrimlexNode focusedType;
        const char* front;
        const char* error;         // part of the error, "" for none
        const char* currentId;     // the current object afterwards
    };
    // BrimlexNode::Count fills the type where no node is expected; the loop leaves such a case
    // before it looks at the type.
    const Case cases[] = {
        {"4", "411", BrimlexNode::Definisjon, "Tydingsbolk", "", "4"},   // "lese": A1
        {"7", "", BrimlexNode::Definisjonar, "Tydingsbolk", "", "7"},    // "bank" II, no senses
        {"", nullptr, BrimlexNode::Count, nullptr, "", ""},
        {"1 or 1=1", nullptr, BrimlexNode::Count, nullptr, "'1 or 1=1'", ""},
        {"999999", nullptr, BrimlexNode::Count, nullptr, "", ""},   // no more: said, nothing shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case starts from a loaded article, so an empty tree afterwards is the work of the
        // case and not a leftover.
        editor->ShowObject(QStringLiteral("1"), {});
        ASSERT_EQ(editor->RootNode()->GetChildCount(), 1);
        const testsupport::MessageRecorder said;   // an id that is no more is said
        const QString error = RaisedMessageOrEmpty([&] { editor->ShowObject(QString::fromUtf8(c.id), {}); });
        // Every text contains the empty string, so this line demands nothing of the cases without
        // an error; the next line is the one that requires their error to be empty.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_EQ(error.isEmpty(), !*c.error) << error.toStdString();
        EXPECT_EQ(editor->CurrentObjectID(), QString::fromUtf8(c.currentId));
        // With no article, the root must be empty and the headword sub-editor must have let go of
        // the article it was bound to before.
        if (!c.focusedId) {
            EXPECT_EQ(editor->RootNode()->GetChildCount(), 0);
            EXPECT_FALSE(editor->ArticleNode());
            EXPECT_FALSE(editor->SubLemma()->GetArtikkelNode());
            continue;
        }
        ASSERT_TRUE(isA(focused(), c.focusedType));
        // The sense-block group is checked by its type alone, as the table gives no id for it.
        if (*c.focusedId) {
            EXPECT_EQ(focused()->GetID(), QString::fromUtf8(c.focusedId));
        }
        EXPECT_EQ(frontTab(), QString::fromUtf8(c.front));
    }
}

// The window is opened for sense blocks, table 1001, but its tree and current object are still
// those of an article, table 1000. An id passed to ShowObject is therefore a sense block's here.
TEST_F(BrimlexEditor, DefinitionModeShowsTheArticleOfTheSenseBlockWithItFocused) {
    ASSERT_TRUE(open(QStringLiteral("V_DEFINISJONSDEL")));
    EXPECT_TRUE(editor->DefinitionMode());
    EXPECT_EQ(editor->GetTableId(), 1001);
    EXPECT_EQ(editor->GetArtikkelTableId(), 1000);
    EXPECT_EQ(editor->GetMetaordbokArtikkelTableId(), 1100);
    // Sense block 412 belongs to article 4, so 4 becomes the current object while 412 gets the
    // focus. Shown as an article, 4 would focus its first sense, 411.
    editor->ShowObject(QStringLiteral("412"), {});
    EXPECT_EQ(editor->CurrentObjectID(), QStringLiteral("4"));
    ASSERT_TRUE(isA(focused(), BrimlexNode::Definisjon));
    EXPECT_EQ(focused()->GetID(), QStringLiteral("412"));
    EXPECT_EQ(frontTab(), QStringLiteral("Tydingsbolk"));

    // A sense block that is no more is said once, and nothing is shown.
    testsupport::MessageRecorder gone;
    // Two channels are told apart: nothing may be raised, and the recorder must hold the message
    // exactly once.
    const QString error = RaisedMessageOrEmpty([&] { editor->ShowObject(QStringLiteral("999999"), {}); });
    EXPECT_EQ(error, QString());
    EXPECT_EQ(gone.texts(), QStringList{QStringLiteral("Objektet finst ikkje lenger.")});
    EXPECT_EQ(editor->CurrentObjectID(), QString());
    EXPECT_EQ(editor->RootNode()->GetChildCount(), 0);
}

// What one show sends, after another article was shown: the header's select once, for
// the article (never for the sense block a definition-mode window shows); each preview at
// most once. An object that is no more has no header read.
TEST_F(BrimlexEditor, AShowReadsTheHeaderOnceForTheArticleAndEachPreviewOnce) {
    // The article is the one expected in the end, not the id shown: sense block 412 must lead to
    // header reads for "4". An empty string stands for nothing shown.
    struct Case {
        const char* table;
        const char* before;    // shown first
        const char* shown;
        const char* article;   // the header's and the sorters' article afterwards
    };
    const Case cases[] = {
        {"V_ARTIKKEL", "1", "4", "4"},
        {"V_ARTIKKEL", "1", "999999", ""},
        {"V_DEFINISJONSDEL", "101", "412", "4"},
        {"V_DEFINISJONSDEL", "101", "999999", ""},
    };
    const QByteArray previews[] = {"xml.artikkel2xml", "xml.oppslag2xml", "xml.hakeparentes2xml",
                                   "xml.definisjonsdel2xml"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.shown);
        // A window is opened for one table, so each case needs its own. Deleting a null pointer
        // does nothing, should there be no window yet.
        delete window.data();
        ASSERT_TRUE(open(QString::fromLatin1(c.table)));
        // Done before the log is set, so the statements of this first show are not counted.
        editor->ShowObject(QString::fromLatin1(c.before), {});
        std::vector<platform::SentStatement> sent;
        // The log writes into a vector that lives for one round only, so it must be taken off
        // again before the round ends.
        editorSession()->setStatementLog([&](const platform::SentStatement& s) { sent.push_back(s); });
        const testsupport::MessageRecorder said;   // an id that is no more is said
        const QString error = RaisedMessageOrEmpty([&] { editor->ShowObject(QString::fromLatin1(c.shown), {}); });
        editorSession()->setStatementLog({});
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();

        QStringList headerReads;
        // The column dim_ramme_auto marks the header's select. Statements sent only to describe
        // the result are skipped, or one read could count twice. The first parameter is the
        // article's id; "?" stands for a missing one and makes the comparison fail.
        for (const platform::SentStatement& s : sent)
            if (s.sql.contains("t1.dim_ramme_auto") && !s.describeOnly)
                headerReads << (s.params.empty() ? QStringLiteral("?") : QString::fromUtf8(s.params[0].bytes));
        EXPECT_EQ(headerReads, *c.article ? QStringList{QString::fromLatin1(c.article)} : QStringList());
        for (const QByteArray& preview : previews) {
            // Here the statements that only describe count as well, so even one of those beside
            // the real call would go over the limit.
            const auto asked = std::count_if(sent.begin(), sent.end(),
                                             [&](const platform::SentStatement& s) { return s.sql.contains(preview); });
            EXPECT_LE(asked, 1) << preview.constData();
        }
        EXPECT_EQ(editor->SubArtikkel()->GetArtikkelId(), QString::fromLatin1(c.article));
        // The empty text converts to 0, so a sorter without an article is expected to answer 0.
        EXPECT_EQ(editor->SubSorterar()->GetArtikkelId(), QString::fromLatin1(c.article).toInt());
    }
}

// Checks the state between connecting and the first article: what is built once per window, and
// what has to wait until an article is loaded.
TEST_F(BrimlexEditor, ConnectingMakesSubEditorsTreePasteTargetsAndActions) {
    ASSERT_TRUE(open());
    EXPECT_GE(editor->minimumWidth(), 650);
    QStringList tabs;
    for (int i = 0; i < editor->DockSites->PageControlMain()->count(); ++i)
        tabs << editor->DockSites->PageControlMain()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Artikkel", "Oppslag", "Hakeparentes", "Tydingsbolk", "Tilvising", "Sorterar"}));
    EXPECT_EQ(frontTab(), QStringLiteral("Artikkel"));
    const quint8 tabsOnly = TZylLeksBrimlexSubViewer::DockTabs;
    const quint8 threePlaces =
        TZylLeksBrimlexSubViewer::DockTabs | TZylLeksBrimlexSubViewer::DockBottom | TZylLeksBrimlexSubViewer::DockRight;
    // The list follows the order of the tabs, so the last two, "Tilvising" and "Sorterar", are the
    // ones that may also go to the bottom or to the right.
    QList<quint8> places;
    for (TZylLeksBrimlexSubViewer* subViewer : editor->SubViewers())
        places << subViewer->AllowedDockPlaces();
    EXPECT_EQ(places, (QList<quint8>{tabsOnly, tabsOnly, tabsOnly, tabsOnly, threePlaces, threePlaces}));
    // Only the reference sub-editor has services before the first article.
    EXPECT_TRUE(editor->SubTilvising()->GetDBServices());
    EXPECT_FALSE(editor->SubArtikkel()->GetDBServices());
    EXPECT_EQ(editor->HiddenFieldGroups(), QSet<quint8>{0});
    EXPECT_FALSE(editor->IsReadOnly());
    EXPECT_TRUE(editor->GetTreeview()->GetMultiSelect());
    EXPECT_EQ(editor->RootNode()->GetNodeType(), BrimlexNodeType(BrimlexNode::Artiklar));

    // The order is part of the expectation, as the paste targets are reached by index and the
    // first of them is compared on its own below.
    const char* const tables[] = {"lemma_metaordboka",        "def_tyding_belegg",        "def_tyding_litt_belegg",
                                  "def_tyding_stad_belegg",   "def_tyding_kryssref",      "def_samansetting_kryssref",
                                  "hp_uttale_belegg",         "hp_skriftform_form_belegg", "hp_skriftform_belegg",
                                  "hp_eldre_kjelde_belegg",   "hp_etymologi_litt_belegg", "hp_etymologi_spraak_belegg",
                                  "hp_maalfoere_form_belegg", "hp_maalfoere_belegg"};
    // Must stop the test on a wrong count, since the loop reads fourteen entries by index.
    ASSERT_EQ(editor->PasteTargets().size(), 14);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(tables[i]);
        // The expected text is asked from the database function itself, so the editor's entry has
        // to agree with it whatever tables it lists.
        EXPECT_EQ(editor->PasteTargets().at(i),
                  caption(QStringLiteral("select referanse.tabell_stotter('%1')").arg(tables[i])));
        // The ids stand between number signs with one at each end: "#1100#" and "#1100#1200#"
        // match, as does the empty text for no tables, while "1100" and "##" do not.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(#(\\d+#)+)?$")).match(editor->PasteTargets().at(i)).hasMatch());
    }
    EXPECT_EQ(editor->PasteTargets().first(), QStringLiteral("#1100#"));

    // The navigation tool bar with its texts and enable rules.
    QStringList captionsOnBar;
    for (QAction* action : editor->ToolBarDatabaseNavigation->actions()) {
        // "Ny artikkel" is a drop-down button.
        auto* button = qobject_cast<QToolButton*>(editor->ToolBarDatabaseNavigation->widgetForAction(action));
        // An action that only carries a widget need not have the button's text, so the caption
        // comes from the button's default action when there is one.
        if (!action->isSeparator())
            captionsOnBar << (button && button->defaultAction() ? button->defaultAction()->text() : action->text());
    }
    EXPECT_EQ(captionsOnBar, (QStringList{"Ny artikkel", "Lagre", "Angre", "Slett", "Forrige", "Neste"}));
    const struct {
        QAction* action;
        const char* tip;
        const char* status;
    } hints[] = {
        {editor->ActionNew(), "Ny", "Opprett nytt objekt"},
        {editor->ActionCommit(), "Lagre", "Lagre gjeldene objekt"},
        {editor->ActionRollback(), "Angre", "Angre alle endringer på gjeldene objekt"},
        {editor->ActionPrevious(), "Forrige", "Vis forrige fra søkeresultat"},
        {editor->ActionNext(), "Neste", "Vis neste fra søkeresultat"},
    };
    for (const auto& h : hints) {
        EXPECT_EQ(h.action->toolTip(), QString::fromUtf8(h.tip));
        EXPECT_EQ(h.action->statusTip(), QString::fromUtf8(h.status));
    }
    // Waiting for "Ny artikkel" makes sure that the idle cycle has set the enable rules before the
    // others are read. Nothing is pending yet, so saving and undoing must be off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionNew()->isEnabled(); }); }, testsupport::kPatienceMs));
    EXPECT_FALSE(editor->ActionCommit()->isEnabled());
    EXPECT_FALSE(editor->ActionRollback()->isEnabled());
    EXPECT_TRUE(editor->ActionPrevious()->isEnabled());
    EXPECT_TRUE(editor->ActionNext()->isEnabled());
}

TEST_F(BrimlexEditor, ServicesAnswerFromTheArticleAndTheMetadata) {
    ASSERT_TRUE(open());
    // Before the first article the answer is an empty text, not an error.
    EXPECT_EQ(editor->GetArtikkeltype(), QString());
    editor->ShowObject(QStringLiteral("1"), {});
    EXPECT_EQ(editor->GetArtikkeltype(), QStringLiteral("NORMALARTIKKEL"));
    EXPECT_EQ(editor->GetStatus(), QStringLiteral("Under arbeid"));
    EXPECT_EQ(editor->GetArtikkelDataSet(), editor->OracleDataSet);
    EXPECT_EQ(editor->GetSmallImages(), ZYLFdmMain->TheMetaController->GetSmallImages());

    TZylMetaData_Table* articles = editor->GetMetaData()->FindTableByID(1000);
    ASSERT_TRUE(articles);
    // Guards the next two checks: if the article table's own image were 7, it could not be told
    // from the image that a table without an icon gets.
    EXPECT_NE(articles->ImageIndex(), 7);
    EXPECT_EQ(editor->GetTableImageIndex(1000), articles->ImageIndex());
    EXPECT_EQ(editor->GetTableImageIndex(1100), 7);   // a table without icon
    // An invalid id and an unknown one both give -1; only a table that the metadata knows falls
    // back to 7.
    EXPECT_EQ(editor->GetTableImageIndex(-1), -1);
    EXPECT_EQ(editor->GetTableImageIndex(424242), -1);

    // A table that the metadata does not know raises an error, unlike the known table without a
    // viewer below, which only leads to a message.
    EXPECT_FALSE(RaisedMessageOrEmpty([&] {
                     editor->ShowReferencedObjectByTable(QStringLiteral("V_FINST_IKKJE"), QStringLiteral("ZYL_LEKS_BRIMLEX"),
                                                         QStringLiteral("1"), {});
                 }).isEmpty());
    {
        // The meta-dictionary has no viewer yet.
        testsupport::MessageRecorder messages;
        // The view has the same name as the dictionary's own article view, so the schema alone
        // decides that this is table 1100 and not 1000.
        editor->ShowReferencedObjectByTable(QStringLiteral("V_ARTIKKEL"), QStringLiteral("ZYL_LEKS_METAORDBOK"),
                                            QStringLiteral("4"), {});
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Unknown viewer")});
    }
    // The reference sub-editor keeps the table and key and comes to the front even though no
    // viewer could be made for them.
    EXPECT_EQ(editor->SubTilvising()->ShownTable(), editor->GetMetaData()->FindTableByID(1100));
    EXPECT_EQ(editor->SubTilvising()->ShownObjectKey(), QStringLiteral("4"));
    EXPECT_EQ(frontTab(), QStringLiteral("Tilvising"));

    // A dataset of a sub-editor docked at the bottom posts with the editor's edits.
    editor->DockSubViewer(editor->SubTilvising(), 1);
    ASSERT_EQ(editor->SubTilvising()->parentWidget(), editor->DockSites->PanelDockSiteBottom());
    // Owned by the sub-editor, which now sits in the bottom panel, so PostPendingEdits has to look
    // there too and not only among the tabs.
    auto* dataSet = new platform::DataSet(editor->SubTilvising());
    dataSet->setSql(QStringLiteral("select t.* from v_artikkel t where t.artikkel_id = 2"));
    LaasArtikkelVedEndring(dataSet);   // as every dataset over v_artikkel locks
    editor->GetBrowser()->GetDBServices()->AssignConnectionTo(dataSet);
    dataSet->open();
    dataSet->edit();
    dataSet->fieldByName(QStringLiteral("SORTFORM"))->setAsString(QStringLiteral("bokhandel2"));
    editor->PostPendingEdits();
    EXPECT_EQ(dataSet->state(), platform::dsBrowse);
    // Posted but not saved, so the new value is read in the editor's own session. The rollback
    // after it restores the row.
    EXPECT_EQ(editorSession()->execute(QStringLiteral("select sortform from zyl_leks_brimlex.artikkel where artikkel_id = 2"))
                  .text(0, 0),
              QStringLiteral("bokhandel2"));
    editor->Rollback();
}

TEST_F(BrimlexEditor, ThePreviewStartsHiddenWithTheStandardSheetAndAFailingSheetIsReported) {
    // Set up before the window opens, so a message about the standard sheet during opening would
    // be caught as well.
    testsupport::MessageRecorder recorder;
    ASSERT_TRUE(open());
    EXPECT_TRUE(editor->HTMLViewerArtikkel->isHidden());
    EXPECT_FALSE(editor->PanelClientPCParent->isHidden());
    ASSERT_TRUE(editor->GetXSLT());
    EXPECT_EQ(editor->GetXSLT()->GetStylesheetURL(), QStringLiteral("qrc:/dictionary/xsl/standard.xsl"));
    EXPECT_TRUE(editor->GetStylesheetXML().contains(QStringLiteral("xsl:stylesheet")));
    EXPECT_EQ(recorder.texts(), QStringList());

    // One statement for both directions: the first use puts in an address that is refused, the
    // second puts the program's own sheet back.
    const QString broken = QStringLiteral("update zyl_leks_brimlex.stylesheet set href = '%1' where namn = 'Standard'");
    second->execute(broken.arg(QStringLiteral("http://127.0.0.1:9/borte.xsl")));
    // The change comes from another session, so it has to be committed before the editor can read
    // it.
    second->commit();
    editor->SetDefaultStylesheet();
    // The row is restored directly after the editor has read it and before anything is checked, so
    // a failing check does not leave the demo data changed.
    second->execute(broken.arg(QStringLiteral("qrc:/dictionary/xsl/standard.xsl")));
    second->commit();
    // A sheet from elsewhere than the program or the registered server is never fetched:
    // the preview shows the article's XML.
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Kan ikkje sette stilark: Stilarket [http://127.0.0.1:9/borte.xsl] "
                                                           "er ikkje frå programmet eller stilarktenaren")});
    // A refused sheet leaves none behind, not the previous one, and without a sheet Transform
    // hands the XML back as it came.
    EXPECT_EQ(editor->GetXSLT()->GetStylesheetURL(), QString());
    EXPECT_EQ(editor->GetXSLT()->Transform(QStringLiteral("<artikkel id=\"1\"/>"), false), QStringLiteral("<artikkel id=\"1\"/>"));
}

// The ids alternate between read-only and editable, so the flag must be both set and cleared on
// the way: 3 locks, 1 unlocks, 4 locks again, and showing nothing unlocks.
TEST_F(BrimlexEditor, EditabilityComesFromTheDatabase) {
    ASSERT_TRUE(open());
    const struct {
        const char* id;
        bool readOnly;
    } cases[] = {{"3", true}, {"1", false}, {"4", true}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        editor->ShowObject(QString::fromUtf8(c.id), {});
        EXPECT_EQ(editor->IsReadOnly(), c.readOnly);
        // The one answer must reach the header's data set as well as all the sub-editors; a single
        // one left behind would still accept edits.
        EXPECT_EQ(editor->OracleDataSet->readOnly(), c.readOnly);
        for (TZylLeksBrimlexSubViewer* subViewer : editor->SubViewers())
            EXPECT_EQ(subViewer->GetReadOnly(), c.readOnly) << subViewer->GetCaption().toStdString();
    }
}

// Follows an article from its creation to the saved row, reading from two sides: the editor's
// session sees it at once, the other session only after saving.
TEST_F(BrimlexEditor, CreatesInTheOpenTransactionAndSavesOnLagre) {
    ASSERT_TRUE(open());
    testsupport::MessageRecorder recorder;
    const QString word = QStringLiteral("lesar") + suffix();
    const QString id = editor->CreateArticle(QStringLiteral("NORMALARTIKKEL"), word, 0, 8);
    ASSERT_FALSE(id.isEmpty()) << recorder.texts().join('|').toStdString();
    // The other session finds no such article, so CreateArticle has not committed anything.
    EXPECT_EQ(caption(QStringLiteral("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = ") + id),
              QStringLiteral("0"));

    // A creation the database refuses leaves the first one standing and says why.
    EXPECT_EQ(editor->CreateArticle(QStringLiteral("UKJEND"), word + QStringLiteral("x"), 0, 0), QString());
    ASSERT_EQ(recorder.texts().size(), 1);
    EXPECT_TRUE(recorder.texts().first().contains(QStringLiteral("Ukjend artikkeltype"))) << recorder.texts().first().toStdString();
    // In PostgreSQL a failed statement blocks its transaction until something is rolled back. That
    // this query runs at all and answers 1 shows that only the refused creation was undone.
    EXPECT_EQ(editorSession()
                  ->execute(QStringLiteral("select count(*) from zyl_leks_brimlex.v_artikkel where artikkel_id = ") + id)
                  .text(0, 0),
              QStringLiteral("1"));

    editor->ShowObject(id, {});
    ASSERT_EQ(editor->RootNode()->GetChildCount(), 1);
    EXPECT_EQ(editor->ArticleNode()->GetCaption(), word);
    EXPECT_EQ(captions(editor->ArticleNode()), (QStringList{word, "Hakeparentes", "Tydingar"}));
    EXPECT_FALSE(editor->IsReadOnly());
    // The unsaved article counts as a pending change, which switches saving and undoing on and "Ny
    // artikkel" off until it is saved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionCommit()->isEnabled(); }); }, testsupport::kPatienceMs));
    EXPECT_TRUE(editor->ActionRollback()->isEnabled());
    EXPECT_FALSE(editor->ActionNew()->isEnabled());

    editor->ActionCommit()->trigger();
    // Read by the other session, so the row is really committed. The text is the status "Ny", a
    // space and the editor's person id "ASH", the one that GetCurrentPersonId answers elsewhere.
    EXPECT_EQ(caption(QStringLiteral("select s.status || ' ' || r.person_id from zyl_leks_brimlex.v_artikkel a "
                                     "join zyl_leks_brimlex.status_historie s on s.status_id = a.status_id "
                                     "join zyl_leks_brimlex.artikkel_redaktor r on r.redaktor_id = a.redaktor_id "
                                     "where a.artikkel_id = ")
                      + id),
              QStringLiteral("Ny ASH"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionNew()->isEnabled(); }); }, testsupport::kPatienceMs));
    EXPECT_FALSE(editor->ActionCommit()->isEnabled());
    // Still the one message of the refused creation: saving has neither asked nor reported
    // anything.
    EXPECT_EQ(recorder.texts().size(), 1);
}

// Goes through the list as a user would: a new article that is saved, a cancelled dialog, a new
// one undone, and a new one left with "Neste". Each part starts from the state that the one before
// it left.
TEST_F(BrimlexEditor, NyArtikkelAddsTheRowAfterTheCurrentOneAndAsksNothingUntilSaved) {
    ASSERT_TRUE(open());
    testsupport::MessageRecorder recorder;
    search(QStringLiteral("ORD"), QStringLiteral("bok%"));
    ASSERT_EQ(listedIds(), (QStringList{"1", "2", "3"}));
    focusRow(0);
    ASSERT_EQ(editor->CurrentObjectID(), QStringLiteral("1"));

    const QString word = QStringLiteral("lesar") + suffix();
    newArticle(word);
    const QString id = editor->CurrentObjectID();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(recorder.texts(), QStringList());
    // The new row goes in after the focused one and not at the end: with row 0 focused, "1", "2",
    // "3" become "1", the new id, "2", "3", and the focus moves to row 1.
    EXPECT_EQ(listedIds(), (QStringList{"1", id, "2", "3"}));
    EXPECT_EQ(window->Grid()->focusedRow(), 1);
    EXPECT_EQ(captions(editor->RootNode()), QStringList{word});
    EXPECT_EQ(captions(editor->ArticleNode()), (QStringList{word, "Hakeparentes", "Tydingar"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionCommit()->isEnabled(); }); }, testsupport::kPatienceMs));
    EXPECT_TRUE(editor->ActionRollback()->isEnabled());
    EXPECT_FALSE(editor->ActionNew()->isEnabled());
    // The article is already listed and shown although no other session can see it yet.
    EXPECT_EQ(committedCount(id), QStringLiteral("0"));
    editor->ActionCommit()->trigger();
    EXPECT_EQ(committedCount(id), QStringLiteral("1"));

    // Cancelling the dialog leaves nothing shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionNew()->isEnabled(); }); }, testsupport::kPatienceMs));
    // The click is prepared first, because the modal dialog keeps trigger() from returning until
    // it is closed.
    testsupport::clickInNextModal(QStringLiteral("Avbryt"));
    editor->ActionNew()->trigger();
    // The article shown before is let go of when the dialog opens and does not come back on
    // cancelling.
    EXPECT_EQ(editor->CurrentObjectID(), QString());
    EXPECT_EQ(editor->RootNode()->GetChildCount(), 0);

    // "Angre" of a second new article takes it out of the editor and the list.
    focusRow(0);
    newArticle(QStringLiteral("angra") + suffix());
    const QString undone = editor->CurrentObjectID();
    // The id is appended to a where clause further down, so an empty one has to stop the test
    // here.
    ASSERT_FALSE(undone.isEmpty());
    ASSERT_NE(undone, id);
    ASSERT_TRUE(listedIds().contains(undone));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionRollback()->isEnabled(); }); }, testsupport::kPatienceMs));
    editor->ActionRollback()->trigger();
    EXPECT_FALSE(listedIds().contains(undone));
    // Asked in the editor's own session, since the other one would answer 0 for an unsaved article
    // too. Only here does 0 prove that the row was rolled back.
    EXPECT_EQ(editorSession()
                  ->execute(QStringLiteral("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = ") + undone)
                  .text(0, 0),
              QStringLiteral("0"));
    // The list may still be stepping to another row after the undo. Which article is shown in the
    // end is left open, as long as it is not the undone one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ChangeNodeTimer->isActive(); }, testsupport::kPatienceMs));
    EXPECT_NE(editor->CurrentObjectID(), undone);

    // "Neste" with a new article pending asks: "Avbryt" keeps it, "Forkast" goes on.
    focusRow(0);
    newArticle(QStringLiteral("neste") + suffix());
    const QString pending = editor->CurrentObjectID();
    // Kept as the starting point for both steps with "Neste", as the focus in the list may not
    // stay on this row.
    const int row = window->Grid()->focusedRow();
    // The answer has to be waiting before the question is put.
    recorder.answerNext(QStringLiteral("Avbryt"));
    editor->ActionNext()->trigger();
    // A resting timer alone is not enough, as it also rests before the step has begun; the
    // recorded question shows that the step was tried.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ChangeNodeTimer->isActive() && !recorder.texts().isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Objektet er endret. Vil du lagre endringer?")});
    EXPECT_EQ(editor->CurrentObjectID(), pending);
    // The count is 1 in the editor's own session, so the pending article is still there, unsaved,
    // after "Avbryt".
    EXPECT_EQ(editorSession()
                  ->execute(QStringLiteral("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = ") + pending)
                  .text(0, 0),
              QStringLiteral("1"));
    // Puts the list back on the pending article, since a refused step can leave it a row further
    // on. From here "Neste" leads to row + 1, which the wait below expects.
    window->Grid()->setFocusedRow(row);
    recorder.answerNext(QStringLiteral("Forkast"));
    editor->ActionNext()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->CurrentObjectID() == listedIds().value(row + 1); }, testsupport::kPatienceMs));
    // "Forkast" must roll the article back before going on, so now even the editor's own session
    // finds nothing.
    EXPECT_EQ(editorSession()
                  ->execute(QStringLiteral("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = ") + pending)
                  .text(0, 0),
              QStringLiteral("0"));
}

// Shows the two outcomes of a rollback followed by a reload: an article that still exists is
// loaded again, and one that the rollback itself removed leaves the editor empty.
TEST_F(BrimlexEditor, AngreReloadsTheSameArticleAndEmptiesForOneItTookAway) {
    ASSERT_TRUE(open());
    testsupport::MessageRecorder recorder;
    editor->ShowObject(QStringLiteral("1"), {});
    // Changes the row through the browser's services, in the editor's transaction and without a
    // data set in edit mode. The pending change alone must be enough to enable "Angre".
    editor->GetBrowser()->GetDBServices()->ExecSQL(
        QStringLiteral("update v_artikkel set sortform = 'endra' where artikkel_id = 1"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionRollback()->isEnabled(); }); }, testsupport::kPatienceMs));
    editor->ActionRollback()->trigger();
    EXPECT_EQ(editor->CurrentObjectID(), QStringLiteral("1"));
    EXPECT_EQ(editor->ArticleNode()->GetCaption(), QStringLiteral("bok"));
    // The editor's own session reads the old value again, so the change is gone and not merely
    // hidden by the reload.
    EXPECT_EQ(editorSession()->execute(QStringLiteral("select sortform from zyl_leks_brimlex.artikkel where artikkel_id = 1"))
                  .text(0, 0),
              QStringLiteral("bok"));

    // A new article: the rollback takes it away, and nothing is left to show.
    editor->ShowObject(QString(), {});
    // Created by call, without the dialog and the list, so only the editor's own handling of the
    // lost article is tested.
    const QString id = editor->CreateArticle(QStringLiteral("NORMALARTIKKEL"), QStringLiteral("angra") + suffix(), 0, 0);
    ASSERT_FALSE(id.isEmpty());
    editor->ShowObject(id, {});
    // Rolls back and then looks for the same id, which that rollback has just removed.
    editor->ReloadObject();
    EXPECT_EQ(editor->CurrentObjectID(), QString());
    EXPECT_EQ(editor->RootNode()->GetChildCount(), 0);
    EXPECT_EQ(editorSession()
                  ->execute(QStringLiteral("select count(*) from zyl_leks_brimlex.artikkel where artikkel_id = ") + id)
                  .text(0, 0),
              QStringLiteral("0"));
    // No message for an article that the user's own undo took away, unlike ShowObject with an id
    // that is no more.
    EXPECT_EQ(recorder.texts(), QStringList());
}

TEST_F(BrimlexEditor, NesteWithPendingChangesAsksToSave) {
    ASSERT_TRUE(open());
    search(QStringLiteral("ORD"), QStringLiteral("bok%"));
    ASSERT_EQ(window->Grid()->rowCount(), 3);
    focusRow(0);
    ASSERT_EQ(editor->CurrentObjectID(), QStringLiteral("1"));
    // The change goes into the editor's transaction without being saved, which is what the
    // question about saving depends on.
    editor->GetBrowser()->GetDBServices()->ExecSQL(
        QStringLiteral("update v_artikkel set sortform = 'endra' where artikkel_id = 1"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionNext()->isEnabled(); }); }, testsupport::kPatienceMs));

    testsupport::MessageRecorder recorder;
    recorder.answerNext(QStringLiteral("Avbryt"));
    editor->ActionNext()->trigger();
    // Waits for both the question and the rest of the list, so a second question or a late step to
    // another article would not be missed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ChangeNodeTimer->isActive() && recorder.messages().size() == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Objektet er endret. Vil du lagre endringer?")});
    EXPECT_EQ(editor->CurrentObjectID(), QStringLiteral("1"));
    // "Avbryt" neither saves nor discards: the editor's session still reads the changed value.
    EXPECT_EQ(editorSession()->execute(QStringLiteral("select sortform from zyl_leks_brimlex.artikkel where artikkel_id = 1"))
                  .text(0, 0),
              QStringLiteral("endra"));

    recorder.answerNext(QStringLiteral("Forkast"));
    editor->ActionNext()->trigger();
    // Index 2 and not 1: the refused step has already moved the list to the second row while the
    // editor stayed on article 1, so this step goes from there to the third, article "3".
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->CurrentObjectID() == listedIds().value(2); }, testsupport::kPatienceMs));
    EXPECT_EQ(recorder.messages().size(), 2);
    // The old value shows that "Forkast" rolled back before the next article was loaded.
    EXPECT_EQ(editorSession()->execute(QStringLiteral("select sortform from zyl_leks_brimlex.artikkel where artikkel_id = 1"))
                  .text(0, 0),
              QStringLiteral("bok"));
}

// Tells by the tab in front where a focused node was sent.
class BrimlexEditorRouting : public EditorTest {
protected:
    // Brings the sorter to the front, focuses node and answers the tab then in front.
    QString routed(const Node& node) {
        // None of the nodes tried is routed to the sorter, so with it in front at first, the tab
        // found afterwards must have been brought up by the focus change.
        editor->SubSorterar()->SetFocus();
        editor->GetTreeview()->SetFocusedNode(node);
        return frontTab();
    }
};

// Takes each kind of node from the tree to its sub-editor and checks two things apart: which tab
// comes to the front, and which node that sub-editor then holds.
TEST_F(BrimlexEditorRouting, EachNodeGoesToTheSubEditorThatEditsIt) {
    ASSERT_TRUE(open());
    // Neither the meta-dictionary nor the slips have a viewer yet.
    testsupport::MessageRecorder messages;
    // A reference planted below the first sense of "bok", in the editor's transaction.
    editorSession()->execute(QStringLiteral(
        "insert into zyl_leks_brimlex.v_def_tyding_belegg (tyding_id, ref_id, ref_tabell_id, ref_objekt) "
        "values (1001, 9001, 1200, '1873')"));
    // Loaded after the insert, in the same session, so the tree contains the planted reference
    // although it is not committed.
    editor->ShowObject(QStringLiteral("1"), {});
    const Node article = editor->ArticleNode();
    const Node lemma = findBelow(article, BrimlexNode::Lemma);
    const Node bracket = findBelow(article, BrimlexNode::Hakeparentes);
    const Node firstSense = findBelow(article, BrimlexNode::Definisjon);
    const Node crossReference = findBelow(firstSense, BrimlexNode::TydingstekstTilvising);
    const Node metaLink = findBelow(lemma, BrimlexNode::Metaordboksartikkel);
    const Node inflection = findBelow(lemma, BrimlexNode::GrammatikkBoying);
    const Node reference = findBelow(firstSense, BrimlexNode::Belegg);
    // The table below hands these nodes on and follows some of them, so a missing one has to stop
    // the test here.
    ASSERT_TRUE(lemma && bracket && firstSense && crossReference && metaLink && inflection && reference);
    // The children of a node are loaded only on demand; without this call the count could be 0 for
    // a bracket part that has some.
    bracket->LoadChildrenIfNeeded();
    ASSERT_GT(bracket->GetChildCount(), 0);
    const Node belowBracket = bracket->GetChild(0);

    // The bound sub-editor is null where only the tab is checked. An empty last entry means that
    // the focused node itself is bound; otherwise the entry names the node above it that is bound
    // instead.
    const struct {
        const char* name;
        Node node;
        const char* front;
        TZylLeksBrimlexSubViewer* bound;   // the sub-editor that gets the node, if any
        Node boundNode;                     // what it binds, when not the node itself
    } cases[] = {
        {"article", article, "Artikkel", nullptr, {}},
        {"headword", lemma, "Oppslag", editor->SubLemma(), {}},
        {"inflection", inflection, "Oppslag", editor->SubLemma(), {}},
        {"bracket part", bracket, "Hakeparentes", editor->SubHakeparentes(), {}},
        // The bracket-part sub-editor binds the bracket part above any node below it.
        {"below the bracket part", belowBracket, "Hakeparentes", editor->SubHakeparentes(), bracket},
        // The sense-block sub-editor binds the block above any node below it.
        {"cross reference of a definition", crossReference, "Tydingsbolk", editor->SubDefinisjon(), firstSense},
        {"meta-dictionary link", metaLink, "Tilvising", nullptr, {}},
        {"reference below a sense", reference, "Tilvising", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(routed(c.node), QString::fromUtf8(c.front));
        if (c.bound) {
            EXPECT_EQ(c.bound->GetTreeNode(), c.boundNode ? c.boundNode : c.node);
        }
    }
    // The root has no row of its own to focus: the handler is told directly.
    editor->SubSorterar()->SetFocus();
    editor->TreeviewEventHandler()->OnChangeNode(
        editor->GetTreeview(), nullptr,
        zyl::Ref<IZylTreeview_ChangeNodeEventArgs>(new TZylTreeview_ChangeNodeEventArgs({}, editor->RootNode())));
    // The sorter was put in front just before, so finding it there still means that the root is
    // routed nowhere.
    EXPECT_EQ(frontTab(), QStringLiteral("Sorterar"));

    // Called for its effect only. The key and table come from the node: the link leads to article
    // "1" of table 1100, the planted reference to "1873" of table 1200, just as it was inserted.
    routed(metaLink);
    EXPECT_EQ(editor->SubTilvising()->ShownTableId(), 1100);
    EXPECT_EQ(editor->SubTilvising()->ShownObjectKey(), QStringLiteral("1"));
    routed(reference);
    EXPECT_EQ(editor->SubTilvising()->ShownTableId(), 1200);
    EXPECT_EQ(editor->SubTilvising()->ShownObjectKey(), QStringLiteral("1873"));
    QStringList said = messages.texts();
    // The two nodes without a viewer are focused more than once and the message comes again, so
    // the texts are compared without repeats.
    said.removeDuplicates();
    EXPECT_EQ(said, QStringList{QStringLiteral("Unknown viewer")});
    // Removes the planted reference before another article is loaded into the same window.
    editor->Rollback();

    // A sub-entry brings the header to the front and rebinds nothing.
    editor->ShowObject(QStringLiteral("4"), {});
    const Node subEntry = findBelow(editor->ArticleNode(), BrimlexNode::UnderArtikkel);
    ASSERT_TRUE(subEntry);
    // Read after article 4 is shown, so they are its own bindings, which focusing the sub-entry
    // must leave as they are.
    const Node lemmaBound = editor->SubLemma()->GetTreeNode();
    const Node senseBound = editor->SubDefinisjon()->GetTreeNode();
    EXPECT_EQ(routed(subEntry), QStringLiteral("Artikkel"));
    EXPECT_EQ(editor->SubLemma()->GetTreeNode(), lemmaBound);
    EXPECT_EQ(editor->SubDefinisjon()->GetTreeNode(), senseBound);

    // "Tilvising" docks in three places; "Vis &nede" puts it into the bottom panel.
    QStringList offered;
    for (QAction* action : editor->SubTilvising()->PopupMenu()->actions())
        if (action->isVisible())
            offered << action->text();
    // The three docked places; the floating action is in the menu too, but hidden.
    EXPECT_EQ(offered.size(), 3);
    editor->SubTilvising()->ActionDockBottom()->trigger();
    EXPECT_EQ(editor->SubTilvising()->parentWidget(), editor->DockSites->PanelDockSiteBottom());
}

// Symbols are given when a node is added to the tree, so the first half lets the load do it and
// the second half calls the handler with nodes that no load would produce.
TEST_F(BrimlexEditorRouting, NewNodesGetTheSymbolsOfTheirTables) {
    ASSERT_TRUE(open());
    editorSession()->execute(QStringLiteral(
        "insert into zyl_leks_brimlex.v_def_tyding_belegg (tyding_id, ref_id, ref_tabell_id, ref_objekt) values "
        "(1001, 9001, 1200, '1873'), (1001, 9002, 1200, '1874')"));
    editor->ShowObject(QStringLiteral("1"), {});
    const zyl::Ref<IZylGraphicSymbolProvider> provider = editor->GetMetaData()->GetGraphicSymbolProvider();
    // The symbol is looked up by the object type of table 1200, the table that both planted
    // references name in ref_tabell_id.
    const zyl::Ref<IZYLGraphicSymbol> slipSymbol =
        provider->FindSymbol(editor->GetMetaData()->FindTableByID(1200)->GetObjectTypeKey(), false);
    const zyl::Ref<IZYLGraphicSymbol> generated =
        provider->FindSymbol(QStringLiteral("Brimlex#HeimfestingAutogenerert"), false);
    ASSERT_TRUE(slipSymbol && generated);
    const Node firstSense = findBelow(editor->ArticleNode(), BrimlexNode::Definisjon);
    const Node group = findBelow(firstSense, BrimlexNode::TydingstekstBelegg);
    ASSERT_TRUE(group);
    // The references lie in a group that fills itself on demand; both must be there before they
    // are read by index.
    group->LoadChildrenIfNeeded();
    ASSERT_EQ(group->GetChildCount(), 2);
    EXPECT_EQ(group->GetChild(0)->GetGraphicSymbol(), slipSymbol);
    const Node place = findBelow(firstSense, BrimlexNode::TydingstekstKjeldeHeimfesting);
    ASSERT_TRUE(place);
    // This place attestation was generated, and the symbol for that comes from a fixed key and not
    // from a table.
    EXPECT_EQ(place->GetGraphicSymbol(), generated);
    editor->Rollback();

    // Told directly: a negative or unknown table keeps the default, as does a place
    // attestation that was typed in.
    const zyl::Ref<TLeksBrimlexTreeviewEventHandler>& handler = editor->TreeviewEventHandler();
    // Three values without a table behind them: a negative number, an id that is not in the
    // metadata, and a text that is no number.
    for (const QVariant& table : {QVariant(-1), QVariant(424242), QVariant(QStringLiteral("x"))}) {
        const Node node = editor->RootNode()->AddChild(BrimlexNodeType(BrimlexNode::Belegg));
        node->GetProperties()->SetValue(QStringLiteral("REF_TABELL_ID"), table);
        handler->OnNodeAdded(editor->GetTreeview(), nullptr,
                             zyl::Ref<IZylTreeview_NodeAddedEventArgs>(new TZylTreeview_NodeAddedEventArgs(node)));
        // Keeping the default means that the node has no symbol of its own set.
        EXPECT_FALSE(node->GetGraphicSymbol()) << table.toString().toStdString();
        // Takes the made-up node out again, so the next value is tried on the same tree.
        node->Delete();
    }
}

// The tree can still hold the handler when the editor is gone, so its events must then end without
// effect. There is nothing to compare after the calls; the test passes if they return.
TEST_F(BrimlexEditorRouting, TheHandlerOutlivingItsEditorReachesNothing) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    // These two references keep the handler and the node alive after the window is deleted, so
    // both can still be used below.
    const zyl::Ref<TLeksBrimlexTreeviewEventHandler> handler = editor->TreeviewEventHandler();
    const Node article = editor->ArticleNode();
    delete window.data();
    // The handler does not own its editor and must notice that it is gone; the two calls after
    // this rely on that.
    EXPECT_FALSE(handler->Editor());
    handler->OnChangeNode({}, nullptr,
                          zyl::Ref<IZylTreeview_ChangeNodeEventArgs>(new TZylTreeview_ChangeNodeEventArgs({}, article)));
    handler->OnNodeAdded({}, nullptr,
                         zyl::Ref<IZylTreeview_NodeAddedEventArgs>(new TZylTreeview_NodeAddedEventArgs(article)));
}

TEST_F(BrimlexEditor, TheBroaderDemoOpensWithItsSensesAndCrossReferences) {
    // Read as 25 articles, 3 editors, 5 statuses and none with the status "Sletta". The joins drop
    // an article without an editor or a status, so the 25 also proves that each one has both.
    EXPECT_EQ(caption(QStringLiteral(
                  "select count(*) || '|' || count(distinct r.person_id) || '|' || count(distinct s.status) || '|' "
                  "|| count(*) filter (where s.status = 'Sletta') from zyl_leks_brimlex.artikkel a "
                  "join zyl_leks_brimlex.artikkel_redaktor r on r.redaktor_id = a.redaktor_id "
                  "join zyl_leks_brimlex.status_historie s on s.status_id = a.status_id "
                  "where a.artikkel_id between 101 and 125")),
              QStringLiteral("25|3|5|0"));
    ASSERT_TRUE(open());
    const struct {
        const char* word;
        int senses;
        int references;   // cross references of the first sense
    } cases[] = {{"hus", 2, 1}, {"sjø", 2, 0}, {"lesebok", 1, 2}, {"fjord", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // The id is looked up by headword, within the range of these articles, so the same word
        // elsewhere in the dictionary cannot be picked.
        editor->ShowObject(caption(QStringLiteral("select artikkel_id from zyl_leks_brimlex.v_artikkel "
                                                  "where ord = '%1' and artikkel_id between 101 and 125")
                                       .arg(QString::fromUtf8(c.word))),
                           {});
        EXPECT_EQ(editor->ArticleNode()->GetCaption(), QString::fromUtf8(c.word));
        const Node senses = findBelow(editor->ArticleNode(), BrimlexNode::Definisjonar);
        ASSERT_TRUE(senses);
        EXPECT_EQ(senses->GetChildCount(), c.senses);
        QList<Node> below;
        // Walks the whole subtree. It is a std::function because it has to call itself, and it
        // loads the children of each node before counting them, or cross references in unopened
        // branches would be missed.
        const std::function<void(const Node&)> collect = [&](const Node& node) {
            node->LoadChildrenIfNeeded();
            for (int i = 0; i < node->GetChildCount(); ++i) {
                if (isA(node->GetChild(i), BrimlexNode::TydingstekstTilvising))
                    below << node->GetChild(i);
                // Goes on below a match too, so nested cross references are counted as well.
                collect(node->GetChild(i));
            }
        };
        // Starts at the first sense only: "hus" has two senses, but its one cross reference is
        // expected in the first.
        collect(senses->GetChild(0));
        EXPECT_EQ(below.size(), c.references);
    }
}

// Asks the program's viewer factory, as the rest of the program does, and not the editor's class
// directly.
TEST_F(BrimlexEditor, ThePackageOffersTheEditorForArticlesAndSenseBlocks) {
    const QString names = ZylLoadablePackageList()->Item(0)->GetPackage()->GetViewerNames();
    EXPECT_EQ(names, QStringLiteral("TZYLLeksBrimlexViewer"));
    QObject owner;
    for (int tableId : {1000, 1001}) {
        // An empty name asks for the table's default viewer. The other is the registered name in
        // lower case, which must be found all the same.
        for (const QString& name : {QString(), QStringLiteral("tzylleksbrimlexviewer")}) {
            SCOPED_TRACE(tableId);
            const zyl::Ref<IZYLObjectViewer> viewer =
                ZYLFdmMain->GetViewerFactory()->CreateViewer(&owner, ZYLFdmMain->GetMetaController(), tableId, name);
            ASSERT_TRUE(viewer);
            // A viewer alone is not enough, as the factory could have made one of another kind;
            // the cast gives null for anything but this editor.
            EXPECT_TRUE(dynamic_cast<TZYLLeksBrimlexViewer*>(viewer->GetControl()));
        }
    }
}

} // namespace
