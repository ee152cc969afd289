// The reference sub-viewer in the editor of the search window: one viewer per table on
// the editor's own session (another collection's viewer on a session of its own), the
// frame as their browser, and the editor's unsaved work untouched by what it shows.
#include "viewers/dictionary/tests/BrimlexEditorTestSupport.h"

#include "foundation/ZYL_DOABasis.h"
#include "platform/TreeList.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubTilvising.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexMangeNyeArtiklarDialog.h"
#include "viewers/metadictionary/Fra_MetaArticle.h"
#include "viewers/slips/Fra_LeksSetel.h"
#include "viewers/slips/Fra_LeksSetelBasis.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>

namespace {

using namespace brimlextest;

// The viewer of the meta-dictionary's articles in these tests.
class MetaViewer final : public QWidget, public zyl::OwnedInterfacedObject, public IZYLObjectViewer {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewer>(this, iid, out) || zyl::OwnedInterfacedObject::queryInterface(iid, out);
    }
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>&) override { shown = objectId; }
    void ClearObject(bool) override { shown.clear(); }
    void CloseQuery(TCloseAction&) override {}
    QWidget* GetControl() override { return this; }
    zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() override { return browser; }
    void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& b) override { browser = b; }
    bool BrowseNext() override { return browser->Next(false); }
    bool BrowsePrevious() override { return browser->Previous(false); }

    QString shown;
    zyl::Ref<IZYLObjectViewerBrowser> browser;
};

class BrimlexTilvising : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Table 1100 lives in another schema than the editor's; its viewer is this test's.
        const TCreateViewerEvent registered = ZYLFdmMain->GUIController->OnCreateViewer;
        ZYLFdmMain->GUIController->OnCreateViewer = [this, registered](TZylMetaData_Table* table, TObjectViewerState state,
                                                                      zyl::Ref<IZYLObjectViewer>& viewer) {
            if (table->TableID() != 1100)
                return registered(table, state, viewer);
            metaViewers << new MetaViewer;
            viewer = zyl::Ref<IZYLObjectViewer>(metaViewers.last().data());
        };
        ASSERT_TRUE(open());
        editor->ShowObject(QStringLiteral("1"), {});
    }

    TZylMultiObjectViewer* multi() { return editor->SubTilvising()->ZylMultiObjectViewer; }
    QWidget* activeViewerControl() {
        TZylStackedPanel* panel = multi()->ActivePanel();
        return panel ? panel->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }
    static int pidOf(const zyl::Ref<IZylDBServices>& services) {
        return services->SelectInteger(QStringLiteral("select pg_backend_pid()"), -1);
    }

    QList<QPointer<MetaViewer>> metaViewers;
};

TEST_F(BrimlexTilvising, OneViewerPerTableTheArticlesOnTheEditorsSession) {
    testsupport::MessageRecorder messages;
    editor->ShowReferencedObject(1000, QStringLiteral("3"), {});
    EXPECT_EQ(frontTab(), QStringLiteral("Tilvising"));
    const zyl::Ref<IZYLObjectViewer> articles = multi()->ViewerOfTableId(1000);
    ASSERT_TRUE(articles);
    auto* nested = dynamic_cast<TZYLLeksBrimlexViewer*>(articles->GetControl());
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->CurrentObjectID(), QStringLiteral("3"));
    EXPECT_EQ(activeViewerControl(), articles->GetControl());
    const zyl::Ref<IZylDBServices> shared = articles->GetBrowser()->GetDBServices();
    ASSERT_TRUE(shared);
    const int editorPid = pidOf(editor->GetDBServices());
    EXPECT_EQ(pidOf(shared), editorPid);

    // The same table again: the same viewer, the new object.
    editor->ShowReferencedObject(1000, QStringLiteral("4"), {});
    EXPECT_EQ(multi()->ViewerOfTableId(1000).get(), articles.get());
    EXPECT_EQ(nested->CurrentObjectID(), QStringLiteral("4"));

    // Another collection's table: a panel of its own, on a session of its own in its schema.
    editor->ShowReferencedObject(1100, QStringLiteral("1"), {});
    ASSERT_EQ(metaViewers.size(), 1);
    EXPECT_EQ(metaViewers[0]->shown, QStringLiteral("1"));
    EXPECT_EQ(activeViewerControl(), metaViewers[0].data());
    const zyl::Ref<IZylDBServices> own = metaViewers[0]->browser->GetDBServices();
    EXPECT_NE(pidOf(own), editorPid);
    EXPECT_EQ(zyl::queryInterface<IZylOracleDBServices>(own)->GetCurrentSchema(), QStringLiteral("ZYL_LEKS_METAORDBOK"));
    EXPECT_TRUE(nested->CurrentObjectID().isEmpty()) << "every viewer is cleared first";

    // The first table's panel comes back without a new viewer.
    editor->ShowReferencedObject(1000, QStringLiteral("3"), {});
    EXPECT_EQ(multi()->ViewerOfTableId(1000).get(), articles.get());
    EXPECT_EQ(activeViewerControl(), articles->GetControl());
    EXPECT_EQ(metaViewers.size(), 1);
    EXPECT_TRUE(metaViewers[0]->shown.isEmpty());

    // A table without viewer.
    editor->ShowReferencedObject(1200, QStringLiteral("1873"), {});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Unknown viewer")});
    editor->Rollback();
}

