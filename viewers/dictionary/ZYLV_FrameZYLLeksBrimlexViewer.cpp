/*
 * Builds and drives an editor for one dictionary article: a tree of its parts on the left,
 * sub-editors and an HTML view on the right. The constructor makes the widgets, the data set and
 * the server packages; the first BrowserChanged then makes the sub-editors and the tree, which
 * LoadObject uses without testing them, so it must have run before an article is loaded.
 * LoadObject turns the current object id into a filter shared with the root node, reloads the
 * tree, picks the node to focus and refreshes editability and preview. New articles are made under
 * a savepoint in the session's transaction, and createdArticleId_ links that step to the next
 * ShowObject. Reloading after a rollback checks whether the article still exists before showing it
 * again.
 */
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylObjectViewer.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Package.h"
#include "platform/Query.h"
#include "schema/Fra_MetaTreeview.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_TreeviewEvents.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/dictionary/LeksBrimlexTreeRules.h"
#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexVelgTrenode.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubLemma.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubTilvising.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelLaas.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelOperasjonar.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexDockSites.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftGenerer.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexNyArtikkelDialog.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeviewEventHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumWidth = 650;
// CreateArticle sets this savepoint and both of its error paths roll back to it, so the three uses
// must keep the same name.
const QString kCreateSavepoint = QStringLiteral("CREATENEWARTIKKEL");

// Exception carries its text as a QString and is asked for it directly; for other exceptions the
// bytes of what() are read as UTF-8.
QString errorText(const std::exception& e) {
    if (const auto* exception = dynamic_cast<const Exception*>(&e))
        return exception->message();
    return QString::fromUtf8(e.what());
}

// The first child of node with that type, loading the children first.
zyl::Ref<IZylTreeNode> firstChildOfType(const zyl::Ref<IZylTreeNode>& node, BrimlexNode type) {
    // Node types are compared by reference, so the lookup must give the same type object the tree
    // gives its nodes. Without a wanted type the search stops here, since an empty reference could
    // otherwise match a child that has no type.
    const zyl::Ref<IZylTreeNodeType>& wanted = BrimlexNodeType(type);
    if (!wanted)
        return {};
    // Must come before the loop: a node whose children were not yet loaded could report too few
    // and the search would miss them.
    node->LoadChildrenIfNeeded();
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (node->GetChild(i)->GetNodeType() == wanted)
            return node->GetChild(i);
    return {};
}

} // namespace

// The order of the steps matters. The table ids come first, from the metadata, and CreateForm has
// to run before HTMLViewerArtikkel is hidden because it makes that widget. PlaceCommands comes
// last, since it puts the actions made so far onto the tool bars and menus. Nothing here needs a
// browser; what does waits for BrowserChanged.
TZYLLeksBrimlexViewer::TZYLLeksBrimlexViewer(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId, QStringLiteral("ZYLLeksBrimlexViewer")) {
    TZylMetaData_Table* table = Table();
    ZYL_ASSERT(table);
    const zyl::Ref<IZYLMetaData> metaData = GetMetaData();
    ZYL_ASSERT(metaData);
    // The same class serves two tables, and the table name decides which. Opened on
    // V_DEFINISJONSDEL the ids handed to the editor are sense block ids; on another table they are
    // article ids.
    definitionMode_ = table->GetNameWithoutSchema() == QStringLiteral("V_DEFINISJONSDEL");
    metaordbokArtikkelTableId_ =
        metaData->TableByName(QStringLiteral("V_ARTIKKEL"), QStringLiteral("ZYL_LEKS_METAORDBOK"))->TableID();
    // In definition mode tableId names the sense block table, so the article table is looked up in
    // the same schema. Otherwise tableId is itself the article table.
    artikkelTableId_ = definitionMode_ ? metaData->TableByName(QStringLiteral("V_ARTIKKEL"), table->Schema())->TableID()
                                       : tableId;
    xslt_ = new TZylXSLT(this);
    xslt_->SetValidateOnParse(false);
    xslt_->SetResolveExternals(true);
    CreateForm();
    velgTrenode_ = new TZYLLeksBrimlexVelgTrenode(this);
    CreateTreeActions();
    HTMLViewerArtikkel->hide();
    ArrangePanes();
    CreateCommands();
    PlaceCommands();
}

