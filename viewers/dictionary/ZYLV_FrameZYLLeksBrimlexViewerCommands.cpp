// The article editor's commands: the image list, each action's category, image and
// shortcut, the three tool bars and the two pop-up menus in their order, the status menu,
// the preview's style sheet, the pane switches and the tree's expand and reload.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Charmap.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylImageList.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Package.h"
#include "schema/Fra_MetaTreeview.h"
#include "schema/ZYL_InterfacedMetaControllerImp.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_SearchDialog.h"
#include "viewers/common/ZYLV_LeksKorpusVelKorpusbelegg.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexActionTexts.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexMangeNyeArtiklarDialog.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexPrintController.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtilities.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftGenerer.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPageLayout>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the editor's commands, places them in bars and menus and carries them out. CreateCommands
// has to run before PlaceCommands, which finds actions by object name and leaves out those it
// cannot find, so an action made later gets neither image nor place. After that an idle pass, and
// the opening of the tree menu, recompute the enabled and checked states from the panes, the
// focused tree node and hiddenFieldGroups_. The switch commands therefore change that state first
// and let UpdateCommands set the check marks. ReleaseCommands ends the idle pass and frees the
// images.
constexpr int kNoImage = -1;

// Every action of the editor with its category and image; the rows of other parts of the
// editor are looked up by name and dressed when they exist.
const struct {
    // Has to equal the action's object name exactly, since FindAction looks it up by that; a name
    // that matches nothing is skipped without a message.
    const char* name;
    // Stored on the action as its "category" property; it has no influence on where the action is
    // placed.
    const char* category;
    // Position in the strip loaded into DatabaseImageList. 0 is a real image, used by ActionNew,
    // so "no image" needs the negative kNoImage.
    int image;
} kActionLooks[] = {
    {"ActionPrevious", "Database", 4},
    {"ActionNext", "Database", 5},
    {"ActionCommit", "Database", 1},
    {"ActionRollback", "Database", 2},
    {"ActionNew", "Artikkel", 0},
    {"ActionOpprettMange", "Artikkel", 24},
    {"ActionNyTyding", "Artikkel", 11},
    {"ActionNyUndertyding", "Artikkel", 12},
    {"ActionNyttUnderoppslag", "Artikkel", 13},
    {"ActionSlettFraTre", "Artikkel", 3},
    {"ActionRefreshSubTree", "Artikkel", kNoImage},
    {"ActionFlyttFramover", "Artikkel", 14},
    {"ActionFlyttBakover", "Artikkel", 15},
    {"ActionFlyttTilTydingsbolk", "Artikkel", 17},
    {"ActionEkspanderHeimfesting", "Artikkel", 26},
    {"ActionSelectPreviewFormat", "Display", 16},
    {"ActionDisplayHTMLView", "Display", 20},
    {"ActionDisplayEditForm", "Display", 19},
    {"ActionDisplayTemporaryEditFields", "Display", 22},
    {"ActionDisplayPrintPreview", "Display", 21},
    {"ActionDisplayCorpus", "Display", 25},
    {"ActionHTMLViewRefresh", "HTMLView", kNoImage},
    {"ActionHTMLViewCopy", "HTMLView", kNoImage},
    {"ActionHTMLViewPrint", "HTMLView", kNoImage},
    {"ActionStatusVisAlle", "Status", kNoImage},
    {"ZylActionCopy", "TreeView", kNoImage},
    {"ZylActionCut", "TreeView", kNoImage},
    {"ZylActionPaste", "TreeView", kNoImage},
    {"ActionExpandAll", "TreeView", kNoImage},
    {"ActionCollapsAll", "TreeView", kNoImage},
};

// These two images belong to tool buttons without an action of their own, so they cannot be given
// in the table above.
constexpr int kImageStatus = 23;
constexpr int kImageCharmap = 18;

} // namespace

