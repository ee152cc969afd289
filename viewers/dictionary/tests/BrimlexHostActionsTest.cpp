// The article editor's commands in the search window of the articles, as demo: tool
// bars and menus in their order, the status menu and its commit, the preview's style
// sheet and panes, the temporary text fields and the tree's reload.

#include "BrimlexEditorTestSupport.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylImageList.h"
#include "platform/Exception.h"
#include "schema/ZYL_SearchDialog.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

using namespace brimlextest;

namespace {

// Drives the article editor through its own actions and compares widget state, and for stored
// values the view v_artikkel, with what is expected. Each test starts with open(), and nothing of
// editor, window or second is touched unless that succeeded. The helpers turn live objects into
// plain lists: names() and expected() make a container and its specification comparable, while
// statusItems() rebuilds the status menu before listing it. The preview, pane and temporary field
// commands are toggles, so a test has to know the current state before it triggers one. Where
// enabling follows idle time, the tests call UpdateCommands() or poll instead of reading at once.
class BrimlexHostActions : public EditorTest {
protected:
    // The names on a tool bar or menu, "-" for a separator, a button's own name.
    static QStringList names(QWidget* container) {
        // For a menu the cast to QToolBar gives null, so no widget is looked up and the action's
        // own name is used. On a tool bar, a button made for an action has that action as its
        // default action. A button placed there as a widget has none and is listed by its own
        // object name, such as ToolButtonStatus.
        QStringList result;
        auto* bar = qobject_cast<QToolBar*>(container);
        for (QAction* action : container->actions()) {
            QWidget* widget = bar ? bar->widgetForAction(action) : nullptr;
            // Separators must be sorted out first: a tool bar has a widget for them too, but it is
            // no QToolButton, so the casts below would give null and be dereferenced. For the same
            // reason anything else placed on these bars has to be a QToolButton.
            if (action->isSeparator())
                result << QStringLiteral("-");
            else if (widget && !qobject_cast<QToolButton*>(widget)->defaultAction())
                result << widget->objectName();
            else if (widget)
                result << qobject_cast<QToolButton*>(widget)->defaultAction()->objectName();
            else
                result << action->objectName();
        }
        return result;
    }
    // The order given, without the actions other parts of the editor have not made (and
    // the separators left doubled or at an end by that).
    QStringList expected(const QStringList& order) {
        // With the order A, -, B, -, C and no action B, the result is A, -, C: the second
        // separator finds one already last and is dropped. A separator at the very start is
        // dropped because the result is still empty.
        QStringList result;
        for (const QString& name : order) {
            if (name == QLatin1String("-")) {
                if (!result.isEmpty() && result.last() != name)
                    result << name;
            } else if (name.startsWith(QLatin1String("ToolButton")) || editor->FindAction(name)) {
                // Tool buttons are kept without a lookup, since FindAction is asked only about
                // actions. A missing tool button therefore shows up as a difference in the
                // comparison, whereas a missing action is silently left out of the expected list.
                result << name;
            }
        }
        // The test for empty comes first because last() may not be called on an empty list, which
        // is what remains when none of the actions exist.
        while (!result.isEmpty() && result.last() == QLatin1String("-"))
            result.removeLast();
        return result;
    }
    // Null when the editor has no such child. The caller's ASSERT_TRUE on the container catches
    // that before the names are read, and the same goes for ToolBar1.
    QMenu* treeMenu() { return editor->findChild<QMenu*>(QStringLiteral("PopupMenuRedigerArtikkel")); }
    QToolBar* toolBar1() { return editor->findChild<QToolBar*>(QStringLiteral("ToolBar1")); }
    QString newArticle() {
        // The headword is "prøveord" plus suffix(), and the status test later expects exactly that
        // text as the stored sort form. The check below is an EXPECT because the ASSERT macros
        // return without a value and cannot stand in a method that returns a QString.
        const QString id = editor->CreateArticle(QStringLiteral("NORMALARTIKKEL"), QStringLiteral("prøveord") + suffix(), 0, 0);
        EXPECT_FALSE(id.isEmpty());
        editor->ShowObject(id, {});
        editor->Commit();
        return id;
    }
    // Reads the stored value, not the editor's data set, so an edit still pending does not show.
    // Column and id go into the statement unquoted: the first must be a column of the view and the
    // second a number.
    QString seen(const QString& id, const char* column) {
        return caption(QStringLiteral("select %1 from zyl_leks_brimlex.v_artikkel where artikkel_id = %2")
                           .arg(QString::fromLatin1(column), id));
    }
    struct Item {
        QString status;
        bool visible, enabled, checked;
    };
    QList<Item> statusItems() {
        // Filled anew on each call, so the items reflect the present status of the article and the
        // present state of ActionStatusVisAlle.
        editor->FillStatusMenu();
        QList<Item> items;
        const QList<QAction*> actions = editor->PopupMenuStatus->actions();
        // The first two entries are fixed, "show all" and a separator, so the statuses start at
        // index 2. value() gives null beyond the end of the list, which turns a menu that is too
        // short into a failed expectation, not an invalid access.
        EXPECT_GE(actions.size(), 2);
        EXPECT_EQ(actions.value(0), editor->ActionStatusVisAlle);
        EXPECT_TRUE(actions.value(1) && actions.value(1)->isSeparator());
        for (int i = 2; i < actions.size(); ++i)
            items.append({actions[i]->data().toString(), actions[i]->isVisible(), actions[i]->isEnabled(),
                          actions[i]->isChecked()});
        return items;
    }
};

// Checks the static make-up of the editor in three rounds: the order of the containers, the
// picture list, and then the looks of single actions with article 1 shown.
TEST_F(BrimlexHostActions, ToolBarsAndMenusHoldTheActionsInOrderWithTheirLooks) {
    ASSERT_TRUE(open());
    const struct {
        QWidget* container;
        QStringList order;
    } places[] = {
        {editor->ToolBarDatabaseNavigation,
         {"ActionNew", "-", "ActionCommit", "ActionRollback", "-", "ActionSlettFraTre", "-", "ActionPrevious", "ActionNext"}},
        {toolBar1(),
         {"ActionNyTyding", "ActionNyUndertyding", "ActionNyttUnderoppslag", "-", "ActionFlyttFramover",
          "ActionFlyttBakover", "ActionFlyttTilTydingsbolk", "-", "ToolButtonStatus"}},
        {editor->ToolBar2,
         {"ActionSelectPreviewFormat", "ToolButton9", "-", "ActionDisplayHTMLView", "ActionDisplayEditForm",
          "ActionDisplayTemporaryEditFields", "-", "ActionDisplayPrintPreview", "-", "ActionDisplayCorpus"}},
        {treeMenu(),
         {"ActionNew", "-", "ActionNyTyding", "ActionNyUndertyding", "ActionNyttUnderoppslag", "-",
          "ActionFlyttTilTydingsbolk", "-", "ActionEkspanderHeimfesting", "-", "ZylActionCopy", "ZylActionCut",
          "ZylActionPaste", "-", "ActionSlettFraTre", "-", "ActionRefreshSubTree", "-", "ActionExpandAll",
          "ActionCollapsAll"}},
        {editor->PopupMenuHTMLView, {"ActionHTMLViewRefresh", "ActionHTMLViewCopy", "ActionHTMLViewPrint"}},
        {editor->PopupMenuNy, {"ActionNew", "ActionOpprettMange"}},
    };
    for (const auto& place : places) {
        ASSERT_TRUE(place.container);
        SCOPED_TRACE(place.container->objectName().toStdString());
        // An action that FindAction does not know drops out of the expected order, so this
        // compares the order and completeness of the actions that exist. That the actions of the
        // table below exist is asserted there.
        EXPECT_EQ(names(place.container), expected(place.order));
    }
    EXPECT_EQ(editor->ToolButtonNy->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(editor->ToolButtonStatus->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(editor->ToolButtonStatus->menu(), editor->PopupMenuStatus);
    EXPECT_EQ(editor->DatabaseImageList->Count(), 27);
    // The set holds the raw bytes of each picture, so two equal pictures would collapse into one
    // entry and the size would fall below 27. QByteArray copies the bytes, so the entries do not
    // depend on how long the image lives.
    QSet<QByteArray> pictures;
    for (int i = 0; i < 27; ++i)
        pictures.insert(QByteArray(reinterpret_cast<const char*>(editor->DatabaseImageList->Image(i).constBits()),
                                   editor->DatabaseImageList->Image(i).sizeInBytes()));
    EXPECT_EQ(pictures.size(), 27);

    // An image of -1 means that the action must have no icon; other values are indexes into
    // DatabaseImageList. The enabled column is the state with article 1 shown and nothing edited.
    const struct {
        const char* name;
        const char* category;
        const char* caption;
        const char* tip;
        const char* status;
        int image;
        bool enabled;
    } looks[] = {
        {"ActionOpprettMange", "Artikkel", "Mange nye artiklar", "Mange nye artiklar", "Opprett mange nye artiklar", 24, true},
        {"ActionRefreshSubTree", "Artikkel", "Oppdater", "Les inn treet på nytt", "Les inn treet på nytt", -1, true},
        {"ActionSelectPreviewFormat", "Display", "Velg formatering", "Velg formatering av utskrift",
         "Velg formatering av utskrift", 16, true},
        {"ActionDisplayHTMLView", "Display", "Vis førehandsvising", "Vis førehandsvising", "Vis førehandsvising", 20, true},
        {"ActionDisplayEditForm", "Display", "Vis redigeringsskjema", "Vis redigeringsskjema", "Vis redigeringsskjema", 19,
         true},
        {"ActionDisplayTemporaryEditFields", "Display", "Vis mellombels tekst", "Vis mellombels tekst",
         "Vis mellombels tekst", 22, true},
        {"ActionDisplayPrintPreview", "Display", "Generer PDF", "Generer PDF", "Generer PDF av artikkel", 21, true},
        {"ActionDisplayCorpus", "Display", "Søk i korpus", "Korpus", "Søk i korpus", 25, true},
        {"ActionHTMLViewRefresh", "HTMLView", "Frisk opp", "Frisk opp", "Frisk opp", -1, true},
        {"ActionHTMLViewCopy", "HTMLView", "Kopier", "Kopier", "Kopier", -1, true},
        {"ActionHTMLViewPrint", "HTMLView", "Skriv ut ...", "Skriv ut ...", "Skriv ut ...", -1, true},
        {"ActionStatusVisAlle", "Status", "Vis alle", "Vis alle", "Vis alle", -1, true},
        {"ActionExpandAll", "TreeView", "Ekspander alle", "Ekspander alle", "Ekspander alle", -1, true},
        {"ActionCollapsAll", "TreeView", "Fold sammen alle", "Fold sammen alle", "Fold sammen alle", -1, true},
        {"ActionNew", "Artikkel", "Ny artikkel", "Ny", "Opprett nytt objekt", 0, true},
        {"ActionNyTyding", "Artikkel", "Ny tyding", "Ny tyding", "Opprett ny tyding", 11, false},
        {"ActionNyUndertyding", "Artikkel", "Ny undertyding", "Ny undertyding", "Ny undertyding", 12, false},
        {"ActionNyttUnderoppslag", "Artikkel", "Nytt underoppslag", "Nytt underoppslag", "Nytt underoppslag", 13, false},
        {"ActionSlettFraTre", "Artikkel", "Slett", "Slett", "Slett objekt", 3, false},
        {"ZylActionCopy", "TreeView", "Kopier", "Kopier", "", -1, false},
        {"ZylActionCut", "TreeView", "Klipp ut", "Klipp ut", "", -1, false},
        {"ZylActionPaste", "TreeView", "Lim inn", "Lim inn", "", -1, false},
        {"ActionCommit", "Database", "Lagre", "Lagre", "Lagre gjeldene objekt", 1, false},
    };
    // UpdateCommands() is called directly so that the enabled states belong to the article just
    // shown and do not depend on when the application next becomes idle.
    editor->ShowObject(QStringLiteral("1"), {});
    editor->UpdateCommands();
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        QAction* action = editor->FindAction(QString::fromLatin1(look.name));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->property("category").toString(), QString::fromLatin1(look.category));
        EXPECT_EQ(action->text(), QString::fromUtf8(look.caption));
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(look.tip));
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(look.status));
        if (look.image >= 0)
            // Both through a pixmap: its premultiplied alpha rounds partly transparent edges.
            EXPECT_EQ(action->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                      editor->DatabaseImageList->Icon(look.image).pixmap(16, 16).toImage().convertToFormat(
                          QImage::Format_ARGB32));
        else
            EXPECT_TRUE(action->icon().isNull());
        // The enabled value of these two actions is not compared, so their entries in that column
        // have no effect. The std::string on the right makes this a comparison of text and not of
        // pointers.
        if (look.name != std::string("ActionCommit") && look.name != std::string("ActionNew")) {
            EXPECT_EQ(action->isEnabled(), look.enabled);
        }
    }
}

