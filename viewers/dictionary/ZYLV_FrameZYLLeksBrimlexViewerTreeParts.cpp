// Creating and deleting parts of the article from its tree, the tree's edit actions and
// where the editor offers them (tool bars, the tree's pop-up menu). Everything but the
// deletion of the whole article stays in the editor's open transaction.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "foundation/ZylObjectViewer.h"
#include "foundation/ZylProperties.h"
#include "platform/Package.h"
#include "schema/Fra_MetaTreeview.h"
#include "platform/DataSet.h"
#include "schema/Zyl_Actions.h"
#include "viewers/dictionary/LeksBrimlexTreeRules.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_Application.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubLemma.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubSorterar.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexNyArtikkelDialog.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

using N = BrimlexNode;

// Reads a counter kept as a node property. toInt() gives 0 for a value that is null or no number,
// so the enable rules take a node without the counter as having none.
int count(const zyl::Ref<IZylTreeNode>& node, const char* name) {
    return BrimlexNodeProperty(node, QString::fromLatin1(name)).toInt();
}

// Moves the tree's own counter along with a change already made in the database. With by = -1 a
// stored 3 becomes 2, and a missing counter raised by 1 becomes 1. The callers do this after
// Reload, on the node as it was just read. A node without properties is left as it is.
void raiseCount(const zyl::Ref<IZylTreeNode>& node, const char* name, int by) {
    if (const zyl::Ref<IZylProperties> properties = node->GetProperties())
        properties->SetValue(QString::fromLatin1(name), count(node, name) + by);
}

// The path is empty when no UnderArtikkel is met on the way up, so an empty path means the node
// belongs to the main article.
bool insideSubEntry(const zyl::Ref<IZylTreeNode>& node) {
    return !GetNodePathUpToType(node, {BrimlexNodeType(N::UnderArtikkel)}).isEmpty();
}

// A node without TYPE gives an empty string here and does not count as a normal sense.
bool isNormalSense(const zyl::Ref<IZylTreeNode>& node) {
    return BrimlexNodeProperty(node, QStringLiteral("TYPE")).toString() == QStringLiteral("NORMALTYDING");
}

// The sense-block sub-editor deletes these; the lemma sub-editor the headword's.
const QList<N> kSenseBlockOwned{N::Tydingstekst,
                                N::Dome,
                                N::TydingstekstBruksmarkering,
                                N::TydingstekstKjeldeEldreOrdsamling,
                                N::TydingstekstKjldAndreLitttilv,
                                N::TydingstekstTilvising,
                                N::TydingstekstTilvisingInline,
                                N::TydingstekstKjeldeHeimfesting,
                                N::Samansettingsrekkjer,
                                N::Samansetting};
// ActionSlettFraTreUpdate and ActionSlettFraTreExecute both read these lists, so a type added here
// is offered for deletion and sent to its sub-editor in one step.
const QList<N> kLemmaOwned{N::Lemma, N::Grammatikk, N::GrammatikkBoying};
// The bracket-part sub-editor deletes the rows of its twelve lists.
bool bracketPartOwned(const zyl::Ref<IZylTreeNode>& node) {
    // The answer is a list index, and 0 is a hit as well, hence >= 0. The null test has to come
    // first because the node type is read from the node.
    return node && hakeparentes::ListeForNodeType(node->GetNodeType()) >= 0;
}

// Setting the savepoint and rolling back to it must use the same name, so DeleteArticleNode takes
// it from here in both places.
const QString kSlettArtikkel = QStringLiteral("SlettArtikkel");

} // namespace

// ------------------------------------------------------------------ actions and places