// treeviewEventHandler_ is still empty if the editor is destroyed before its first BrowserChanged,
// hence the test before ForgetEditor.
TZYLLeksBrimlexViewer::~TZYLLeksBrimlexViewer() {
    ReleaseCommands();
    ReleaseTreeActions();
    // The tree's event system may outlive the editor for a moment (it holds its
    // listeners while it tells them): its events must find no editor.
    if (treeviewEventHandler_)
        treeviewEventHandler_->ForgetEditor();
}

// Makes the data objects first, then the record actions working on OracleDataSet, then the
// widgets. The tool bar needs the actions, and each splitter needs its panes added from left to
// right, because the order of creation under a splitter is their order on screen.
void TZYLLeksBrimlexViewer::CreateForm() {
    setMinimumWidth(kMinimumWidth);

    OracleDataSet = new platform::DataSet(this);
    OracleDataSet->setObjectName(QStringLiteral("OracleDataSet"));
    // Both joins are inner joins: an article without a matching editor row or status row gives no
    // row at all, not a row with empty fields. GetArtikkeltype and GetStatus read the columns
    // ARTIKKELTYPE and STATUS by name, so the alias "status" must stay.
    OracleDataSet->setSql(QStringLiteral(
        "SELECT t1.artikkel_id, t1.artikkeltype, t1.oppslag, t1.sortform, t1.sort_rekke, t2.person_id redaktor, "
        "t3.status status, t3.person_id status_signatur, t3.dato status_dato, t1.ROWID\n"
        "FROM  v_artikkel t1, v_artikkel_redaktor t2, v_status_historie t3\n"
        "WHERE  t1.artikkel_id = :ID and t1.redaktor_id = t2.redaktor_id and t1.status_id = t3.status_id"));
    OracleDataSet->declareVariable(QStringLiteral("ID"), platform::otInteger);
    // Posting a record must not end the transaction, or a later rollback could no longer take the
    // change back.
    OracleDataSet->setCommitOnPost(false);
    LaasArtikkelVedEndring(OracleDataSet);
    OraclePackageRediger = new platform::Package(this);
    OraclePackageRediger->setObjectName(QStringLiteral("OraclePackageRediger"));
    OraclePackageRediger->setPackageName(QStringLiteral("rediger"));
    OraclePackageXML = new platform::Package(this);
    OraclePackageXML->setObjectName(QStringLiteral("OraclePackageXML"));
    OraclePackageXML->setPackageName(QStringLiteral("xml"));
    // The logon name goes to the server as a bound value.
    QueryPerson = new platform::Query(this);
    QueryPerson->setObjectName(QStringLiteral("QueryPerson"));
    // The bound name is put in upper case but the column is not, so a row is found only if
    // brukarnamn is stored in upper case.
    QueryPerson->setSql(QStringLiteral("select person_id from v_person where brukarnamn = upper(:brukarnamn)"));
    QueryPerson->declareVariable(QStringLiteral("brukarnamn"), platform::otString);

    recordActions_ = new TZylRecordActions(this, OracleDataSet);
    recordActions_->NewAction->setObjectName(QStringLiteral("ActionNew"));
    recordActions_->SaveAction->setObjectName(QStringLiteral("ActionCommit"));
    recordActions_->UndoAction->setObjectName(QStringLiteral("ActionRollback"));
    recordActions_->PreviousAction->setObjectName(QStringLiteral("ActionPrevious"));
    recordActions_->NextAction->setObjectName(QStringLiteral("ActionNext"));
    CreateMoveActions();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBarDatabaseNavigation = new QToolBar(this);
    ToolBarDatabaseNavigation->setObjectName(QStringLiteral("ToolBarDatabaseNavigation"));
    ToolBarDatabaseNavigation->addAction(ActionNew());
    ToolBarDatabaseNavigation->addSeparator();
    ToolBarDatabaseNavigation->addAction(ActionCommit());
    ToolBarDatabaseNavigation->addAction(ActionRollback());
    ToolBarDatabaseNavigation->addSeparator();
    ToolBarDatabaseNavigation->addAction(ActionPrevious());
    ToolBarDatabaseNavigation->addAction(ActionNext());
    layout->addWidget(ToolBarDatabaseNavigation);

    SplitterTreeView = new QSplitter(Qt::Horizontal, this);
    SplitterTreeView->setObjectName(QStringLiteral("SplitterTreeView"));
    SplitterTreeView->setChildrenCollapsible(false);
    layout->addWidget(SplitterTreeView, 1);
    PanelLeft = new QWidget(SplitterTreeView);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    auto* leftLayout = new QVBoxLayout(PanelLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    FraMetaTreeview = new TfraMetaTreeview(PanelLeft);
    FraMetaTreeview->setObjectName(QStringLiteral("FraMetaTreeview"));
    leftLayout->addWidget(FraMetaTreeview);
    PanelRight = new QWidget(SplitterTreeView);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    // Index 1 is PanelRight, added after PanelLeft. It gets the extra width when the window grows,
    // while the tree keeps its own.
    SplitterTreeView->setStretchFactor(1, 1);

    auto* rightLayout = new QVBoxLayout(PanelRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    SplitterHtmlEdit = new QSplitter(Qt::Horizontal, PanelRight);
    SplitterHtmlEdit->setObjectName(QStringLiteral("SplitterHtmlEdit"));
    SplitterHtmlEdit->setChildrenCollapsible(false);
    rightLayout->addWidget(SplitterHtmlEdit);
    HTMLViewerArtikkel = new TZylLeksBrimlexHtmlView(SplitterHtmlEdit);
    HTMLViewerArtikkel->setObjectName(QStringLiteral("HTMLViewerArtikkel"));
    PanelClientPCParent = new QWidget(SplitterHtmlEdit);
    PanelClientPCParent->setObjectName(QStringLiteral("PanelClientPCParent"));
    auto* clientLayout = new QVBoxLayout(PanelClientPCParent);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    DockSites = new TZylLeksBrimlexDockSites(this);
    clientLayout->addWidget(DockSites);
}

// IZylLeksOrdbokViewer is answered here; a request for another interface goes on to the base
// class.
bool TZYLLeksBrimlexViewer::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylLeksOrdbokViewer>(this, iid, out)
           || TZylCommonBasicObjectViewer::queryInterface(iid, out);
}

// Database access in this class goes through here, so a call made before a browser is attached
// stops at the assertion instead of using an empty reference further on.
zyl::Ref<IZylDBServices> TZYLLeksBrimlexViewer::Services() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT_MSG(services, QStringLiteral("The editor has no browser"));
    return services;
}