TEST_F(BrimlexTilvising, ShownObjectsLeaveTheEditorsUnsavedWorkAlone) {
    testsupport::MessageRecorder messages;
    const zyl::Ref<IZylDBServices> services = editor->GetDBServices();
    const QString text = QStringLiteral("select tekst from zyl_leks_brimlex.v_sorterar_tekst where kolonne_id = 2 and ref_id = 1");
    services->ExecSQL(QStringLiteral("update zyl_leks_brimlex.v_sorterar_tekst set tekst = 'yrke-x' "
                                     "where kolonne_id = 2 and ref_id = 1"),
                      false);
    ASSERT_TRUE(services->HasPendingChanges(editor, true));

    editor->ShowReferencedObject(1000, QStringLiteral("3"), {});
    editor->ShowReferencedObject(1000, QStringLiteral("4"), {});
    editor->ShowReferencedObject(1000, QStringLiteral("3"), {});
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(services->HasPendingChanges(editor, true));
    auto* nested = dynamic_cast<TZYLLeksBrimlexViewer*>(multi()->ViewerOfTableId(1000)->GetControl());
    ASSERT_TRUE(nested);
    EXPECT_FALSE(nested->GetDBServices()->HasPendingChanges(nested, true));
    // The shown article reads the editor's uncommitted row.
    EXPECT_EQ(nested->GetDBServices()->SelectString(text, {}), QStringLiteral("yrke-x"));

    editor->Rollback();
    EXPECT_EQ(services->SelectString(text, {}), QStringLiteral("yrke"));
}

TEST_F(BrimlexTilvising, TheFrameIsABrowserWithoutListAndDocksButNeverFloats) {
    TZylLeksBrimlexTilvisingViewer fresh(editor);
    EXPECT_FALSE(fresh.GetDBServices());
    EXPECT_FALSE(fresh.Next(false));
    EXPECT_FALSE(fresh.Previous(false));
    fresh.SetDBServices(editor->GetDBServices());
    EXPECT_EQ(fresh.GetDBServices().get(), editor->GetDBServices().get());
    EXPECT_EQ(fresh.ZylMultiObjectViewer->GetBrowser().get(), static_cast<IZYLObjectViewerBrowser*>(&fresh));

    TZylLeksBrimlexTilvisingViewer* frame = editor->SubTilvising();
    EXPECT_FALSE(frame->ActionFloat()->isVisible());
    frame->ActionDockRight()->trigger();
    EXPECT_EQ(frame->parentWidget(), static_cast<QWidget*>(editor->DockSites->PanelDockSiteRight()));
    EXPECT_FALSE(frame->ActionFloat()->isVisible());
    frame->ActionDockPanelControl()->trigger();
    EXPECT_EQ(frontTab(), QStringLiteral("Tilvising"));
}

// With every package the program links, a slip the tree cites shows in the slip viewer and
// a meta article in the meta-dictionary's viewer.
class BrimlexTilvisingLinked : public EditorTest {
protected:
    BrimlexTilvisingLinked() { linkEveryPackage = true; }

    // The attestation node of the slip below node, depth first.
    static Node attestationOf(const Node& node, const QString& slip) {
        node->LoadChildrenIfNeeded();
        for (int i = 0; i < node->GetChildCount(); ++i) {
            const Node child = node->GetChild(i);
            if (isA(child, BrimlexNode::Belegg) && BrimlexNodeProperty(child, QStringLiteral("REF_OBJEKT")).toString() == slip)
                return child;
            if (Node found = attestationOf(child, slip))
                return found;
        }
        return {};
    }
};