void TZYLLeksBrimlexViewer::CreateTreeActions() {
    // Their texts come with the other actions' (LocalizeActions).
    const auto action = [this](const char* name) {
        // The viewer is the parent, so Qt deletes the action with it. It starts disabled and stays
        // so until UpdateTreeActions finds a focused node that permits it.
        auto* created = new QAction(this);
        created->setObjectName(QString::fromLatin1(name));
        created->setProperty("category", QStringLiteral("Artikkel"));
        created->setEnabled(false);
        return created;
    };
    ActionNyTyding = action("ActionNyTyding");
    ActionNyUndertyding = action("ActionNyUndertyding");
    ActionNyttUnderoppslag = action("ActionNyttUnderoppslag");
    ActionSlettFraTre = action("ActionSlettFraTre");
    ActionSlettFraTre->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(ActionNyTyding, &QAction::triggered, this, [this] { ActionNyTydingExecute(); });
    connect(ActionNyUndertyding, &QAction::triggered, this, [this] { ActionNyUndertydingExecute(); });
    connect(ActionNyttUnderoppslag, &QAction::triggered, this, [this] { ActionNyttUnderoppslagExecute(); });
    connect(ActionSlettFraTre, &QAction::triggered, this, [this] { ActionSlettFraTreExecute(); });

    // The edit actions act on the tree while its view has the focus, and on nothing else.
    const auto editAction = [this](platform::TargetAction* created, const char* name, const QString& caption,
                                   const QKeySequence& key) {
        created->setObjectName(QString::fromLatin1(name));
        created->setProperty("category", QStringLiteral("TreeView"));
        created->setText(caption);
        created->setShortcut(key);
        // The provider runs each time a target is asked for and reads treeview_ then, so the
        // actions can be made before there is a tree to ask. Without the focus in the tree it
        // hands back an empty list, and the action has no target.
        created->setTargetProvider([this]() -> QList<QObject*> {
            QWidget* control = treeview_ ? treeview_->GetControl() : nullptr;
            if (control && control->hasFocus())
                return {FraMetaTreeview};
            return {};
        });
        return created;
    };
    // Each edit action has a class of its own, and BindTreeViewHandler tells copy, cut and paste
    // apart by that class, not by object name.
    ZylActionCopy = editAction(new TZylActionCopy(this), "ZylActionCopy", QStringLiteral("Kopier"),
                               QKeySequence(Qt::CTRL | Qt::Key_C));
    ZylActionCut = editAction(new TZylActionCut(this), "ZylActionCut", QStringLiteral("Klipp ut"),
                              QKeySequence(Qt::CTRL | Qt::Key_X));
    ZylActionPaste = editAction(new TZylActionPaste(this), "ZylActionPaste", QStringLiteral("Lim inn"),
                                QKeySequence(Qt::CTRL | Qt::Key_P));
    // Their keys reach them only from inside the tree: a sub-editor's grid keeps its
    // own Ctrl+Delete, and other windows never reach the editor.
    for (QAction* a : {ActionSlettFraTre, ZylActionCopy, ZylActionCut, ZylActionPaste}) {
        // Both calls are needed: the context limits the key to a widget that holds the action and
        // to its children, and addAction makes the tree that widget.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        FraMetaTreeview->addAction(a);
    }

    // The commands put these on the tool bars and menus.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    PopupMenuRedigerArtikkel = new QMenu(this);
    PopupMenuRedigerArtikkel->setObjectName(QStringLiteral("PopupMenuRedigerArtikkel"));

    // The handler does nothing for the tree yet; BindTreeViewHandler gives it its component and
    // its callbacks.
    ZylActionTreeViewHandler = new TZylActionHandler(this);
    ZylActionTreeViewHandler->setObjectName(QStringLiteral("ZylActionTreeViewHandler"));
}

// Afterwards the edit actions and the handler are null, so UpdateTreeActions and
// BindTreeViewHandler, which use them without a test, must not run again.
void TZYLLeksBrimlexViewer::ReleaseTreeActions() {
    // The edit actions and the tree's handler ask the editor on every focus change, and
    // the focus moves while the editor's widgets go: they go first.
    delete std::exchange(ZylActionCopy, nullptr);
    // std::exchange empties the member before the object is deleted, so code that runs during the
    // deletion finds null and not a dying object. A second call deletes null, which does nothing.
    delete std::exchange(ZylActionCut, nullptr);
    delete std::exchange(ZylActionPaste, nullptr);
    delete std::exchange(ZylActionTreeViewHandler, nullptr);
}