// ------------------------------------------------------------------ the browser

void TZYLLeksBrimlexViewer::BrowserChanged() {
    // The base class is told about every change of browser, while the set-up below runs on the
    // first one only. Later loads fetch the current services again through Services().
    TZylCommonBasicObjectViewer::BrowserChanged();
    if (subViewersCreated_)
        return;
    // Set before the set-up starts, so a nested BrowserChanged returns above and does not make a
    // second set of sub-editors.
    subViewersCreated_ = true;
    CreateSubViewers();
    subArtikkel_->SetFocus();
    LocalizeActions();
    ReadPasteTargets();
    SetUpTree();
    BindTreeViewHandler();
    SetDefaultStylesheet();
    ApplyHiddenFieldGroups();
    readOnly_ = false;
}

// The sub-editors are made and docked in the order SubViewers() returns them. subTilvising_ gets
// its database services before it is docked; the others get theirs in LoadObject, which also
// renews this one's.
void TZYLLeksBrimlexViewer::CreateSubViewers() {
    subArtikkel_ = new TZylLeksBrimlexArtikkelViewer(this);
    DockSubViewer(subArtikkel_, 0);
    subLemma_ = new TZylLeksBrimlexLemmaViewer(this);
    DockSubViewer(subLemma_, 0);
    subHakeparentes_ = new TZylLeksBrimlexHakeparentesViewer(this);
    DockSubViewer(subHakeparentes_, 0);
    subDefinisjon_ = new TZylLeksBrimlexDefinisjonViewer(this);
    DockSubViewer(subDefinisjon_, 0);
    subTilvising_ = new TZylLeksBrimlexTilvisingViewer(this);
    subTilvising_->SetDBServices(Services());
    DockSubViewer(subTilvising_, 0);
    subSorterar_ = new TZylLeksBrimlexSubSorterar(this);
    DockSubViewer(subSorterar_, 0);
}