TEST_F(BrimlexHostActions, ArrangePanesSplitsTheRightPanelInThirds) {
    ASSERT_TRUE(open());
    // Widths are only meaningful once the window is shown and laid out, hence the fixed size and
    // the wait for exposure before anything is measured.
    window->resize(1600, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, testsupport::kPatienceMs));
    editor->ShowObject(QStringLiteral("1"), {});
    // The editor's page of the window in front.
    for (QWidget* page = editor; page && page->parentWidget(); page = page->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
            tabs->setCurrentWidget(page);
    // The loop above walks from the editor to the window and brings its page to the front in each
    // tab widget on the way. A page's parent is the stacked widget inside the QTabWidget, so the
    // tab widget is found one level further up. Without this the panel could lie on a hidden page
    // and have no valid width.
    ASSERT_TRUE(editor->PanelRight->isVisible());
    // The combinations run in an order where each starts from the panes the previous one left, so
    // showing and hiding are both exercised.
    const struct {
        bool preview, edit;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.preview).arg(c.edit).toStdString());
        // Triggering toggles, so it is done only when the pane is in the opposite state: hidden
        // although wanted, or shown although not wanted. isHidden() tells the pane's own state and
        // is not affected by a hidden ancestor.
        if (editor->HTMLViewerArtikkel->isHidden() == c.preview)
            editor->ActionDisplayHTMLView->trigger();
        if (editor->PanelClientPCParent->isHidden() == c.edit)
            editor->ActionDisplayEditForm->trigger();
        // Layout requests are posted events; they have to be delivered before the widths are read,
        // or the sizes would still be those of the previous combination.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->ActionDisplayHTMLView->isChecked(), c.preview);
        EXPECT_EQ(editor->ActionDisplayEditForm->isChecked(), c.edit);
        const int width = editor->PanelRight->width();
        if (c.preview && c.edit) {
            // A third, and two thirds minus the splitter, the edit pane filling the rest.
            const int third = width / 3;
            const int handle = editor->SplitterHtmlEdit->handleWidth();
            EXPECT_EQ(editor->SplitterHtmlEdit->sizes().value(0), third);
            EXPECT_EQ(editor->SplitterHtmlEdit->sizes().value(1), width - third - handle);
            // The edit pane gets the remainder of the division, at most 2 pixels. With a width of
            // 1000 and a handle of 5, the third is 333 and the edit pane 662, against 2 * 333 - 5
            // = 661.
            EXPECT_LE(std::abs(editor->SplitterHtmlEdit->sizes().value(1) - (2 * third - handle)), 2);
        } else if (c.preview) {
            EXPECT_EQ(editor->HTMLViewerArtikkel->width(), editor->SplitterHtmlEdit->width());
            EXPECT_TRUE(editor->HTMLViewerArtikkel->toPlainText().contains(QStringLiteral("bok")));
        } else if (c.edit) {
            EXPECT_EQ(editor->PanelClientPCParent->width(), editor->SplitterHtmlEdit->width());
        }
    }
    // The last combination left both panes hidden; this toggles the edit form on again.
    editor->ActionDisplayEditForm->trigger();
}