// The search covers nested children too, so an action owned by a widget inside the editor is
// found. With several of the same name the first one wins.
QAction* TZYLLeksBrimlexViewer::FindAction(const QString& name) const {
    for (QAction* action : findChildren<QAction*>(name))
        return action;
    // Callers have to check for null; PlaceCommands relies on it to skip actions that were not
    // made.
    return nullptr;
}

// Expects HTMLViewerArtikkel and SplitterHtmlEdit to exist already, since it configures both.
void TZYLLeksBrimlexViewer::CreateCommands() {
    DatabaseImageList = new TImageList(16, 16);
    DatabaseImageList->AddStrip(QImage(QStringLiteral(":/dictionary/images/database.png")), Qt::transparent);

    // One row for each action made here. The table is local: connect keeps its own copy of the
    // effect, so nothing refers to the rows after the loop.
    const struct {
        // Address of the member that receives the new action, so the loop can fill different
        // members with the same code.
        QAction** action;
        const char* name;
        QString caption;
        // May be left empty; the caption then serves as the hint too.
        QString hint;
        bool checkable;
        std::function<void()> effect;
    } own[] = {
        {&ActionOpprettMange, "ActionOpprettMange", QStringLiteral("Mange nye artiklar"),
         QStringLiteral("Mange nye artiklar|Opprett mange nye artiklar"), false, [this] { OpprettMangeArtiklar(); }},
        {&ActionRefreshSubTree, "ActionRefreshSubTree", QStringLiteral("Oppdater"), QStringLiteral("Les inn treet på nytt"),
         false, [this] { RefreshSubTree(); }},
        {&ActionSelectPreviewFormat, "ActionSelectPreviewFormat", QStringLiteral("Velg formatering"),
         QStringLiteral("Velg formatering av utskrift"), false, [this] { SelectPreviewFormat(); }},
        {&ActionDisplayHTMLView, "ActionDisplayHTMLView", QStringLiteral("Vis førehandsvising"),
         QStringLiteral("Vis førehandsvising|Vis førehandsvising"), true, [this] { DisplayHTMLView(); }},
        {&ActionDisplayEditForm, "ActionDisplayEditForm", QStringLiteral("Vis redigeringsskjema"),
         QStringLiteral("Vis redigeringsskjema|Vis redigeringsskjema"), true, [this] { DisplayEditForm(); }},
        {&ActionDisplayTemporaryEditFields, "ActionDisplayTemporaryEditFields", QStringLiteral("Vis mellombels tekst"),
         QStringLiteral("Vis mellombels tekst|Vis mellombels tekst"), true, [this] { DisplayTemporaryEditFields(); }},
        {&ActionDisplayPrintPreview, "ActionDisplayPrintPreview", QStringLiteral("Generer PDF"),
         QStringLiteral("Generer PDF|Generer PDF av artikkel"), false, [this] { PrintArticle(); }},
        {&ActionDisplayCorpus, "ActionDisplayCorpus", QStringLiteral("Søk i korpus"),
         QStringLiteral("Korpus|Søk i korpus"), false, [this] { OpenCorpusWindow(Services(), GetMetaData()); }},
        {&ActionHTMLViewRefresh, "ActionHTMLViewRefresh", QStringLiteral("Frisk opp"), {}, false,
         [this] { RefreshPreview(); }},
        {&ActionHTMLViewCopy, "ActionHTMLViewCopy", QStringLiteral("Kopier"), {}, false,
         [this] { HTMLViewerArtikkel->copy(); }},
        {&ActionHTMLViewPrint, "ActionHTMLViewPrint", QStringLiteral("Skriv ut ..."), {}, false,
         [this] {
             // The margins have to be on the controller's printer before PrintViewer uses it.
             SharedPrintController().Printer().setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
             SharedPrintController().PrintViewer(HTMLViewerArtikkel);
         }},
        {&ActionStatusVisAlle, "ActionStatusVisAlle", QStringLiteral("Vis alle"), {}, true, [this] { FillStatusMenu(); }},
        {&ActionExpandAll, "ActionExpandAll", QStringLiteral("Ekspander alle"), {}, false, [this] { ExpandAllNodes(); }},
        {&ActionCollapsAll, "ActionCollapsAll", QStringLiteral("Fold sammen alle"), {}, false,
         [this] { CollapseAllNodes(); }},
    };
    for (const auto& a : own) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(a.name));
        ZylLeksBrimlexSetActionTexts(action, a.caption, a.hint.isEmpty() ? a.caption : a.hint);
        action->setCheckable(a.checkable);
        // triggered comes from a user's choice, not from setChecked(). UpdateCommands can
        // therefore correct the check marks without running the effects and toggling the panes
        // back.
        connect(action, &QAction::triggered, this, a.effect);
        *a.action = action;
    }
    ActionDisplayEditForm->setChecked(true);

    PopupMenuNy = new QMenu(this);
    PopupMenuNy->setObjectName(QStringLiteral("PopupMenuNy"));
    PopupMenuStatus = new QMenu(this);
    PopupMenuStatus->setObjectName(QStringLiteral("PopupMenuStatus"));
    // The choices depend on the current article and its status, so the menu is rebuilt each time
    // it opens.
    connect(PopupMenuStatus, &QMenu::aboutToShow, this, &TZYLLeksBrimlexViewer::FillStatusMenu);
    PopupMenuHTMLView = new QMenu(this);
    PopupMenuHTMLView->setObjectName(QStringLiteral("PopupMenuHTMLView"));
    // Replaces the text view's built-in context menu with a signal, which opens PopupMenuHTMLView
    // instead.
    HTMLViewerArtikkel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(HTMLViewerArtikkel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuHTMLView->popup(HTMLViewerArtikkel->mapToGlobal(at)); });

    // The preview: the window's colour, a single border, no history, Arial and Courier New.
    HTMLViewerArtikkel->setFrameStyle(QFrame::Box | QFrame::Plain);
    HTMLViewerArtikkel->setLineWidth(1);
    QPalette palette = HTMLViewerArtikkel->palette();
    // Base is the colour a text view paints behind its text, so it takes over the window colour.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    HTMLViewerArtikkel->setPalette(palette);
    // A click on a link must not make the view load the target in place of the article.
    HTMLViewerArtikkel->setOpenLinks(false);
    HTMLViewerArtikkel->document()->setDefaultFont(QFont(QStringLiteral("Arial")));
    // A document's default style sheet only affects HTML set after it, so this has to come before
    // the first setHtml.
    HTMLViewerArtikkel->document()->setDefaultStyleSheet(
        QStringLiteral("pre, code, tt, kbd, samp { font-family: 'Courier New'; }"));
    // Widens a thin handle but keeps a wider one: 1 becomes 3, while 6 stays 6. ArrangePanes
    // subtracts the resulting width.
    SplitterHtmlEdit->setHandleWidth(qMax(SplitterHtmlEdit->handleWidth(), 3));

    SearchDialogStylesheet = new TZylSearchDialog(this);
    SearchDialogStylesheet->setObjectName(QStringLiteral("SearchDialogStylesheet"));
    SearchDialogStylesheet->SetCaption(QStringLiteral("Finn stilark"));
    SearchDialogStylesheet->SetAutoSearch(true);
    // The SQL wildcard for any text, which OnQueryRequest puts in its like condition unless the
    // user types something else.
    SearchDialogStylesheet->SetSearchText(QStringLiteral("%"));
    SearchDialogStylesheet->SetFieldAutoWidth(true);
    // The column alias from the query in OnQueryRequest, in upper case as Oracle reports unquoted
    // names. Renaming the alias means changing this too.
    SearchDialogStylesheet->SetKeyField(QStringLiteral("STILARK"));
    // Hidden from the list but still selected, because SelectPreviewFormat reads HREF from the
    // chosen row.
    SearchDialogStylesheet->HiddenFields() << QStringLiteral("HREF");
    SearchDialogStylesheet->SetSearchTextLabel(QStringLiteral("Stilarknamn"));
    SearchDialogStylesheet->SetMultiSelect(false);
    SearchDialogStylesheet->SetWidth(380);
    SearchDialogStylesheet->SetHeigth(280);
    SearchDialogStylesheet->SetButtonPosition(bpBottom);
    SearchDialogStylesheet->SetButtonWidth(75);
    SearchDialogStylesheet->SetPosition(dpOwnerFormCenter);
    SearchDialogStylesheet->SetReopenPosition(roRelativeLastPosition);
    SearchDialogStylesheet->OnQueryRequest = [](QString& searchText, QString& query) {
        query = QStringLiteral("select namn stilark, href from v_stylesheet where namn like ")
                + ZylQuotedLikePattern(searchText) + QStringLiteral(" and type = 'HTML' order by namn");
    };

    // Comes last because the idle pass dereferences the actions made above.
    commandsIdle_ = std::make_unique<TZylViewerIdleHandler>(TZylIdleEvent(this, &TZYLLeksBrimlexViewer::CommandsIdle));
}