// The list is empty until the first BrowserChanged. Testing subArtikkel_ is enough to tell,
// because it is the first one created and the others follow in the same method.
QList<TZylLeksBrimlexSubViewer*> TZYLLeksBrimlexViewer::SubViewers() const {
    if (!subArtikkel_)
        return {};
    return {subArtikkel_, subLemma_, subHakeparentes_, subDefinisjon_, subTilvising_, subSorterar_};
}

// Asks the server once for each PasteKind and appends one entry per kind, even an empty one. An
// entry's position therefore equals the numeric value of its kind: kind 2 is pasteTargets_[2].
// Skipping an empty answer would shift those after it.
void TZYLLeksBrimlexViewer::ReadPasteTargets() {
    const zyl::Ref<IZylDBServices> services = Services();
    pasteTargets_.clear();
    for (int kind = 0; kind < int(PasteKind::Count); ++kind)
        pasteTargets_ << services->SelectString(QStringLiteral("select referanse.tabell_stotter('")
                                                    + QString::fromLatin1(PasteKindName(PasteKind(kind)))
                                                    + QStringLiteral("') stotter from dual"),
                                                QString());
}

void TZYLLeksBrimlexViewer::SetUpTree() {
    treeview_ = FraMetaTreeview->CreateTreeview(Services(), Table()->Schema());
    treeviewEventHandler_ = zyl::Ref<TLeksBrimlexTreeviewEventHandler>(new TLeksBrimlexTreeviewEventHandler(this));
    // The handler is attached before the root node is made, so it is already listening when nodes
    // first appear.
    treeview_->GetEventSystem()->AddHandler(treeviewEventHandler_);
    treeview_->SetMultiSelect(true);
    treeViewSystem_ = zyl::queryInterface<IZylTreeViewSystem>(GetMetaData()->GetTreeViewSystem());
    // Runs before the root node asks BrimlexNodeType for its type.
    LookUpNodeTypes(treeViewSystem_);
    RegisterArticleNodeHandler(treeViewSystem_);
    rootNode_ = treeview_->CreateRootNode(BrimlexNodeType(BrimlexNode::Artiklar));
    filter_ = zyl::Ref<ILeksBrimlexArtikkelFilter>(new TLeksBrimlexArtiklerCustomInformation);
    // The root node and filter_ share one object. LoadObject and ClearTree change the filter
    // through filter_, and the root's next Reload works with the new condition.
    rootNode_->SetCustomData(filter_);
}

void TZYLLeksBrimlexViewer::DockSubViewer(QWidget* subViewer, quint8 position) {
    DockSites->DockSubViewer(subViewer, position);
}

// ------------------------------------------------------------------ loading

void TZYLLeksBrimlexViewer::ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>& argument) {
    // Taking the id also clears it, so the marker holds for one call only. With "812" marked,
    // ShowObject("812") without an argument returns early if 812 is the current object;
    // ShowObject("813") takes the normal way, and a later ShowObject("812") does too.
    const QString created = std::exchange(createdArticleId_, QString());
    // The browser shows the row of the article just created: it is shown already, with
    // its changes, which are not to be saved or lost by leaving it for itself.
    if (!created.isEmpty() && objectId == created && CurrentObjectID() == created && !argument)
        return;
    TZylCommonBasicObjectViewer::ShowObject(objectId, argument);
}