// Needs CreateTreeActions to have run and treeview_ to be set, since the handler and the tree's
// control are used here without a test.
void TZYLLeksBrimlexViewer::BindTreeViewHandler() {
    ZylActionTreeViewHandler->SetComponent(FraMetaTreeview);
    // The handler claims an action only for this tree, with the focus in it and a root node
    // loaded. Other action classes are left for other handlers.
    ZylActionTreeViewHandler->OnHandlesAction = [this](QAction* action, QObject* sender, bool& handles) {
        QWidget* control = treeview_ ? treeview_->GetControl() : nullptr;
        handles = sender == FraMetaTreeview && control && control->hasFocus() && treeview_->GetRootNode()
                  && (qobject_cast<TZylActionCopy*>(action) || qobject_cast<TZylActionCut*>(action)
                      || qobject_cast<TZylActionPaste*>(action));
    };
    // Copying is allowed in a read-only editor; cutting needs a copyable selection and write
    // access, because it deletes what it has copied.
    ZylActionTreeViewHandler->OnUpdate = [this](QAction* action, QObject* sender) {
        ZYL_ASSERT(sender == FraMetaTreeview);
        if (qobject_cast<TZylActionCopy*>(action))
            action->setEnabled(SelectionIsCopyable());
        else if (qobject_cast<TZylActionCut*>(action))
            action->setEnabled(!IsReadOnly() && SelectionIsCopyable());
        else if (qobject_cast<TZylActionPaste*>(action))
            action->setEnabled(CanPasteToTreeView());
        else
            action->setEnabled(false);
    };
    ZylActionTreeViewHandler->OnExecute = [this](QAction* action, QObject* sender) {
        ZYL_ASSERT(sender == FraMetaTreeview);
        if (qobject_cast<TZylActionCopy*>(action)) {
            CopyFromTreeViewToClipboard();
        } else if (qobject_cast<TZylActionCut*>(action)) {
            // The selected nodes are put in a list of our own first, because every deletion
            // changes the tree and may change its selection.
            const zyl::Ref<IZylTreeNodeList> selected = treeview_->GetSelectedNodes();
            QList<zyl::Ref<IZylTreeNode>> nodes;
            for (int i = 0; selected && i < selected->GetCount(); ++i)
                nodes << selected->GetItem(i);
            // The copy comes before the deletions, while the nodes still exist. They are then
            // deleted from the last to the first: A, B, C go as C, B, A. If B fails,
            // DeleteReference throws, C stays deleted in the open transaction and A is not
            // touched.
            CopyFromTreeViewToClipboard();
            for (int i = int(nodes.size()) - 1; i >= 0; --i)
                DeleteReference(nodes[i]);
        } else if (qobject_cast<TZylActionPaste*>(action)) {
            PasteFromClipboardToTreeView();
        }
    };
    QWidget* control = treeview_->GetControl();
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in the control's own coordinates, while popup() wants screen coordinates.
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint& at) { PopupMenuRedigerArtikkel->popup(control->mapToGlobal(at)); });
}

// One unfit node makes the whole selection uncopyable. A node is fit when it has a table id above
// 0 or names a table in REF_TABELL_ID. An empty selection, or no tree, gives false.
bool TZYLLeksBrimlexViewer::SelectionIsCopyable() {
    const zyl::Ref<IZylTreeNodeList> selected = treeview_ ? treeview_->GetSelectedNodes() : zyl::Ref<IZylTreeNodeList>();
    if (!selected || selected->GetCount() == 0)
        return false;
    for (int i = 0; i < selected->GetCount(); ++i) {
        const zyl::Ref<IZylTreeNode> node = selected->GetItem(i);
        if (node->GetTableID() <= 0 && BrimlexNodeProperty(node, QStringLiteral("REF_TABELL_ID")).isNull())
            return false;
    }
    return true;
}

// Brings the tree's actions in line with the focused node and the read-only state. The cast holds
// because CreateTreeActions makes these three through editAction, which takes a TargetAction.
void TZYLLeksBrimlexViewer::UpdateTreeActions() {
    ActionNyTydingUpdate(ActionNyTyding);
    ActionNyUndertydingUpdate(ActionNyUndertyding);
    ActionNyttUnderoppslagUpdate(ActionNyttUnderoppslag);
    ActionSlettFraTreUpdate(ActionSlettFraTre);
    for (QAction* edit : {ZylActionCopy, ZylActionCut, ZylActionPaste})
        static_cast<platform::TargetAction*>(edit)->updateForFocus();
}