// The idle handler goes first, so no pass runs during the teardown. The exchange leaves
// DatabaseImageList null, so a second call deletes nothing.
void TZYLLeksBrimlexViewer::ReleaseCommands() {
    commandsIdle_.reset();
    delete std::exchange(DatabaseImageList, nullptr);
}

// Meant to run once: each call makes new tool buttons, a new ToolBar2 and a new ControlBar, and
// connects the tree menu again.
void TZYLLeksBrimlexViewer::PlaceCommands() {
    for (const auto& look : kActionLooks) {
        QAction* action = FindAction(QString::fromLatin1(look.name));
        if (!action)
            continue;
        action->setProperty("category", QString::fromLatin1(look.category));
        if (look.image != kNoImage)
            action->setIcon(DatabaseImageList->Icon(look.image));
    }
    // An empty name is a separator; names of actions not made are skipped.
    auto fill = [this](auto* target, std::initializer_list<const char*> names) {
        // A separator is only remembered here and added when a following action is found. Groups
        // without actions thus leave no double or trailing line: if ActionSlettFraTre is not made,
        // one separator stands between ActionRollback and ActionPrevious.
        bool pendingSeparator = false;
        for (const char* name : names) {
            if (!*name) {
                // No separator is wanted at the very start of an empty bar or menu. In
                // ToolBarDatabaseNavigation the leading empty name does count, because
                // ToolButtonNy is already there.
                pendingSeparator = !target->actions().isEmpty();
                continue;
            }
            QAction* action = FindAction(QString::fromLatin1(name));
            if (!action)
                continue;
            if (pendingSeparator)
                target->addSeparator();
            pendingSeparator = false;
            target->addAction(action);
        }
    };

    // Clearing takes the actions out of the menu; those owned by the editor live on and can be
    // added again.
    PopupMenuNy->clear();
    PopupMenuNy->addActions({ActionNew(), ActionOpprettMange});
    ToolButtonNy = new QToolButton(this);
    ToolButtonNy->setObjectName(QStringLiteral("ToolButtonNy"));
    ToolButtonNy->setDefaultAction(ActionNew());
    ToolButtonNy->setMenu(PopupMenuNy);
    // A click on the button itself creates a new article; only the arrow beside it opens the menu.
    ToolButtonNy->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBarDatabaseNavigation->clear();
    ToolBarDatabaseNavigation->addWidget(ToolButtonNy);
    fill(ToolBarDatabaseNavigation,
         {"", "ActionCommit", "ActionRollback", "", "ActionSlettFraTre", "", "ActionPrevious", "ActionNext"});

    QToolBar* toolBar1 = ToolBar1;
    toolBar1->clear();
    fill(toolBar1, {"ActionNyTyding", "ActionNyUndertyding", "ActionNyttUnderoppslag", "", "ActionFlyttFramover",
                    "ActionFlyttBakover", "ActionFlyttTilTydingsbolk"});
    // If none of the tree actions were found, the status button stands first and needs no line
    // before it.
    if (!toolBar1->actions().isEmpty())
        toolBar1->addSeparator();
    ToolButtonStatus = new QToolButton(this);
    ToolButtonStatus->setObjectName(QStringLiteral("ToolButtonStatus"));
    ToolButtonStatus->setIcon(DatabaseImageList->Icon(kImageStatus));
    ToolButtonStatus->setToolTip(QStringLiteral("Status"));
    ToolButtonStatus->setMenu(PopupMenuStatus);
    // The button has no action of its own, so a press opens the menu at once, and its aboutToShow
    // fills it.
    ToolButtonStatus->setPopupMode(QToolButton::InstantPopup);
    toolBar1->addWidget(ToolButtonStatus);

    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->addAction(ActionSelectPreviewFormat);
    ToolButton9 = new QToolButton(this);
    ToolButton9->setObjectName(QStringLiteral("ToolButton9"));
    ToolButton9->setIcon(DatabaseImageList->Icon(kImageCharmap));
    ToolButton9->setToolTip(QStringLiteral("Teiknkart"));
    connect(ToolButton9, &QToolButton::clicked, this, &TZYLLeksBrimlexViewer::ToolButton9Click);
    ToolBar2->addWidget(ToolButton9);
    fill(ToolBar2, {"", "ActionDisplayHTMLView", "ActionDisplayEditForm", "ActionDisplayTemporaryEditFields", "",
                    "ActionDisplayPrintPreview", "", "ActionDisplayCorpus"});

    // The tool bars sit side by side in the control bar at the top.
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    // The code below takes the bars out of this layout and inserts at its top, so the editor must
    // have a vertical box layout by now.
    ZYL_ASSERT(box);
    ControlBar = new QWidget(this);
    ControlBar->setObjectName(QStringLiteral("ControlBar"));
    auto* bars = new QHBoxLayout(ControlBar);
    bars->setContentsMargins(0, 0, 0, 0);
    for (QToolBar* bar : {ToolBarDatabaseNavigation, toolBar1, ToolBar2}) {
        // Each bar leaves the editor's layout before it moves to the control bar, so that only one
        // layout manages it. For ToolBar2, which was never in the box, this does nothing.
        box->removeWidget(bar);
        bar->setParent(ControlBar);
        bars->addWidget(bar);
    }
    // Takes up the spare width, which keeps the bars together at the left.
    bars->addStretch();
    box->insertWidget(0, ControlBar);

    QMenu* treeMenu = PopupMenuRedigerArtikkel;
    treeMenu->clear();
    fill(treeMenu, {"ActionNew", "", "ActionNyTyding", "ActionNyUndertyding", "ActionNyttUnderoppslag", "",
                    "ActionFlyttTilTydingsbolk", "", "ActionEkspanderHeimfesting", "", "ZylActionCopy", "ZylActionCut",
                    "ZylActionPaste", "", "ActionSlettFraTre", "", "ActionRefreshSubTree", "", "ActionExpandAll",
                    "ActionCollapsAll"});
    // The menu may open before the next idle pass, so the rules are run for the node that is
    // focused now.
    connect(treeMenu, &QMenu::aboutToShow, this, &TZYLLeksBrimlexViewer::UpdateAllActions);

    PopupMenuHTMLView->clear();
    PopupMenuHTMLView->addActions({ActionHTMLViewRefresh, ActionHTMLViewCopy, ActionHTMLViewPrint});
}