// Brings the whole editor in line with the current object id: empties the tree, hands services and
// ids to the sub-editors, opens the header row, reloads the tree for one article and focuses a
// node. An empty id is valid and leaves an empty editor.
void TZYLLeksBrimlexViewer::LoadObject() {
    QString id = CurrentObjectID();
    // Done before the id is checked, so a refused id leaves an empty tree and not the previous
    // article's.
    ClearTree();
    // Ids are spliced into the statements below: only whole numbers get there, and a
    // refused one leaves no current object behind.
    if (!id.isEmpty()) {
        try {
            // Called only for the exception it raises; the number itself is not used. An id such
            // as "12 or 1=1" is refused here.
            ZylStrToInt(id);
        } catch (const EConvertError&) {
            SetCurrentObjectID(QString());
            throw;
        }
    }
    const zyl::Ref<IZylDBServices> services = Services();
    subArtikkel_->SetDBServices(services);
    subLemma_->SetDBServices(services);
    subHakeparentes_->SetDBServices(services);
    subDefinisjon_->SetDBServices(services);
    subTilvising_->SetDBServices(services);
    subSorterar_->SetDBServices(services);

    // In definition mode the id shown is a sense block's: the sub-editors get the id of
    // the article holding it, and the header and sorters are read once, for that article.
    QString senseBlockId;
    // Example: sense block 57 belongs to article 812. senseBlockId becomes "57" and id becomes
    // "812", which is also set as the current object, because RefreshEditability and Commit pass
    // CurrentObjectID() to functions that take an article. If no article is found, id is empty and
    // the method ends in the branch for an empty editor.
    if (definitionMode_ && !id.isEmpty()) {
        senseBlockId = id;
        id = services->SelectString(
            QStringLiteral("select artikkel_id from v_definisjonsdel where definisjon_id = ") + ZylQuotedSQLText(senseBlockId), QString());
        SetCurrentObjectID(id);
    }
    subArtikkel_->SetArtikkelId(id);
    // An empty id gives 0 here, since toInt() returns 0 for text that is not a number.
    subSorterar_->SetArtikkelId(id.toInt());
    // Closed before the ID variable is changed. For an empty id it also stays closed, and
    // GetArtikkeltype and GetStatus then return empty strings and not the values of the previous
    // article.
    OracleDataSet->close();
    ReadCurrentPersonId();

    if (!senseBlockId.isEmpty() && id.isEmpty()) {
        // No article holds it: the empty tree has no such sense block to find.
        rootNode_->FindChild(senseBlockId, BrimlexNodeType(BrimlexNode::Definisjon), 4, true);
    }
    if (id.isEmpty()) {
        // The refreshes are needed without an article too: the read-only state of the previous one
        // would otherwise remain. With an empty id no question goes to the server and the editor
        // becomes writable.
        RefreshEditability();
        RefreshPreview();
        return;
    }

    OracleDataSet->setVariable(QStringLiteral("ID"), id.toInt());
    OracleDataSet->open();
    // The filter has to be set before Reload, which reads the children again, and FindChild can
    // find the article node only after that.
    filter_->SetFilter(QStringLiteral("T1.ARTIKKEL_ID = ") + ZylQuotedSQLText(id));
    rootNode_->Reload();
    articleNode_ = rootNode_->FindChild(id, BrimlexNodeType(BrimlexNode::Artikkel), 2, true);
    subLemma_->SetArtikkelNode(articleNode_);
    subHakeparentes_->SetArtikkelNode(articleNode_);

    const zyl::Ref<IZylTreeNode> current = WalkToFocusedNode(senseBlockId);
    // Expansion comes before focus, and selection is set separately from focus because the tree
    // allows several selected nodes.
    current->SetExpanded(true);
    treeview_->SetFocusedNode(current);
    current->SetSelected(true);
    RefreshEditability();
    RefreshPreview();
}