// ------------------------------------------------------------------ enable rules

namespace {

// A read-only editor is treated like a tree without a focused node: both give a null node, which
// matches none of the types the rules look for. Thus the rules need no read-only test of their
// own.
zyl::Ref<IZylTreeNode> focusedNodeOf(const zyl::Ref<IZylTreeview>& tree, bool readOnly) {
    return readOnly || !tree ? zyl::Ref<IZylTreeNode>() : tree->GetFocusedNode();
}

} // namespace

void TZYLLeksBrimlexViewer::ActionNyTydingUpdate(QAction* action) {
    const zyl::Ref<IZylTreeNode> node = focusedNodeOf(treeview_, IsReadOnly());
    bool enabled = false;
    switch (BrimlexNodeOf(node)) {
    // Outside a sub-entry a group takes any number of new senses. Inside one it takes only the
    // first: at a count of 0 the action is on, and ActionNyTydingExecute then raises the count to
    // 1, which turns it off.
    case N::Definisjonar: enabled = !insideSubEntry(node) || count(node, "TAL_TYDINGAR") == 0; break;
    case N::Definisjon:
        // A normal block can take a further normal sense below it only while it holds neither
        // sub-senses nor sub-entries.
        enabled = isNormalSense(node) && count(node, "TAL_UNDERTYDINGAR") == 0 && count(node, "TAL_UNDEROPPSLAG") == 0;
        break;
    default: break;
    }
    action->setEnabled(enabled);
}

void TZYLLeksBrimlexViewer::ActionNyUndertydingUpdate(QAction* action) {
    const zyl::Ref<IZylTreeNode> node = focusedNodeOf(treeview_, IsReadOnly());
    // On a block TAL_TYDINGAR counts its texts, so a block that already has a text of its own
    // takes no sub-sense. Blocks inside a sub-entry take none either.
    action->setEnabled(BrimlexNodeOf(node) == N::Definisjon && !insideSubEntry(node) && isNormalSense(node)
                       && count(node, "TAL_TYDINGAR") == 0);
}

// A sub-entry may be added exactly where a sub-sense may, so a change to that rule changes both
// actions.
void TZYLLeksBrimlexViewer::ActionNyttUnderoppslagUpdate(QAction* action) { ActionNyUndertydingUpdate(action); }

// Must agree with the branches of ActionSlettFraTreExecute: a type enabled here without a branch
// there gives a command that does nothing. A Belegg node also needs a DELETE_QUERY, since
// DeleteReference takes its statement from that property.
void TZYLLeksBrimlexViewer::ActionSlettFraTreUpdate(QAction* action) {
    const zyl::Ref<IZylTreeNode> node = focusedNodeOf(treeview_, IsReadOnly());
    const N type = BrimlexNodeOf(node);
    const bool enabled = type == N::Artikkel || type == N::UnderArtikkel || type == N::Definisjon
                         || type == N::Metaordboksartikkel || kSenseBlockOwned.contains(type)
                         || kLemmaOwned.contains(type) || bracketPartOwned(node)
                         || (type == N::Belegg && !BrimlexNodeProperty(node, QStringLiteral("DELETE_QUERY")).isNull());
    action->setEnabled(enabled);
}

// ------------------------------------------------------------------ creating

void TZYLLeksBrimlexViewer::ActionNyTydingExecute() {
    const zyl::Ref<IZylTreeNode> node = treeview_ ? treeview_->GetFocusedNode() : zyl::Ref<IZylTreeNode>();
    const N type = BrimlexNodeOf(node);
    if (type != N::Definisjonar && type != N::Definisjon)
        return;
    // The database function creates the block under the focused group or block and returns its id,
    // by which the new node is found below.
    const qint64 id = OraclePackageRediger->callIntegerFunction(
        QStringLiteral("NY_TYDINGSBOLK"), platform::NamedArgs{{QStringLiteral("FORELDER_DEFINISJON"), node->GetID()},
                                                              {QStringLiteral("TYPE"), QStringLiteral("NORMALTYDING")}});
    // The new block is only in the database until the node is read again; without this FindChild
    // would have nothing to find. The counters are raised after it, on the fresh properties.
    node->Reload();
    raiseCount(node, "TAL_NORMALTYDINGAR", 1);
    // The group's block count decides "Ny tyding" inside a sub-entry; a block's counts
    // texts instead.
    if (type == N::Definisjonar)
        raiseCount(node, "TAL_TYDINGAR", 1);
    treeview_->SetFocusedNode(node->FindChild(QString::number(id), BrimlexNodeType(N::Definisjon), 2, true));
}