// ------------------------------------------------------------------ enable rules

// One idle pass runs every enable rule of the editor's actions.
void TZYLLeksBrimlexViewer::CommandsIdle(QObject*, bool&) { UpdateAllActions(); }

// UpdateCommands also runs alone, after a pane or field group has been switched.
void TZYLLeksBrimlexViewer::UpdateAllActions() {
    UpdateTreeActions();
    ActionFlyttFramoverUpdate();
    ActionFlyttBakoverUpdate();
    ActionFlyttTilTydingsbolkUpdate();
    ActionEkspanderHeimfestingUpdate();
    UpdateCommands();
}

void TZYLLeksBrimlexViewer::UpdateCommands() {
    // The tree view may not exist yet, so it is tested before it is asked for its focused node.
    const bool focused = treeview_ && treeview_->GetFocusedNode();
    ActionExpandAll->setEnabled(focused);
    ActionCollapsAll->setEnabled(focused);
    // Qt flips a checkable action by itself on a click. Reading the mark from the pane keeps the
    // two in step, also when the pane was changed in another way.
    ActionDisplayHTMLView->setChecked(!HTMLViewerArtikkel->isHidden());
    ActionDisplayEditForm->setChecked(!PanelClientPCParent->isHidden());
    // The set holds what is hidden, so the mark is the opposite: checked as long as group 0 is not
    // in it.
    ActionDisplayTemporaryEditFields->setChecked(!hiddenFieldGroups_.contains(0));
    // The record actions have asked about pending changes this pass ("Ny artikkel" is
    // enabled exactly without them), and they survive a lost connection.
    ActionOpprettMange->setEnabled(MangeNyeArtiklarEnabled(!ActionNew()->isEnabled()));
}