// Lets go of the article node here and in the sub-editors before the nodes are deleted, so that
// these members do not keep pointing at nodes no longer in the tree.
void TZYLLeksBrimlexViewer::ClearTree() {
    filter_->SetFilter(QString());
    articleNode_.reset();
    subLemma_->SetArtikkelNode({});
    subHakeparentes_->SetTreeNode({});
    subDefinisjon_->SetTreeNode({});
    rootNode_->DeleteChildren();
}

// Goes article, sense group, first sense block, first sub-sense, expanding on the way, and returns
// the deepest one reached. An article without a sense group gives the article node, and an empty
// group gives the group. The node returned as a sub-sense is not expanded here; LoadObject does
// that.
zyl::Ref<IZylTreeNode> TZYLLeksBrimlexViewer::WalkToFocusedNode(const QString& senseBlockId) {
    zyl::Ref<IZylTreeNode> current = articleNode_;
    current->SetExpanded(true);
    const zyl::Ref<IZylTreeNode> senses = firstChildOfType(current, BrimlexNode::Definisjonar);
    if (!senses)
        return current;
    current = senses;
    current->SetExpanded(true);
    // In definition mode the block asked for is wanted, not the first one, so it is searched for
    // below the sense group by its id.
    if (definitionMode_)
        return current->FindChild(senseBlockId, BrimlexNodeType(BrimlexNode::Definisjon), 4, true);
    const zyl::Ref<IZylTreeNode> senseBlock = firstChildOfType(current, BrimlexNode::Definisjon);
    if (!senseBlock)
        return current;
    current = senseBlock;
    current->SetExpanded(true);
    if (const zyl::Ref<IZylTreeNode> subSense = firstChildOfType(current, BrimlexNode::Definisjon))
        current = subSense;
    return current;
}

void TZYLLeksBrimlexViewer::ReadCurrentPersonId() {
    QueryPerson->setVariable(QStringLiteral("brukarnamn"), Services()->GetLogonUsername());
    QueryPerson->execute();
    // A logon name without a person row gives an empty id, not an error.
    currentPersonId_ = QueryPerson->eof() ? QString() : QueryPerson->fieldAsString(0);
    QueryPerson->close();
}

// ------------------------------------------------------------------ new article

QString TZYLLeksBrimlexViewer::GetNewObjectId() {
    TZylLeksBrimlexNyArtikkelDialog* dialog = GetNyArtikkelDialog();
    // Services and mode are set on every call, so nothing left from an earlier use of the dialog
    // decides them.
    dialog->SetDBServices(Services());
    dialog->SetSubArticleMode(false);
    // Cancelling returns before the server is called, so the transaction is untouched.
    if (dialog->exec() != QDialog::Accepted)
        return {};
    const QString id = CreateArticle(dialog->GetArticleType(), dialog->GetOppslagsform(), dialog->GetHomografnr(),
                                     dialog->GetMetaordbokId());
    if (!id.isEmpty())
        AddToBrowserList(id);
    return id;
}

// An empty result means the failure has already been shown to the user, so callers must test for
// it and need not report it again. EAbort is the exception: it is passed on.
QString TZYLLeksBrimlexViewer::CreateArticle(const QString& artikkeltype, const QString& ord, int homografnr,
                                             int metaordbokId) {
    const zyl::Ref<IZylDBServices> services = Services();
    // Changes to other articles may be waiting in the same transaction. Going back to a savepoint
    // undoes this call alone, where a full rollback would lose them as well.
    services->Savepoint(kCreateSavepoint);
    try {
        platform::NamedArgs args{{QStringLiteral("ARTIKKELTYPE"), artikkeltype},
                                 {QStringLiteral("ORD"), ord},
                                 {QStringLiteral("HOMOGRAFNR"), homografnr}};
        // The argument is left out altogether when there is no meta article, so neither 0 nor a
        // negative number is sent as an id.
        if (metaordbokId > 0)
            args.append(QStringLiteral("METAORDBOK_ID"), metaordbokId);
        return QString::number(OraclePackageRediger->callIntegerFunction(QStringLiteral("NY_ARTIKKEL"), args));
    } catch (const EAbort&) {
        // This handler must stand before the general one, which would show a message and swallow
        // the abort.
        services->RollbackToSavepoint(kCreateSavepoint);
        throw;
    } catch (const std::exception& e) {
        services->RollbackToSavepoint(kCreateSavepoint);
        ZylShowMessage(errorText(e));
        return {};
    }
}

