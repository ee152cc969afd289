// The bracket-part sub-editor and the article tree: binding a node positions the lists,
// the grids' current rows focus their nodes, posts keep the nodes, and the tree's delete
// removes rows.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexSubEditorKit.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeFollow.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtilities.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"

#include <QTabWidget>
#include <QtGlobal>

using namespace hakeparentes;

namespace {

const QString kHakeparentesViewerClass = QStringLiteral("TZylLeksBrimlexHakeparentesViewer");

// A node id or key as a number; anything else is no key of these lists.
qlonglong NodeKey(const QString& id, const QString& place) {
    // The id must be a whole number once outer blanks are trimmed, so " 42 " gives 42, while an
    // empty or mixed text raises with the caller's place in the error.
    bool ok = false;
    const qlonglong key = id.trimmed().toLongLong(&ok);
    if (!ok)
        ZylInternalError(QStringLiteral("Ugyldig nøkkel: ") + id, place);
    return key;
}

// Unlike NodeKey this never raises for an id that is no number: it answers false, as it does for a
// list without a current row or with a null key. Callers can therefore test a node before they
// know that it belongs to the list.
bool SameKey(platform::DataSet* dataSet, const char* keyField, const QString& id) {
    bool ok = false;
    const qlonglong key = id.trimmed().toLongLong(&ok);
    return ok && HasCurrentRecord(dataSet) && !dataSet->fieldByName(QString::fromLatin1(keyField))->isNull() &&
           dataSet->fieldByName(QString::fromLatin1(keyField))->asInteger() == key;
}

} // namespace

// Turns a newly bound node into list positions: it posts what is pending, opens or closes the
// lists, rebinds from the given node up to the bracket-part node and then locates the rows along
// the path.
void TZylLeksBrimlexHakeparentesViewer::DoTreeNodeChanged() {
    TZylLeksBrimlexSubViewer::DoTreeNodeChanged();
    // Pending edits are posted first, because the steps below may close the lists or move their
    // current rows.
    if (services_ && services_->HasPendingChanges(this, true))
        services_->PostEdits(this);
    UpdateDataSetActivity();
    const bool enabled = Editor()->GetArtikkeltype() != QLatin1String("TILVISINGSARTIKKEL");
    for (TZylGrid* grid : grids_)
        SetGridEnabled(grid, enabled);
    const zyl::Ref<IZylTreeNode> node = GetTreeNode();
    // With nothing bound there is no path to follow; the preview is still refreshed so that it
    // follows the unbinding.
    if (!node) {
        RefreshPreview();
        return;
    }
    const QList<zyl::Ref<IZylTreeNode>> toArticle = GetNodePathUpToType(node, {BrimlexNodeType(BrimlexNode::Artikkel)});
    if (toArticle.isEmpty())
        ZylInternalError(QStringLiteral("Finner ikkje artikkelnode"), kHakeparentesViewerClass + QStringLiteral(".DoTreeNodeChanged"));
    artikkelNode_ = toArticle.last();
    // The path runs from the given node (first) to the bracket-part node (last). It is empty when
    // the node lies outside the bracket part; the binding is then left as it is and no list is
    // moved.
    const QList<zyl::Ref<IZylTreeNode>> path = GetNodePathUpToType(node, {BrimlexNodeType(BrimlexNode::Hakeparentes)});
    if (!path.isEmpty())
        ReplaceTreeNode(path.last());
    LocateRecordsFromAncestorList(path);
}

void TZylLeksBrimlexHakeparentesViewer::LocateRecordsFromAncestorList(const QList<zyl::Ref<IZylTreeNode>>& path) {
    // While the flag is set SyncTreeWithCurrentRecord returns at once, so row moves made here do
    // not send the tree's focus elsewhere halfway through.
    const TZylFlagGuard guard(locating_);
    const QString place = kHakeparentesViewerClass + QStringLiteral(".LocateRecordsFromAncestorList");
    const int n = int(path.size());
    if (n == 0)
        return;
    if (!IsBrimlexNode(path.at(n - 1), BrimlexNode::Hakeparentes))
        ZylInternalError(QStringLiteral("Finn ikkje hakeparentsnoden"), place);
    SetTreeNode(path.at(n - 1));
    // A path of one node is the bracket part itself: no page or row is chosen.
    if (!GetTreeNode() || n < 2)
        return;
    const zyl::Ref<IZylTreeNode>& root = path.at(n - 2);
    const int page = SideForRot(root->GetNodeType());
    if (page < 0)
        return;
    PageControl->setCurrentWidget(pages_[size_t(page)]);
    // Runs from the top down, so a master row is current before its detail rows are looked for.
    // With the path form, script, section root, bracket part, n is 4: the root is index 2, index 1
    // must be a list of level 1 and index 0 one of level 2.
    for (int i = n - 3; i >= 0; --i) {
        const zyl::Ref<IZylTreeNode>& node = path.at(i);
        const int liste = ListeForNodeType(node->GetNodeType());
        // A node without a list, or whose list belongs to another page or depth, is passed over
        // without an error.
        if (liste < 0 || Oppsett(liste).page != page || Nivaa(liste) != n - 2 - i)
            continue;
        const ListeOppsett& o = Oppsett(liste);
        platform::DataSet* dataSet = lists_[size_t(liste)];
        const QString keyField = QString::fromLatin1(o.key);
        const qlonglong key = NodeKey(node->GetID(), place);
        if (dataSet->locate(keyField, key))
            continue;
        // A row made after the list was read (another session, a statement) is read now.
        dataSet->refresh();
        if (!dataSet->locate(keyField, key))
            ZylInternalError(QString::fromUtf8(o.locateError), place);
    }
}