void TZYLLeksBrimlexViewer::OpprettMangeArtiklar() {
    // Each run gets a new controller, which is pointed at this editor's meta controller before the
    // dialog uses it.
    const zyl::Ref<IZYLMetaControllerEx> controller = TZYLInterfacedMetaController::Create();
    controller->SetMetaController(MetaController());
    RunMangeNyeArtiklar(Services(), controller, GetMetaData());
}

// ------------------------------------------------------------------ status

void TZYLLeksBrimlexViewer::FillStatusMenu() {
    // The status items belong to the menu and go away with the clearing. ActionStatusVisAlle
    // belongs to the editor, so it survives with its check mark and is added first again.
    PopupMenuStatus->clear();
    PopupMenuStatus->addAction(ActionStatusVisAlle);
    PopupMenuStatus->addSeparator();
    const QString id = CurrentObjectID();
    // Without an article or an open data set the menu offers nothing but the show-all switch.
    if (id.isEmpty() || !OracleDataSet->isActive())
        return;
    // The id is turned into a number before it becomes part of the SQL text. 'Sletta' is left out,
    // so that status cannot be chosen from this menu.
    const std::unique_ptr<platform::DataSet> next = Services()->OpenDataSet(
        QStringLiteral("select neste_status, mogleg from v_artikkel_neste_status where artikkel_id = ")
        + QString::number(ZylStrToInt(id)) + QStringLiteral(" and neste_status <> 'Sletta' order by rekkefolge"));
    const QString current = GetStatus();
    // Decides whether statuses that cannot be chosen now are listed as well, greyed out.
    const bool all = ActionStatusVisAlle->isChecked();
    for (next->first(); !next->eof(); next->next()) {
        const QString status = next->field(0)->asString();
        const bool possible = next->field(1)->asInteger() == 1;
        // Qt reads "&" as a mnemonic: the caption doubles it, the data keeps the status.
        QAction* item = PopupMenuStatus->addAction(QString(status).replace(u'&', QStringLiteral("&&")));
        item->setData(status);
        item->setCheckable(true);
        item->setChecked(status == current);
        item->setEnabled(possible);
        // With "Vis alle" off, a status with mogleg 0 is left out unless it is the current one,
        // which stays visible, checked and disabled. With it on, the same status is shown but
        // disabled.
        item->setVisible(possible || all || status == current);
        connect(item, &QAction::triggered, this, [this, item] { SetStatus(item->data().toString()); });
    }
}