// Adding the row is optional: a browser without the insert interface is left alone, and an error
// is dropped because the article already exists in the transaction.
void TZYLLeksBrimlexViewer::AddToBrowserList(const QString& articleId) {
    try {
        const zyl::Ref<IZYLObjectViewerBrowser> browser = GetBrowser();
        const auto inserts = zyl::queryInterface<IZYLObjectViewerBrowser_WithInsertMethods>(browser);
        if (!inserts)
            return;
        inserts->BeginInserts();
        // The browser is given the article id together with the rowid, read back from the view.
        // The row is visible though not committed, because the query runs in the session that made
        // it.
        inserts->AddInsert(articleId, Services()->SelectString(
                                          QStringLiteral("select rowid from v_artikkel where artikkel_id = ") + ZylQuotedSQLText(articleId),
                                          QString()));
        inserts->EndInserts(true, 1, {});
        // Set before Next, because moving the browser is what can lead it to ask for the new row;
        // ShowObject must find the mark by then. A failure further up leaves the mark unset.
        createdArticleId_ = articleId;
        browser->Next(false);
    } catch (const std::exception&) {
        // The article stands whether or not the list shows it.
    }
}

// The count sees the session's own uncommitted rows, so an article made but not yet saved counts
// as existing until a rollback removes it. No result counts as 0, thus as missing.
bool TZYLLeksBrimlexViewer::ArticleExists(const QString& articleId) {
    return Services()->SelectInteger(
               QStringLiteral("select count(*) from v_artikkel where artikkel_id = ") + ZylQuotedSQLText(articleId), 0)
           > 0;
}

// ------------------------------------------------------------------ transaction

void TZYLLeksBrimlexViewer::Commit() {
    // The base class commits first, so the caption and the preview are read afterwards, from the
    // saved state. The present caption is handed to SelectString as the fallback value.
    TZylCommonBasicObjectViewer::Commit();
    // The article's caption is its headword, which the save may have changed.
    if (articleNode_ && !CurrentObjectID().isEmpty())
        articleNode_->SetCaption(Services()->SelectString(
            QStringLiteral("select formater.artikkel_oppslag(") + ZylQuotedSQLText(CurrentObjectID()) + QStringLiteral(")"),
            articleNode_->GetCaption()));
    RefreshPreview();
}

void TZYLLeksBrimlexViewer::Rollback() { TZylCommonBasicObjectViewer::Rollback(); }

void TZYLLeksBrimlexViewer::ReloadObject() {
    // Kept in a local variable because the current object is closed on the next line, and the id
    // is still needed to ask whether the article exists and to show it again.
    const QString id = CurrentObjectID();
    CloseCurrentObject(false);
    if (!id.isEmpty() && !ArticleExists(id)) {
        // A new article the rollback took away: nothing to show, and no row for it.
        TZylCommonBasicObjectViewer::ShowObject(QString(), {});
        try {
            if (const auto remover = zyl::queryInterface<IZYLObjectViewerBrowser_WithRemoveMethod>(GetBrowser()))
                remover->RemoveCurrentObject();
        } catch (const std::exception&) {
            // A list without the row (or without a search) has nothing to remove.
        }
        return;
    }
    // Goes straight to the base class, so the mark for a newly created article is neither tested
    // nor used up by a reload.
    TZylCommonBasicObjectViewer::ShowObject(id, {});
}

// ------------------------------------------------------------------ editability