void TZYLLeksBrimlexViewer::ActionNyUndertydingExecute() {
    const zyl::Ref<IZylTreeNode> node = treeview_ ? treeview_->GetFocusedNode() : zyl::Ref<IZylTreeNode>();
    if (BrimlexNodeOf(node) != N::Definisjon)
        return;
    // This is the function that also creates normal senses; only the TYPE argument makes the block
    // a sub-sense. The steps after it keep the same order: reload, count, find, focus.
    const qint64 id = OraclePackageRediger->callIntegerFunction(
        QStringLiteral("NY_TYDINGSBOLK"), platform::NamedArgs{{QStringLiteral("FORELDER_DEFINISJON"), node->GetID()},
                                                              {QStringLiteral("TYPE"), QStringLiteral("UNDERTYDING")}});
    node->Reload();
    raiseCount(node, "TAL_UNDERTYDINGAR", 1);
    treeview_->SetFocusedNode(node->FindChild(QString::number(id), BrimlexNodeType(N::Definisjon), 2, true));
}

void TZYLLeksBrimlexViewer::ActionNyttUnderoppslagExecute() {
    const zyl::Ref<IZylTreeNode> node = treeview_ ? treeview_->GetFocusedNode() : zyl::Ref<IZylTreeNode>();
    if (BrimlexNodeOf(node) != N::Definisjon)
        return;
    // An empty id means that the user cancelled or that the database refused and the message has
    // been shown. In both cases the tree is left alone.
    const QString id = CreateUnderartikkel(node);
    if (id.isEmpty())
        return;
    node->Reload();
    // The id comes as text from CreateUnderartikkel and is looked up together with the node type,
    // as ids of other node types could be the same number.
    const zyl::Ref<IZylTreeNode> subEntry = node->FindChild(id, BrimlexNodeType(N::UnderArtikkel), 2, true);
    treeview_->SetFocusedNode(subEntry);
    subEntry->SetSelected(true);
    subEntry->SetExpanded(true);
}

// Asks for the headword and creates the sub-entry in the database. It returns the new id as text,
// or an empty string on cancel or a shown error, and leaves the tree to the caller.
QString TZYLLeksBrimlexViewer::CreateUnderartikkel(const zyl::Ref<IZylTreeNode>& node) {
    ZYL_ASSERT(node && BrimlexNodeOf(node) == N::Definisjon);
    TZylLeksBrimlexNyArtikkelDialog* dialog = GetNyArtikkelDialog();
    dialog->SetDBServices(Services());
    dialog->SetSubArticleMode(true);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    const zyl::Ref<IZylDBServices> services = Services();
    const QString savepoint = QStringLiteral("CreateUnderartikkel");
    // The savepoint is set after the dialog has closed, so a rollback undoes the failed call and
    // nothing the user did before it.
    services->Savepoint(savepoint);
    try {
        platform::NamedArgs args{{QStringLiteral("DEFINISJON_ID"), node->GetID()},
                                 {QStringLiteral("ORD"), dialog->GetOppslagsform()},
                                 {QStringLiteral("HOMOGRAFNR"), dialog->GetHomografnr()}};
        // Without a chosen meta dictionary the argument is left out altogether, not passed as 0.
        if (dialog->GetMetaordbokId() > 0)
            args.append(QStringLiteral("METAORDBOK_ID"), dialog->GetMetaordbokId());
        return QString::number(OraclePackageRediger->callIntegerFunction(QStringLiteral("NY_UNDERARTIKKEL"), args));
    } catch (const EAbort&) {
        // This clause stands ahead of the general one because the first matching catch is taken.
        // An abort travels on without a message, after the same rollback.
        services->RollbackToSavepoint(savepoint);
        throw;
    } catch (const Exception& e) {
        services->RollbackToSavepoint(savepoint);
        ZylShowMessage(e.message());
        return {};
    }
}