void TZYLLeksBrimlexViewer::SetStatus(const QString& status) {
    const int id = ZylStrToInt(CurrentObjectID());
    // Pending edits are posted before the procedure changes the article and refreshRecord reads
    // the row back.
    PostPendingEdits();
    {
        // The wait object lives only within these braces, so it is released after the call, also
        // when the procedure throws.
        const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
        OraclePackageRediger->callProcedure(QStringLiteral("sett_status"),
                                            platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), id},
                                                                {QStringLiteral("STATUS"), status}});
    }
    // The procedure changed the row behind the data set's back, so the record is fetched again.
    // Had the call thrown, neither this nor the commit would be reached.
    OracleDataSet->refreshRecord();
    Commit();
    // The header shows the status and its history.
    subArtikkel_->ReloadArticle();
    RefreshEditability();
}

// ------------------------------------------------------------------ preview and panes

void TZYLLeksBrimlexViewer::PrintArticle() {
    const zyl::Ref<IZYLLeksBrimlexArticlePrinter> printer =
        zyl::queryInterface<IZYLLeksBrimlexArticlePrinter>(zylleksbrimlex::PrintHandler());
    // The registered print handler may be absent or lack this interface; the command then does
    // nothing.
    if (printer)
        printer->PrintArticle(Services(), Table()->Schema(), CurrentObjectID());
}