// An empty node raises the same error as a node type that has no list.
platform::DataSet* TZylLeksBrimlexHakeparentesViewer::DataSetForNode(const zyl::Ref<IZylTreeNode>& node) {
    const int liste = node ? ListeForNodeType(node->GetNodeType()) : -1;
    if (liste < 0)
        ZylInternalError(QStringLiteral("Ukjent nodetype"), kHakeparentesViewerClass + QStringLiteral(".DataSetForNode"));
    return lists_[size_t(liste)];
}

void TZylLeksBrimlexHakeparentesViewer::DeleteNode(const zyl::Ref<IZylTreeNode>& node) {
    TZylLeksBrimlexSubViewer::DeleteNode(node);
    const int liste = node ? ListeForNodeType(node->GetNodeType()) : -1;
    if (liste < 0)
        ZylInternalError(QStringLiteral("Finner ikkje nodetype"), kHakeparentesViewerClass + QStringLiteral(".DeleteNode"));
    platform::DataSet* dataSet = lists_[size_t(liste)];
    // The row is deleted only when it is the list's current one. With another row current, neither
    // row nor node is removed here and just the preview is refreshed.
    if (SameKey(dataSet, Oppsett(liste).key, node->GetID())) {
        // The delete notice refreshes the preview.
        dataSet->deleteRecord();
        // The row goes first: if its delete raises, the node stays in the tree.
        node->Delete();
        return;
    }
    RefreshPreview();
}

zyl::Ref<IZylTreeNode> TZylLeksBrimlexHakeparentesViewer::HakeparentesNode() {
    const zyl::Ref<IZylTreeNode> bound = GetTreeNode();
    if (!bound)
        return {};
    const QList<zyl::Ref<IZylTreeNode>> path = GetNodePathUpToType(bound, {BrimlexNodeType(BrimlexNode::Hakeparentes)});
    return path.isEmpty() ? zyl::Ref<IZylTreeNode>() : path.last();
}

// Works up through the masters by recursion and then searches one level below the master's node. A
// list without a master searches two levels below the bracket part, since a section root lies
// between. A row still being inserted gives none.
zyl::Ref<IZylTreeNode> TZylLeksBrimlexHakeparentesViewer::FindRowNode(int liste) {
    const ListeOppsett& o = Oppsett(liste);
    platform::DataSet* dataSet = lists_[size_t(liste)];
    if (!HasCurrentRecord(dataSet) || dataSet->state() == platform::dsInsert)
        return {};
    const QString key = FieldText(dataSet, o.key);
    if (o.master < 0)
        return FindChildNode(HakeparentesNode(), key, BrimlexNodeType(o.rowType), 2);
    return FindChildNode(FindRowNode(o.master), key, BrimlexNodeType(o.rowType), 1);
}

zyl::Ref<IZylTreeNode> TZylLeksBrimlexHakeparentesViewer::FindAltSkriftNode() { return FindRowNode(AltSkrift); }
zyl::Ref<IZylTreeNode> TZylLeksBrimlexHakeparentesViewer::FindAltSkrFormNode() { return FindRowNode(AltSkrForm); }
zyl::Ref<IZylTreeNode> TZylLeksBrimlexHakeparentesViewer::FindAltSkriftKjeldeNode() {
    return FindRowNode(AltSkriftKjelde);
}
zyl::Ref<IZylTreeNode> TZylLeksBrimlexHakeparentesViewer::FindMaalfoereNode() { return FindRowNode(Maalfoere); }
zyl::Ref<IZylTreeNode> TZylLeksBrimlexHakeparentesViewer::FindMaalfUnderkategoriNode() {
    return FindRowNode(MaalfoereUnderkategori);
}
zyl::Ref<IZylTreeNode> TZylLeksBrimlexHakeparentesViewer::FindMaalfFormNode() { return FindRowNode(MaalfoereForm); }
zyl::Ref<IZylTreeNode> TZylLeksBrimlexHakeparentesViewer::FindMaalfKjeldeNode() { return FindRowNode(MaalfoereKjelde); }