// ------------------------------------------------------------------ deleting

void TZYLLeksBrimlexViewer::ActionSlettFraTreExecute() {
    const zyl::Ref<IZylTreeNode> node = treeview_ ? treeview_->GetFocusedNode() : zyl::Ref<IZylTreeNode>();
    const N type = BrimlexNodeOf(node);
    if (type == N::Artikkel) {
        // Only the article that the editor shows is deleted through the question to the user.
        // Another article's node in the tree goes straight to DeleteArticleNode.
        if (node->GetID() == CurrentObjectID())
            DeleteWholeArticle();
        else
            DeleteArticleNode(node);
    } else if (type == N::Definisjon) {
        DeleteSenseBlock(node);
    } else if (kSenseBlockOwned.contains(type)) {
        subDefinisjon_->DeleteNode(node);
    } else if (type == N::UnderArtikkel) {
        DeleteSubArticle(node);
    } else if (kLemmaOwned.contains(type)) {
        subLemma_->DeleteNode(node);
    } else if (bracketPartOwned(node)) {
        subHakeparentes_->DeleteNode(node);
    } else if (type == N::Metaordboksartikkel || type == N::Belegg) {
        DeleteReference(node);
    }
}

void TZYLLeksBrimlexViewer::DeleteWholeArticle() {
    // The answer is the button's place in the list: 0 is "&Slett", and any other answer leaves the
    // article as it is.
    const int answer = ZylMessageDlgEx(
        QStringLiteral("Slett artikkel"), ZylMessageType::Confirmation,
        QStringLiteral("Vil du slette heile artikkelen? Denne operasjonen kan du ikkje angre i ettertid."), {},
        {QStringLiteral("&Slett"), QStringLiteral("&Avbryt")}, 0, 1, QStringLiteral("\\Software\\ZYL\\HiddenMessages"));
    if (answer != 0)
        return;
    // The article's node is looked up in the tree by the current id; when the tree does not hold
    // it, nothing is deleted.
    if (const zyl::Ref<IZylTreeNode> article =
            rootNode_->FindChild(CurrentObjectID(), BrimlexNodeType(N::Artikkel), 1, false))
        DeleteArticleNode(article);
}

void TZYLLeksBrimlexViewer::DeleteArticleNode(const zyl::Ref<IZylTreeNode>& node) {
    ZYL_ASSERT(BrimlexNodeOf(node) == N::Artikkel);
    const zyl::Ref<IZylDBServices> services = Services();
    // Only a whole number reaches the statement.
    const QString id = QString::number(ZylStrToInt(node->GetID()));
    // Open edits are posted before the savepoint, so a rollback to it undoes the deletion and
    // keeps them. The commit below then stores them together with the deletion.
    services->PostEdits(this);
    services->Savepoint(kSlettArtikkel);
    try {
        services->ExecSQL(QStringLiteral("begin perform rediger.slett_artikkel(") + id + QStringLiteral("); end;"), true);
    } catch (...) {
        services->RollbackToSavepoint(kSlettArtikkel);
        throw;
    }
    try {
        // The commit has a try block of its own because its failure cannot be answered with a
        // rollback to the savepoint: the savepoint ended with the transaction.
        services->Commit();
    } catch (...) {
        // A failed commit ended the transaction, the delete with it: show the article
        // as the database has it.
        ReloadObject();
        throw;
    }
    // When the deleted article is not the one shown, losing its node is enough, and the editor
    // goes on with its own article.
    if (id != CurrentObjectID()) {
        node->Delete();
        return;
    }
    // The deleted article is nothing to show, save or ask about.
    ClearTree();
    SetCurrentObjectID(QString());
    OracleDataSet->close();
    // Nor are its header and sorters, whose actions would name it.
    subArtikkel_->SetArtikkelId(QString());
    subSorterar_->SetArtikkelId(0);
    RefreshEditability();
    // A browser without this interface is passed over. An error in the browser is shown and not
    // thrown on, since the deletion is already committed and cannot be undone here.
    if (const auto remover = zyl::queryInterface<IZYLObjectViewerBrowser_WithRemoveMethod>(GetBrowser())) {
        try {
            remover->RemoveCurrentObject();
        } catch (const Exception& e) {
            ZylShowMessage(e.message());
        }
    }
}