void TZYLLeksBrimlexViewer::SelectPreviewFormat() {
    // The default is set before the dialog opens, so cancelling leaves the default style sheet and
    // not the one chosen earlier.
    SetDefaultStylesheet();
    SearchDialogStylesheet->SetDBServices(Services());
    if (!SearchDialogStylesheet->Execute())
        return;
    xslt_->SetStylesheetURL(SearchDialogStylesheet->GetFieldValue(QStringLiteral("HREF")).toString());
}

void TZYLLeksBrimlexViewer::DisplayHTMLView() {
    // Painting is held back until both the visibility and the splitter sizes are in place, which
    // avoids drawing the step between them.
    PanelRight->setUpdatesEnabled(false);
    // isHidden() gives the opposite of the present state, so this toggles the pane.
    HTMLViewerArtikkel->setVisible(HTMLViewerArtikkel->isHidden());
    ArrangePanes();
    PanelRight->setUpdatesEnabled(true);
    UpdateCommands();
    // Has to follow the toggle, because RefreshPreview reads the pane's hidden flag: a pane just
    // shown gets the article, one just hidden gets an empty text.
    RefreshPreview();
}

// Works like DisplayHTMLView but leaves out the preview refresh, since the article and the
// preview's visibility are unchanged.
void TZYLLeksBrimlexViewer::DisplayEditForm() {
    PanelRight->setUpdatesEnabled(false);
    PanelClientPCParent->setVisible(PanelClientPCParent->isHidden());
    ArrangePanes();
    PanelRight->setUpdatesEnabled(true);
    UpdateCommands();
}

void TZYLLeksBrimlexViewer::DisplayTemporaryEditFields() {
    // remove() tells whether 0 was in the set, so it is test and change in one. From an empty set
    // it returns false and the group becomes hidden; from {0} it returns true and the group is
    // shown again.
    if (hiddenFieldGroups_.remove(0)) {
        ShowFieldGroupAll(0);
    } else {
        hiddenFieldGroups_.insert(0);
        HideFieldGroupAll(0);
    }
    UpdateCommands();
}

// ------------------------------------------------------------------ tree

void TZYLLeksBrimlexViewer::RefreshSubTree() {
    const zyl::Ref<IZylTreeNode> node = treeview_ ? treeview_->GetFocusedNode() : zyl::Ref<IZylTreeNode>();
    if (!node)
        return;
    // Read before the reload so that it can be put back afterwards. Only the focused node's own
    // state is restored here, not that of the nodes below it.
    const bool expanded = node->GetExpanded();
    node->Reload();
    node->SetExpanded(expanded);
}

// Works from the focused node and not from the root; without a focused node nothing happens.
// CollapseAllNodes follows the same rule.
void TZYLLeksBrimlexViewer::ExpandAllNodes() {
    if (const zyl::Ref<IZylTreeNode> node = treeview_ ? treeview_->GetFocusedNode() : zyl::Ref<IZylTreeNode>())
        node->ExpandAll();
}

void TZYLLeksBrimlexViewer::CollapseAllNodes() {
    if (const zyl::Ref<IZylTreeNode> node = treeview_ ? treeview_->GetFocusedNode() : zyl::Ref<IZylTreeNode>())
        node->CollapseAll();
}

void TZYLLeksBrimlexViewer::ToolButton9Click() { ShowCharmap(Services()); }