void TZylLeksBrimlexHakeparentesViewer::SyncTreeWithCurrentRecord() {
    if (!GetTreeNode() || locating_)
        return;
    platform::DataSet* dataSet = GetActiveDataSet(this);
    const int liste = ListeOf(dataSet);
    // A row being inserted has no node yet, so the focus stays where it is until the post.
    if (liste < 0 || !HasCurrentRecord(dataSet) || dataSet->state() == platform::dsInsert)
        return;
    const ListeOppsett& o = Oppsett(liste);
    const zyl::Ref<IZylTreeview> treeview = Editor()->GetTreeview();
    const zyl::Ref<IZylTreeNode> focused = treeview ? treeview->GetFocusedNode() : zyl::Ref<IZylTreeNode>();
    // Skips the tree search when the focus is already on this row's node.
    if (IsBrimlexNode(focused, o.rowType) && SameKey(dataSet, o.key, focused->GetID()))
        return;
    const zyl::Ref<IZylTreeNode> target = FindRowNode(liste);
    if (target && treeview && target != focused)
        FocusNodeSilently(treeview, target);
}

// A detail row goes under its master's row node, a top row under its section root. The result is
// empty when the master has no posted current row or nothing is bound.
zyl::Ref<IZylTreeNode> TZylLeksBrimlexHakeparentesViewer::ReceivingNode(int liste) {
    const ListeOppsett& o = Oppsett(liste);
    if (o.master >= 0)
        return FindRowNode(o.master);
    const zyl::Ref<IZylTreeNode> anchor = HakeparentesNode();
    if (!anchor)
        return {};
    return anchor->FindChild(anchor->GetID(), BrimlexNodeType(o.sectionRoot), 1, true);
}

void TZylLeksBrimlexHakeparentesViewer::BeforePost(int liste) {
    platform::DataSet* dataSet = lists_[size_t(liste)];
    // Kept for AfterPost, which can no longer tell an insert from an edit by the list's own state.
    postState_ = dataSet->state();
    receivingNode_ = {};
    if (postState_ != platform::dsInsert)
        return;
    receivingNode_ = ReceivingNode(liste);
    if (!receivingNode_) {
        // The node appears when its parent is next loaded.
        qInfo("%s: no tree node to add the new row of %s to", qPrintable(kHakeparentesViewerClass), Oppsett(liste).dataSet);
        return;
    }
    // Loaded after the post, the children would hold the new row already.
    if (Oppsett(liste).sectionRoot != BrimlexNode::HPEtymologiRot)
        receivingNode_->LoadChildrenIfNeeded();
}

void TZylLeksBrimlexHakeparentesViewer::AfterPost(int liste) {
    const ListeOppsett& o = Oppsett(liste);
    platform::DataSet* dataSet = lists_[size_t(liste)];
    // Taking the node out of the member keeps a later post from reusing it.
    const zyl::Ref<IZylTreeNode> receiver = std::exchange(receivingNode_, {});
    RefreshPreview();
    if (postState_ == platform::dsInsert) {
        if (!receiver)
            return;
        // The three etymology lists share their root: it is read again whole.
        if (o.sectionRoot == BrimlexNode::HPEtymologiRot) {
            // During a paste the root is only noted, and JoinRefreshes reloads it once at the end:
            // three pasted rows give one reload.
            if (joining_)
                joinedRoot_ = receiver;
            else
                receiver->Reload();
            return;
        }
        // The key is read after the post and becomes the node's id, by which FindRowNode finds the
        // row later.
        const zyl::Ref<IZylTreeNode> node = receiver->AddChild(BrimlexNodeType(o.rowType));
        node->SetID(FieldText(dataSet, o.key));
        node->RefreshNode();
    } else {
        // The edited row's node: the focused one when the tree follows the grid, else
        // found (the focus may still be on a node that has nothing to refresh).
        const zyl::Ref<IZylTreeview> treeview = Editor()->GetTreeview();
        zyl::Ref<IZylTreeNode> node = treeview ? treeview->GetFocusedNode() : zyl::Ref<IZylTreeNode>();
        // Type and key must both match, since a number alone could equal the id of a node from
        // another list.
        if (!IsBrimlexNode(node, o.rowType) || !SameKey(dataSet, o.key, node->GetID()))
            node = FindRowNode(liste);
        if (node)
            node->RefreshNode();
    }
}