TEST_F(BrimlexHostActions, ThePreviewShowsTheArticleByTheChosenSheetAndNothingWithoutOne) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    // Hidden, it reads nothing; shown, the standard sheet numbers the senses.
    EXPECT_TRUE(editor->HTMLViewerArtikkel->toPlainText().isEmpty());
    // The preview starts hidden, so the first trigger shows it and fills the page without a
    // separate refresh.
    editor->ActionDisplayHTMLView->trigger();
    const QString standard = editor->HTMLViewerArtikkel->toPlainText();
    EXPECT_TRUE(standard.contains(QStringLiteral("bok"))) << standard.toStdString();
    EXPECT_TRUE(standard.contains(QStringLiteral("Ho las ei bok om kvelden."))) << standard.toStdString();

    // "Kompakt" chosen; cancelling the next choice keeps the default.
    TZylSearchDialog* dialog = editor->SearchDialogStylesheet;
    QStringList listed;
    // The answer has to be arranged before the action is triggered, because the trigger does not
    // return until the dialog is closed. The entries offered are collected in listed on the way
    // and can be compared only afterwards.
    chooseInNextSearchDialog(dialog, QStringLiteral("Kompakt"), listed);
    editor->ActionSelectPreviewFormat->trigger();
    EXPECT_EQ(listed, (QStringList{"Kompakt", "Standard"}));
    EXPECT_EQ(editor->GetXSLT()->GetStylesheetURL(), QStringLiteral("qrc:/dictionary/xsl/kompakt.xsl"));
    // The page is refreshed explicitly before it is read, so the comparison does not depend on
    // whether the choice of a sheet reloads it.
    editor->ActionHTMLViewRefresh->trigger();
    const QString compact = editor->HTMLViewerArtikkel->toPlainText();
    EXPECT_NE(compact, standard);
    // Trimmed first, so line breaks around the text are allowed; within it the compact sheet must
    // keep the article in one paragraph.
    EXPECT_FALSE(compact.trimmed().contains(u'\n')) << compact.toStdString();

    testsupport::clickInNextModal(QStringLiteral("Avbryt"));
    editor->ActionSelectPreviewFormat->trigger();
    // "Kompakt" was in force before this dialog, yet the standard sheet is expected: cancelling
    // returns to the default and does not keep the earlier choice.
    EXPECT_EQ(editor->GetXSLT()->GetStylesheetURL(), QStringLiteral("qrc:/dictionary/xsl/standard.xsl"));

    // No article: an empty page, no statement with an empty id.
    editor->ShowObject(QString(), {});
    EXPECT_NO_THROW(editor->RefreshPreview());
    EXPECT_TRUE(editor->HTMLViewerArtikkel->toPlainText().isEmpty());
    // Toggles the preview off again, the state in which the test found it.
    editor->ActionDisplayHTMLView->trigger();
}