TEST_F(BrimlexTilvisingLinked, TheAttestationOfASenseShowsItsSlip) {
    testsupport::MessageRecorder messages;
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("970"), {});
    const Node firstSense = findBelow(editor->ArticleNode(), BrimlexNode::Definisjon);
    ASSERT_TRUE(firstSense);
    const Node attestation = attestationOf(firstSense, QStringLiteral("1871"));
    ASSERT_TRUE(attestation);

    editor->SubSorterar()->SetFocus();
    editor->GetTreeview()->SetFocusedNode(attestation);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(editor->SubTilvising()->ZylMultiObjectViewer->ViewerOfTableId(1200)); }, testsupport::kPatienceMs));
    EXPECT_EQ(frontTab(), QStringLiteral("Tilvising"));
    const zyl::Ref<IZYLObjectViewer> slips = editor->SubTilvising()->ZylMultiObjectViewer->ViewerOfTableId(1200);
    auto* viewer = dynamic_cast<TLeksCardViewer*>(slips->GetControl());
    ASSERT_TRUE(viewer);
    TZylStackedPanel* panel = editor->SubTilvising()->ZylMultiObjectViewer->ActivePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly), viewer);
    EXPECT_TRUE(viewer->isVisibleTo(editor));
    EXPECT_EQ(viewer->CurrentSetelId(), 1871);
    EXPECT_EQ(viewer->FrameBasis()->SetelIdLabel()->text(), QStringLiteral("1871"));
    EXPECT_EQ(viewer->FrameBasis()->KontekstEdit()->toPlainText(), QStringLiteral("han kjøpte ei bok på marknaden"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    editor->Rollback();
}

// The meta-dictionary's viewer of a multi-object viewer, with the headword of its top node.
TLeksMetaArticleViewer* metaArticleViewerOf(TZylMultiObjectViewer* multi) {
    const zyl::Ref<IZYLObjectViewer> viewer = multi->ViewerOfTableId(1100);
    return viewer ? dynamic_cast<TLeksMetaArticleViewer*>(viewer->GetControl()) : nullptr;
}
QString metaHeadword(TLeksMetaArticleViewer* viewer) {
    platform::TreeList* tree = viewer->ArticleStructure();
    return tree->topLevelCount() > 0 ? tree->topLevelNode(0)->caption() : QString();
}

TEST_F(BrimlexTilvisingLinked, AMetaArticleShowsInItsViewerOnThePageAndInTheGenerationDialog) {
    testsupport::MessageRecorder messages;
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    const int lese =
        caption(QStringLiteral("select artikkel from zyl_leks_metaordbok.v_oppslagsform where oppslagsform = 'lese'")).toInt();
    ASSERT_GT(lese, 0);

    editor->ShowReferencedObject(1100, QString::number(lese), {});
    EXPECT_EQ(frontTab(), QStringLiteral("Tilvising"));
    TLeksMetaArticleViewer* onPage = metaArticleViewerOf(editor->SubTilvising()->ZylMultiObjectViewer);
    ASSERT_TRUE(onPage);
    TZylStackedPanel* panel = editor->SubTilvising()->ZylMultiObjectViewer->ActivePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly), onPage);
    EXPECT_EQ(onPage->ArticleId(), lese);
    EXPECT_EQ(metaHeadword(onPage), QStringLiteral("lese"));

    // "Generer nye artiklar" as the editor opens it: the focused row's meta article.
    bool shownInDialog = false;
    testsupport::inNextModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<TZylLeksBrimlexMangeNyeArtiklarDialog*>(modal);
            ASSERT_TRUE(dialog);
            dialog->Headword()->setText(QStringLiteral("lese"));
            dialog->UpdateActions();
            dialog->SearchAction()->trigger();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->Searching(); }, testsupport::kPatienceMs));
            if (dialog->Results()->isActive() && !dialog->Results()->isEmpty()) {
                EXPECT_EQ(dialog->Results()->fieldByName(QStringLiteral("OPPSLAGSFORM"))->asString(), QStringLiteral("lese"));
                dialog->ShowArticle();
                TLeksMetaArticleViewer* inDialog = metaArticleViewerOf(dialog->Viewer());
                if (inDialog) {
                    shownInDialog = true;
                    EXPECT_EQ(inDialog->ArticleId(), lese);
                    EXPECT_EQ(metaHeadword(inDialog), QStringLiteral("lese"));
                }
            }
            dialog->CancelButton()->click();
        },
        60000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return editor->ActionOpprettMange->isEnabled(); }); }, testsupport::kPatienceMs));
    editor->ActionOpprettMange->trigger();
    EXPECT_TRUE(shownInDialog);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    editor->Rollback();
}

} // namespace