void TZYLLeksBrimlexViewer::RefreshEditability() {
    const QString id = CurrentObjectID();
    bool readOnly = false;
    if (!id.isEmpty()) {
        // Only the answer 1 makes the article editable. Another number, or the default 0 when
        // nothing comes back, gives read-only, so a missing answer locks the article.
        readOnly = Services()->SelectInteger(
                       QStringLiteral("select rediger.kan_endre_artikkel(") + ZylQuotedSQLText(id) + QStringLiteral(") from dual"), 0)
                   != 1;
    }
    SetReadOnlyAll(readOnly);
}

// Keeps the flag behind IsReadOnly(), the header data set and the sub-editors in the same state;
// setting one of them alone would let them disagree. It can be called before the sub-editors
// exist, which is why each pointer is tested.
void TZYLLeksBrimlexViewer::SetReadOnlyAll(bool value) {
    readOnly_ = value;
    OracleDataSet->setReadOnly(value);
    // The casts give the list one element type, without which the loop could not deduce it from
    // the different classes.
    for (TZylLeksBrimlexSubViewer* subViewer : {static_cast<TZylLeksBrimlexSubViewer*>(subArtikkel_),
                                               static_cast<TZylLeksBrimlexSubViewer*>(subLemma_),
                                               static_cast<TZylLeksBrimlexSubViewer*>(subDefinisjon_),
                                               static_cast<TZylLeksBrimlexSubViewer*>(subHakeparentes_),
                                               static_cast<TZylLeksBrimlexSubViewer*>(subTilvising_),
                                               static_cast<TZylLeksBrimlexSubViewer*>(subSorterar_)})
        if (subViewer)
            subViewer->SetReadOnly(value);
}

// ------------------------------------------------------------------ services

TImageList* TZYLLeksBrimlexViewer::GetSmallImages() { return MetaController()->GetSmallImages(); }

zyl::Ref<IZYLMetaData> TZYLLeksBrimlexViewer::GetMetaData() { return MetaController()->MetaData(); }

// The field is read only while the data set is open. With no article loaded the answer is an empty
// string, as in GetStatus.
QString TZYLLeksBrimlexViewer::GetArtikkeltype() {
    return OracleDataSet->isActive() ? OracleDataSet->fieldByName(QStringLiteral("ARTIKKELTYPE"))->asString()
                                     : QString();
}

QString TZYLLeksBrimlexViewer::GetStatus() {
    return OracleDataSet->isActive() ? OracleDataSet->fieldByName(QStringLiteral("STATUS"))->asString() : QString();
}

// An unknown table id gives -1, not an error.
int TZYLLeksBrimlexViewer::GetTableImageIndex(int tableId) {
    TZylMetaData_Table* table = GetMetaData()->FindTableByID(tableId);
    return table ? table->ImageIndex() : -1;
}

QString TZYLLeksBrimlexViewer::GetStylesheetXML() { return xslt_->GetStylesheetXML(); }

TZylXSLT* TZYLLeksBrimlexViewer::GetXSLT() { return xslt_; }

// Passes the editor itself, so the request to post concerns this viewer's edits.
void TZYLLeksBrimlexViewer::PostPendingEdits() { Services()->PostEdits(this); }

// The last parameter is not used: the reference pane gets an empty argument whatever the caller
// passes, and then the focus.
void TZYLLeksBrimlexViewer::ShowReferencedObject(int tableId, const QString& objectKey, const QString&) {
    subTilvising_->ShowObjectOfTableId(tableId, objectKey, {});
    subTilvising_->SetFocus();
}

void TZYLLeksBrimlexViewer::ShowReferencedObjectByTable(const QString& tableName, const QString& schema,
                                                        const QString& objectKey, const QString&) {
    TZylMetaData_Table* table = GetMetaData()->TableByName(tableName, schema);
    subTilvising_->ShowObject(table, objectKey, {});
    subTilvising_->SetFocus();
}

namespace zylleksbrimlex {

// Registers the viewer class together with the print and article operation handlers, so one call
// makes all three available.
void InitializeViewerUnit() {
    PackageInit().RegisterViewer(ZylViewerClass<TZYLLeksBrimlexViewer>());
    RegisterPrintHandler();
    RegisterArticleOperationHandlers();
}

} // namespace zylleksbrimlex