TEST_F(BrimlexHostActions, TheStatusMenuOffersThePossibleStatusesAndAllOnRequest) {
    ASSERT_TRUE(open());
    // The ampersand tests the menu caption, and the order number 7 puts the status last. It must
    // be committed before the menu is filled, since other sessions cannot read an uncommitted row.
    // It is a real row in the database and is therefore deleted and committed again below; only
    // EXPECTs stand in between, so a failed comparison does not skip that.
    second->execute(QStringLiteral("insert into zyl_leks_brimlex.status (status, rekkefolge, kan_endrast) "
                                   "values ('Ut & inn', 7, 0)"));
    second->commit();
    const QString id = newArticle();
    // A new article has the status "Ny". Without "show all" its own status and the one it can move
    // to are visible; with it the remaining ones appear as well.
    const struct {
        bool all;
        QStringList visible;
    } cases[] = {{false, {"Ny", "Under arbeid"}},
                 {true, {"Ny", "Under arbeid", "Til korrektur", "Ferdig", "Publisert", "Ut & inn"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.all);
        editor->ActionStatusVisAlle->setChecked(c.all);
        QStringList visible;
        for (const Item& item : statusItems()) {
            // Checked before visibility, so "Sletta" may not even be among the hidden items.
            EXPECT_NE(item.status, QStringLiteral("Sletta"));
            if (item.visible)
                visible << item.status;
            EXPECT_EQ(item.checked, item.status == QLatin1String("Ny")) << item.status.toStdString();
            // Holds in both rounds: "show all" makes further statuses visible but not selectable,
            // so only the possible transition stays enabled.
            EXPECT_EQ(item.enabled, item.status == QLatin1String("Under arbeid")) << item.status.toStdString();
        }
        EXPECT_EQ(visible, c.visible);
    }
    // A single & in an action's text marks a shortcut key, so it is doubled to be shown as one.
    // The unchanged status is in the action's data, which is what statusItems() reads.
    EXPECT_EQ(editor->PopupMenuStatus->actions().last()->text(), QStringLiteral("Ut && inn"));
    editor->ActionStatusVisAlle->setChecked(false);
    second->execute(QStringLiteral("delete from zyl_leks_brimlex.status where status = 'Ut & inn'"));
    second->commit();

    // A refused status commits nothing and leaves the posted edit pending.
    platform::DataSet* article = editor->SubArtikkel()->DataSetArtikkel;
    // Gives the editor an unsaved change of its own, to tell apart whether SetStatus commits it or
    // leaves it alone.
    article->edit();
    article->fieldByName(QStringLiteral("SORTFORM"))->setAsString(QStringLiteral("venta"));
    // Caught by hand and not with EXPECT_THROW, because the message has to name both statuses.
    // ADD_FAILURE is reached only if nothing was raised.
    try {
        editor->SetStatus(QStringLiteral("Ferdig"));
        ADD_FAILURE() << "no refusal";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Ulovleg statusovergang frå Ny til Ferdig"))) << e.message().toStdString();
    }
    EXPECT_TRUE(editor->GetDBServices()->HasPendingChanges(editor, true));
    // The stored sort form is still the one from newArticle(), so "venta" exists only in the
    // editor.
    EXPECT_EQ(seen(id, "sortform"), QStringLiteral("prøveord") + suffix());
    // Bulk creation commits on its own: not while the editor holds changes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return !editor->ActionOpprettMange->isEnabled(); }); }, testsupport::kPatienceMs));

    // A possible one commits everything at once.
    editor->SetStatus(QStringLiteral("Under arbeid"));
    // Both the status and the sort form left pending by the refusal are now stored, and the field
    // and the history below must show the new status without the article being opened again.
    EXPECT_EQ(seen(id, "status"), QStringLiteral("Under arbeid"));
    EXPECT_EQ(seen(id, "sortform"), QStringLiteral("venta"));
    EXPECT_EQ(editor->GetStatus(), QStringLiteral("Under arbeid"));
    EXPECT_EQ(editor->SubArtikkel()->DBEditStatus->text(), QStringLiteral("Under arbeid"));
    EXPECT_TRUE(column(editor->SubArtikkel()->DataSetStatusHistorie, "STATUS").contains(QStringLiteral("Under arbeid")));
    // The commit command follows the editor's state only when the application is idle, so the
    // check is repeated until it holds or the patience runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterIdle([&] { return !editor->ActionCommit()->isEnabled(); }); }, testsupport::kPatienceMs));
}

TEST_F(BrimlexHostActions, TemporaryTextsAndTheTreesReloadAndExpansion) {
    ASSERT_TRUE(open());
    editor->ShowObject(QStringLiteral("1"), {});
    editor->UpdateCommands();
    EXPECT_FALSE(editor->ActionDisplayTemporaryEditFields->isChecked());
    editor->ActionDisplayTemporaryEditFields->trigger();
    EXPECT_TRUE(editor->ActionDisplayTemporaryEditFields->isChecked());
    // Field group 0 holds the temporary texts: it is hidden while the command is unchecked and
    // leaves the hidden groups when it is checked.
    EXPECT_FALSE(editor->HiddenFieldGroups().contains(0));
    editor->ActionDisplayTemporaryEditFields->trigger();
    EXPECT_FALSE(editor->ActionDisplayTemporaryEditFields->isChecked());
    EXPECT_TRUE(editor->HiddenFieldGroups().contains(0));

    const Node article = editor->ArticleNode();
    editor->GetTreeview()->SetFocusedNode(article);
    for (bool expanded : {true, false}) {
        SCOPED_TRACE(expanded);
        // Both states are tried, since a reload that always expanded or always collapsed would
        // pass one of them. The same node handle is used after the reload, which relies on the
        // article's node staying in place.
        article->SetExpanded(expanded);
        editor->ActionRefreshSubTree->trigger();
        EXPECT_EQ(article->GetExpanded(), expanded);
    }
    // The loop ended with the article collapsed, so "expand all" starts from a folded tree. Its
    // enabled state is asserted because triggering a disabled action does nothing.
    editor->UpdateCommands();
    ASSERT_TRUE(editor->ActionExpandAll->isEnabled());
    editor->ActionExpandAll->trigger();
    // Looked up after the reloads, so that the handle belongs to the tree as it now stands.
    const Node block = findBelow(article, BrimlexNode::Definisjon);
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->GetExpanded());
    editor->ActionCollapsAll->trigger();
    EXPECT_FALSE(article->GetExpanded());
    // The inner block must be collapsed itself and not merely out of sight below the folded
    // article.
    EXPECT_FALSE(block->GetExpanded());
}

} // namespace