void TZYLLeksBrimlexViewer::DeleteSenseBlock(const zyl::Ref<IZylTreeNode>& node) {
    // The parent and the block's type are read before the deletion, because the node may be gone
    // once the parent has been reloaded.
    const zyl::Ref<IZylTreeNode> parent = node->GetParent();
    const bool normal = isNormalSense(node);
    PostPendingEdits();
    OraclePackageRediger->callProcedure(QStringLiteral("SLETT_TYDINGSBOLK"),
                                        platform::NamedArgs{{QStringLiteral("DEFINISJON_ID"), node->GetID()}});
    parent->Reload();
    // Reverses the counting done on creation. A normal block in a group lowers both counters, say
    // from 3 and 3 to 2 and 2, while a sub-sense lowers only TAL_UNDERTYDINGAR on the block above
    // it.
    raiseCount(parent, normal ? "TAL_NORMALTYDINGAR" : "TAL_UNDERTYDINGAR", -1);
    if (BrimlexNodeOf(parent) == N::Definisjonar)
        raiseCount(parent, "TAL_TYDINGAR", -1);
    parent->SetExpanded(true);
    parent->SetSelected(true);
    // The focus goes to the parent, since the deleted block has no node left to hold it.
    treeview_->SetFocusedNode(parent);
}

void TZYLLeksBrimlexViewer::DeleteSubArticle(const zyl::Ref<IZylTreeNode>& node) {
    const zyl::Ref<IZylDBServices> services = Services();
    const QString id = QString::number(ZylStrToInt(node->GetID()));
    // Pending edits are posted ahead of the savepoint, so a failed deletion does not take them
    // along in the rollback.
    PostPendingEdits();
    const QString savepoint = QStringLiteral("SlettUnderartikkel");
    services->Savepoint(savepoint);
    try {
        services->ExecSQL(QStringLiteral("begin perform rediger.slett_underartikkel(") + id + QStringLiteral("); end;"),
                          true);
        // The node is removed inside the try block: if the tree fails, the deletion in the
        // database is rolled back too, and the two stay in step.
        node->Delete();
    } catch (...) {
        services->RollbackToSavepoint(savepoint);
        throw;
    }
}

void TZYLLeksBrimlexViewer::DeleteReference(const zyl::Ref<IZylTreeNode>& node) {
    const zyl::Ref<IZylDBServices> services = Services();
    PostPendingEdits();
    const QString savepoint = QStringLiteral("SlettBelegg");
    services->Savepoint(savepoint);
    try {
        QString sql;
        const zyl::Ref<IZylTreeNode> parent = node->GetParent();
        // A dictionary article under a headword is only linked to it, so just the link row goes.
        // Headword 12 and reference 345 give "where lemma_id = 12 and ref_id = 345". Other nodes
        // bring their own statement in DELETE_QUERY.
        if (BrimlexNodeOf(node) == N::Metaordboksartikkel && BrimlexNodeOf(parent) == N::Lemma)
            sql = QStringLiteral("delete from v_lemma_metaordboka where lemma_id = %1 and ref_id = %2")
                      .arg(ZylStrToInt(parent->GetID()))
                      .arg(ZylStrToInt(node->GetID()));
        else
            sql = BrimlexNodeProperty(node, QStringLiteral("DELETE_QUERY")).toString();
        if (sql.isEmpty())
            ZylInternalError(QStringLiteral("Finner ikkje slettekommando for belegg"),
                             QStringLiteral("TZYLLeksBrimlexViewer.SlettBelegg"));
        const int rows = services->ExecSQLRowsProcessed(sql);
        // The statement must hit exactly one row. With 0 or 2 rows the error raised here reaches
        // the catch below, which rolls the deletion back and leaves the node in the tree.
        if (rows != 1)
            ZylInternalError(QStringLiteral("Forsøk å slette eit belegg, men ") + QString::number(rows)
                             + QStringLiteral(" rader ble sletta"));
        node->Delete();
    } catch (...) {
        services->RollbackToSavepoint(savepoint);
        throw;
    }
}
