/*
 * Keeps a tree of model nodes and the rows of a tree list control in step. Each ordinary node and
 * its row point at each other: calls on a node go down to the row, and focus or selection read
 * from the control comes back to nodes through the row's data. Child list and rows share one
 * order, so adding, sorting and removing have to change both. Nodes are flagged deleted before
 * their rows are freed, which cuts both pointers. Bulk changes run inside update brackets that are
 * closed on exceptions too.
 */
#include "schema/ZYL_Treeview_DXTreeList.h"

#include "foundation/L1TraceBlock.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZylProperties.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylImageList.h"
#include "platform/TreeList.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_TreeNodeList.h"
#include "schema/ZYL_TreeViewSystem.h"
#include "schema/ZYL_TreeviewEventSystem.h"

#include <QObject>

namespace {

// Runs work inside a bracket that is closed whatever happens.
template <typename Begin, typename End, typename Work>
void bracketed(Begin begin, End end, Work work)
{
    // Outside the try: when begin itself throws, nothing was opened and end must not run.
    begin();
    try {
        work();
    } catch (...) {
        end();
        throw;
    }
    // Called as an ordinary statement, not from a destructor, so an exception thrown by end, for
    // instance by a listener called from EndUpdate, can reach the caller.
    end();
}

zyl::Ref<IZylTreeNode_Internal> internalOf(const zyl::Ref<IZylTreeNode>& node)
{
    const zyl::Ref<IZylTreeNode_Internal> internal = zyl::queryInterface<IZylTreeNode_Internal>(node);
    ZYL_ASSERT(internal);
    return internal;
}

// Quicksort with the middle element as pivot. Whatever compare answers, no index leaves
// [low, high], and every pass makes both parts smaller.
void quickSort(std::vector<zyl::Ref<IZylTreeNode>>& nodes, int low, int high, const TZylTreeNodeCompare& compare)
{
    while (low < high) {
        int i = low;
        int j = high;
        // The pivot is a counted copy, not a reference to its slot, because the swaps below may
        // move another node into that slot. For keys 3, 1, 2 the pivot is 1: i stops at 0, j at 1,
        // and the swap gives 1, 3, 2 with i = 1 and j = 0.
        const zyl::Ref<IZylTreeNode> pivot = nodes[size_t((low + high) / 2)];
        do {
            while (i < high && compare(nodes[size_t(i)], pivot) < 0)
                ++i;
            while (j > low && compare(nodes[size_t(j)], pivot) > 0)
                --j;
            // Equal indexes are swapped with themselves as well, since i and j must still move
            // past each other for the loop to end. Nodes that compare equal may change places, so
            // the sort is not stable.
            if (i <= j) {
                std::swap(nodes[size_t(i)], nodes[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurses into the smaller part and loops on the larger, so the recursion depth grows
        // only with the logarithm of the child count. In the 3, 1, 2 example the part 0..0 is done
        // at once and the loop goes on with 1..2.
        if (j - low < high - i) {
            quickSort(nodes, low, j, compare);
            low = i;
        } else {
            quickSort(nodes, i, high, compare);
            high = j;
        }
    }
}

} // namespace

// --- free functions ---

zyl::Ref<IZylTreeNode> TreeNodeOfNativeNode(platform::TreeListNode* nativeNode)
{
    // The row's data is read back as an IZylTreeNode pointer, so exactly that pointer type must
    // have been stored; the parameter type of SetNativeNodeData sees to the conversion. The result
    // is a counted reference made from the row's uncounted pointer, which is why a node has to
    // clear the data before it goes.
    return nativeNode ? zyl::Ref<IZylTreeNode>(static_cast<IZylTreeNode*>(nativeNode->data())) : zyl::Ref<IZylTreeNode>();
}

// Works for ordinary nodes only. The root has no row and does not implement IZylTreeNode_DX, so
// passing it fails the assertion, and a node flagged deleted raises in GetDXNode.
platform::TreeListNode* NativeNodeOf(const zyl::Ref<IZylTreeNode>& node)
{
    if (!node)
        return nullptr;
    const zyl::Ref<IZylTreeNode_DX> dx = zyl::queryInterface<IZylTreeNode_DX>(node);
    ZYL_ASSERT(dx);
    return dx->GetDXNode();
}

void SetNativeNodeData(platform::TreeListNode* nativeNode, IZylTreeNode* node)
{
    ZYL_ASSERT(nativeNode);
    nativeNode->setData(node);
}

// The row must already have been made under the parent's row. Only the node and its place in the
// child list are made here; no NodeAdded event is fired.
zyl::Ref<IZylTreeNode> CreateChildNode(TZylTreeNode_DXTreelistBase* parent, platform::TreeListNode* nativeNode,
                                       const zyl::Ref<IZylTreeNodeType>& nodeType)
{
    ZYL_ASSERT(parent);
    ZYL_ASSERT(nativeNode);
    const zyl::Ref<IZylTreeNode> child(static_cast<TZylTreeNodeBase*>(new TZylTreeNode_DXTreelist(parent, nodeType, nativeNode)));
    parent->AppendChild(child);
    return child;
}

// --- TZylTreeNode_DXTreelistBase ---

void TZylTreeNode_DXTreelistBase::AppendChild(const zyl::Ref<IZylTreeNode>& child)
{
    ZYL_ASSERT(child);
    children_.push_back(child);
}

// Counts the children in the list without loading any, so 0 may also mean that the children have
// not been loaded yet.
int TZylTreeNode_DXTreelistBase::GetChildCount()
{
    VerifyNotDeleted();
    return int(children_.size());
}

zyl::Ref<IZylTreeNode> TZylTreeNode_DXTreelistBase::GetChild(int index)
{
    VerifyNotDeleted();
    ZYL_ASSERT(index >= 0 && index < int(children_.size()));
    return children_[size_t(index)];
}

// Looks through all direct children before going deeper, then searches below each child in turn. A
// depth of 1 stops at the direct children and 2 includes their children; 0 or a negative depth
// counts down away from 1 and so sets no practical limit. Each level visited is loaded first, so
// an unlimited search can load the whole tree. Without a nodeType the id alone decides.
zyl::Ref<IZylTreeNode> TZylTreeNode_DXTreelistBase::FindChild(const QString& id, const zyl::Ref<IZylTreeNodeType>& nodeType,
                                                              int depth, bool raise)
{
    VerifyNotDeleted();
    LoadChildrenIfNeeded();
    // Searching further down loads nodes and may change this list, so the loops walk a copy that
    // also keeps the children alive.
    const std::vector<zyl::Ref<IZylTreeNode>> children = children_;
    for (const auto& child : children)
        if (child->GetID() == id && (!nodeType || child->GetNodeType() == nodeType))
            return child;
    if (depth != 1)
        for (const auto& child : children)
            if (zyl::Ref<IZylTreeNode> found = child->FindChild(id, nodeType, depth - 1, false))
                return found;
    if (raise) {
        const QString what = nodeType ? QStringLiteral(" av typen: ") + nodeType->GetName()
                                      : QStringLiteral(" med uspesifisert nodetype");
        ZylInternalError(QStringLiteral("Klarte ikke finne datternode med id=") + id + what,
                         ClassName() + QStringLiteral(".FindChild"));
    }
    return {};
}

void TZylTreeNode_DXTreelistBase::SortChildren(const TZylTreeNodeCompare& compare, bool recursive)
{
    VerifyNotDeleted();
    ZYL_ASSERT(compare);
    const zyl::Ref<IZylTreeview> treeview = GetTreeview();
    ZYL_ASSERT(treeview);
    // One bracket on the view covers the whole recursive sort, since the recursion goes through
    // SortChildrenInternal, which opens none of its own.
    bracketed([&] { treeview->BeginUpdate(); }, [&] { treeview->EndUpdate(); },
              [&] { SortChildrenInternal(compare, recursive); });
}

// Sorts the child list first and then gives the control the same order. Children that have not
// been loaded are not fetched, so a recursive sort reaches only the nodes already in the lists.
void TZylTreeNode_DXTreelistBase::SortChildrenInternal(const TZylTreeNodeCompare& compare, bool recursive)
{
    VerifyNotDeleted();
    ZYL_ASSERT(compare);
    if (children_.size() > 1) {
        quickSort(children_, 0, int(children_.size()) - 1, compare);
        ReorderNativeChildren();
    }
    if (recursive)
        for (const auto& child : std::vector<zyl::Ref<IZylTreeNode>>(children_))
            internalOf(child)->SortChildrenInternal(compare, true);
}

// Changes the child list only; the caller must have inserted the row at the matching place in the
// control, as AddSibling does.
void TZylTreeNode_DXTreelistBase::InsertChildBefore(const zyl::Ref<IZylTreeNode>& newChild,
                                                    const zyl::Ref<IZylTreeNode>& existingChild)
{
    VerifyNotDeleted();
    ZYL_ASSERT(newChild);
    ZYL_ASSERT(existingChild);
    const auto found = std::find(children_.begin(), children_.end(), existingChild);
    if (found == children_.end())
        ZylInternalError(QStringLiteral("Klarte ikke finne barn for en subnode som skulle hatt denne."),
                         ClassName() + QStringLiteral(".InsertChildBefore"));
    children_.insert(found, newChild);
}

// With withUpdate set, the method calls itself without it inside a view update. The focused node
// is read before and after and both are handed to MaybeFireChangeNodeEvent once the bracket is
// closed, also when the removal failed, because a change fired during an update is only marked as
// pending.
void TZylTreeNode_DXTreelistBase::RemoveChild(const zyl::Ref<IZylTreeNode>& child, bool withUpdate)
{
    VerifyNotDeleted();
    if (withUpdate) {
        const zyl::Ref<IZylTreeview> treeview = GetTreeview();
        ZYL_ASSERT(treeview);
        const zyl::Ref<IZylTreeNode> focused = treeview->GetFocusedNode();
        try {
            bracketed([&] { treeview->BeginUpdate(); }, [&] { treeview->EndUpdate(); }, [&] { RemoveChild(child, false); });
        } catch (...) {
            MaybeFireChangeNodeEvent(focused, treeview->GetFocusedNode());
            throw;
        }
        MaybeFireChangeNodeEvent(focused, treeview->GetFocusedNode());
        return;
    }
    ZYL_ASSERT(child);
    const auto found = std::find(children_.begin(), children_.end(), child);
    ZYL_ASSERT(found != children_.end());
    const zyl::Ref<IZylTreeNode_Internal> internal = internalOf(child);
    // Everything below the child goes first, while the child and its row are still valid.
    internal->Internal_DeleteChildren(false);
    // The row has to be fetched before MarkDeleted, which forgets it and makes GetDXNode raise.
    platform::TreeListNode* nativeNode = NativeNodeOf(child);
    ZYL_ASSERT(nativeNode);
    platform::TreeList* control = GetNativeTreeList();
    ZYL_ASSERT(control);
    // Flagged first, so the row's data is cleared before the row goes.
    internal->MarkDeleted();
    // Searched again, not erased through the iterator found earlier, since deleting the child's
    // own children came in between and an iterator does not survive changes to the list.
    children_.erase(std::find(children_.begin(), children_.end(), child));
    // Last, so that whatever the control asks of the tree while the row goes no longer meets the
    // child in the list.
    control->deleteNode(nativeNode);
}

// Flags the children but leaves them in the list; the callers that delete them clear the list
// afterwards. The copy keeps each child alive while it is flagged.
void TZylTreeNode_DXTreelistBase::MarkChildrenDeleted()
{
    for (const auto& child : std::vector<zyl::Ref<IZylTreeNode>>(children_))
        internalOf(child)->MarkDeleted();
}

void TZylTreeNode_DXTreelistBase::CollapseChildren()
{
    for (const auto& child : std::vector<zyl::Ref<IZylTreeNode>>(children_))
        child->CollapseAll();
}

void TZylTreeNode_DXTreelistBase::ExpandChildren()
{
    // Expanding may run other code that changes the list, so the loop walks a copy.
    for (const auto& child : std::vector<zyl::Ref<IZylTreeNode>>(children_))
        child->ExpandAll();
}

std::vector<platform::TreeListNode*> TZylTreeNode_DXTreelistBase::NativeChildren() const
{
    std::vector<platform::TreeListNode*> rows;
    rows.reserve(children_.size());
    for (const auto& child : children_)
        rows.push_back(NativeNodeOf(child));
    return rows;
}

// --- TZylTreeRootNode_DXTreelist ---

TZylTreeRootNode_DXTreelist::TZylTreeRootNode_DXTreelist(zyl::Ref<IZylTreeNodeType> nodeType,
                                                         zyl::Ref<IZylDBServices> dbServices, const QString& schemaName,
                                                         platform::TreeList* control, IZylTreeview* treeview)
    : TZylTreeNode_DXTreelistBase(std::move(nodeType)), control_(control), treeview_(treeview)
{
    ZYL_ASSERT(dbServices);
    ZYL_ASSERT(control);
    ZYL_ASSERT(treeview);
    ZYL_ASSERT(!schemaName.isEmpty());
    SetDBServices(dbServices);
    SetSchemaName(schemaName);
}

QString TZylTreeRootNode_DXTreelist::ClassName() const { return QStringLiteral("TZylTreeRootNode_DXTreelist"); }

QString TZylTreeRootNode_DXTreelist::GetCaption()
{
    VerifyNotDeleted();
    return caption_;
}

void TZylTreeRootNode_DXTreelist::SetCaption(const QString& caption)
{
    VerifyNotDeleted();
    caption_ = caption;
}

// The end of the upward search: an ordinary node without its own services asks its parent, and so
// on up to here, where they must be set. GetSchemaName works the same way.
zyl::Ref<IZylDBServices> TZylTreeRootNode_DXTreelist::GetDBServices()
{
    VerifyNotDeleted();
    ZYL_ASSERT(GetOwnDBServices());
    return GetOwnDBServices();
}

QString TZylTreeRootNode_DXTreelist::GetSchemaName()
{
    VerifyNotDeleted();
    ZYL_ASSERT(!GetOwnSchemaName().isEmpty());
    return GetOwnSchemaName();
}

zyl::Ref<IZylTreeNode> TZylTreeRootNode_DXTreelist::GetParent()
{
    VerifyNotDeleted();
    return {};
}

zyl::Ref<IZylTreeview> TZylTreeRootNode_DXTreelist::GetTreeview()
{
    VerifyNotDeleted();
    return treeview_;
}

bool TZylTreeRootNode_DXTreelist::GetExpanded()
{
    VerifyNotDeleted();
    return true;
}

void TZylTreeRootNode_DXTreelist::SetExpanded(bool) { VerifyNotDeleted(); }

bool TZylTreeRootNode_DXTreelist::GetSelected()
{
    VerifyNotDeleted();
    return false;
}

void TZylTreeRootNode_DXTreelist::SetSelected(bool) { VerifyNotDeleted(); }
void TZylTreeRootNode_DXTreelist::SetHasChildren(bool) { VerifyNotDeleted(); }

zyl::Ref<IZylTreeNode> TZylTreeRootNode_DXTreelist::AddChild(const zyl::Ref<IZylTreeNodeType>& nodeType)
{
    VerifyNotDeleted();
    platform::TreeList* control = GetNativeTreeList();
    ZYL_ASSERT(control);
    // No parent row means the top level of the control, which is where the root's children live.
    return CreateChildNode(this, control->addChild(nullptr), nodeType);
}

zyl::Ref<IZylTreeNode> TZylTreeRootNode_DXTreelist::AddSibling(const zyl::Ref<IZylTreeNodeType>&)
{
    VerifyNotDeleted();
    ZylInternalError(QStringLiteral("Forsøk på å legge til et søsken til den virtuelle rotnoden. Gir ingen mening."),
                     ClassName() + QStringLiteral(".AddSibling"));
}

int TZylTreeRootNode_DXTreelist::LoadChildrenIfNeeded()
{
    VerifyNotDeleted();
    return 0;
}

void TZylTreeRootNode_DXTreelist::ExpandAll()
{
    VerifyNotDeleted();
    ExpandChildren();
}

void TZylTreeRootNode_DXTreelist::CollapseAll()
{
    VerifyNotDeleted();
    CollapseChildren();
}

void TZylTreeRootNode_DXTreelist::Internal_DeleteChildren(bool withUpdate)
{
    VerifyNotDeleted();
    const TL1TraceBlock trace(QStringLiteral("TZylTreeRootNode_DXTreelist.Internal_DeleteChildren: ")
                              + QString::number(int(withUpdate)));
    platform::TreeList* control = GetNativeTreeList();
    ZYL_ASSERT(control);
    const auto deleteNow = [&] {
        // The order matters: the nodes must let go of their rows before clear frees them,
        // otherwise a node still referenced elsewhere would keep a pointer to a freed row.
        MarkChildrenDeleted();
        children_.clear();
        control->clear();
    };
    if (withUpdate)
        bracketed([&] { control->beginUpdate(); }, [&] { control->endUpdate(); }, deleteNow);
    else
        deleteNow();
}

void TZylTreeRootNode_DXTreelist::ReorderNativeChildren()
{
    VerifyNotDeleted();
    platform::TreeList* control = GetNativeTreeList();
    ZYL_ASSERT(control);
    control->setChildOrder(nullptr, NativeChildren());
}

platform::TreeList* TZylTreeRootNode_DXTreelist::GetNativeTreeList()
{
    VerifyNotDeleted();
    return control_;
}

// MarkDeleted comes first, while the control's rows still exist, because flagging a node writes to
// its row. After that the uncounted view pointer is dropped, so a root that outlives the view
// cannot reach it.
void TZylTreeRootNode_DXTreelist::DetachFromView()
{
    MarkDeleted();
    treeview_ = nullptr;
    control_ = nullptr;
}

// --- TZylTreeNode_DXTreelist ---

TZylTreeNode_DXTreelist::TZylTreeNode_DXTreelist(TZylTreeNode_DXTreelistBase* parent, zyl::Ref<IZylTreeNodeType> nodeType,
                                                 platform::TreeListNode* nativeNode)
    : TZylTreeNode_DXTreelistBase(std::move(nodeType)), parent_(parent), nativeNode_(nativeNode)
{
    ZYL_ASSERT(parent_);
    ZYL_ASSERT(nativeNode_);
    SetNativeNodeData(nativeNode_, this);
}

// A node destroyed without having been flagged still clears its row's data, so the row never leads
// to a freed node. After MarkDeleted there is no row pointer left and the row, perhaps already
// freed, is not touched.
TZylTreeNode_DXTreelist::~TZylTreeNode_DXTreelist()
{
    if (nativeNode_)
        nativeNode_->setData(nullptr);
}

bool TZylTreeNode_DXTreelist::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeNode_DX>(this, iid, out) || TZylTreeNodeBase::queryInterface(iid, out);
}

QString TZylTreeNode_DXTreelist::ClassName() const { return QStringLiteral("TZylTreeNode_DXTreelist"); }

// The deleted check must come before any use of nativeNode_, which is null once the node is
// flagged. The other methods here that use the row follow the same order.
QString TZylTreeNode_DXTreelist::GetCaption()
{
    VerifyNotDeleted();
    return nativeNode_->caption();
}

void TZylTreeNode_DXTreelist::SetCaption(const QString& caption)
{
    VerifyNotDeleted();
    nativeNode_->setCaption(caption);
    // The view's update brackets go round the list's, so the list answers whether the view
    // updates without a walk to the view from every node of a level being loaded.
    if (nativeNode_->treeList()->isUpdating())
        return;
    if (const zyl::Ref<IZylTreeview> treeview = GetTreeview())
        treeview->Repaint();
}

// The nearest setting wins: the node's own services, otherwise the parent's, up to the root.
zyl::Ref<IZylDBServices> TZylTreeNode_DXTreelist::GetDBServices()
{
    VerifyNotDeleted();
    if (const zyl::Ref<IZylDBServices> own = GetOwnDBServices())
        return own;
    return parent_->GetDBServices();
}

QString TZylTreeNode_DXTreelist::GetSchemaName()
{
    VerifyNotDeleted();
    const QString own = GetOwnSchemaName();
    return own.isEmpty() ? parent_->GetSchemaName() : own;
}

zyl::Ref<IZylTreeNode> TZylTreeNode_DXTreelist::GetParent()
{
    VerifyNotDeleted();
    return zyl::Ref<IZylTreeNode>(static_cast<TZylTreeNodeBase*>(parent_));
}

zyl::Ref<IZylTreeview> TZylTreeNode_DXTreelist::GetTreeview()
{
    VerifyNotDeleted();
    return parent_->GetTreeview();
}

bool TZylTreeNode_DXTreelist::GetExpanded()
{
    VerifyNotDeleted();
    return GetNativeTreeList()->isExpanded(nativeNode_);
}

void TZylTreeNode_DXTreelist::SetExpanded(bool expanded)
{
    VerifyNotDeleted();
    GetNativeTreeList()->setExpanded(nativeNode_, expanded);
}

bool TZylTreeNode_DXTreelist::GetSelected()
{
    VerifyNotDeleted();
    return nativeNode_->isSelected();
}

// Selecting a node also gives it the focus. Deselecting takes the focus away only when this row
// has it, so a focus on another node is left alone.
void TZylTreeNode_DXTreelist::SetSelected(bool selected)
{
    VerifyNotDeleted();
    platform::TreeList* control = GetNativeTreeList();
    control->setSelected(nativeNode_, selected);
    if (selected)
        control->setFocusedNode(nativeNode_);
    else if (control->focusedNode() == nativeNode_)
        control->setFocusedNode(nullptr);
}

void TZylTreeNode_DXTreelist::SetHasChildren(bool value)
{
    VerifyNotDeleted();
    nativeNode_->setHasChildren(value);
}

zyl::Ref<IZylTreeNode> TZylTreeNode_DXTreelist::AddChild(const zyl::Ref<IZylTreeNodeType>& nodeType)
{
    VerifyNotDeleted();
    // Pending children are loaded before the new one is added. With a row already in place
    // childCount() would be 1, LoadChildrenIfNeeded would return 0 from then on, and the pending
    // children would never appear.
    LoadChildrenIfNeeded();
    return CreateChildNode(this, GetNativeTreeList()->addChild(nativeNode_), nodeType);
}

// The sibling goes directly in front of this node, in the control and in the parent's list alike.
// Both insertions are needed, since a later reorder sends the rows in child-list order.
zyl::Ref<IZylTreeNode> TZylTreeNode_DXTreelist::AddSibling(const zyl::Ref<IZylTreeNodeType>& nodeType)
{
    VerifyNotDeleted();
    ZYL_ASSERT(nodeType);
    platform::TreeListNode* row = GetNativeTreeList()->insertBefore(nativeNode_);
    const zyl::Ref<IZylTreeNode> sibling(static_cast<TZylTreeNodeBase*>(new TZylTreeNode_DXTreelist(parent_, nodeType, row)));
    parent_->InsertChildBefore(sibling, zyl::Ref<IZylTreeNode>(static_cast<TZylTreeNodeBase*>(this)));
    return sibling;
}

// Loads only when the row says it has children but holds no rows yet, and returns what
// LoadChildren reports, or 0 when there was nothing to do. A call made while loading, such as the
// one in AddChild, returns at once.
int TZylTreeNode_DXTreelist::LoadChildrenIfNeeded()
{
    VerifyNotDeleted();
    if (loadingChildren_ || !nativeNode_->hasChildren() || nativeNode_->childCount() > 0)
        return 0;
    // The button is off while loading; it shows again when there are children, or, after
    // a failure that made none, so the user can try again.
    nativeNode_->setHasChildren(false);
    int created = 0;
    try {
        created = LoadChildren();
    } catch (...) {
        if (nativeNode_)
            nativeNode_->setHasChildren(true);
        throw;
    }
    // Code run while loading may have removed this very node, which leaves nativeNode_ null, so it
    // is checked again here and after a failure.
    if (nativeNode_)
        nativeNode_->setHasChildren(nativeNode_->childCount() > 0);
    return created;
}

void TZylTreeNode_DXTreelist::ExpandAll()
{
    VerifyNotDeleted();
    // The node itself is expanded first, so children that appear through the expansion are in the
    // list when ExpandChildren copies it.
    SetExpanded(true);
    ExpandChildren();
}

void TZylTreeNode_DXTreelist::CollapseAll()
{
    VerifyNotDeleted();
    CollapseChildren();
    SetExpanded(false);
}

// Deletes all nodes and rows below this one but keeps the node itself. Without withUpdate there is
// neither a bracket nor a change event; RemoveChild uses that form because it handles both around
// the whole removal.
void TZylTreeNode_DXTreelist::Internal_DeleteChildren(bool withUpdate)
{
    VerifyNotDeleted();
    const TL1TraceBlock trace(QStringLiteral("TZylTreeNode_DXTreelist.Internal_DeleteChildren: ")
                              + QString::number(int(withUpdate)));
    platform::TreeList* control = GetNativeTreeList();
    ZYL_ASSERT(control);
    const auto deleteNow = [&] {
        ZYL_ASSERT(nativeNode_);
        MarkChildrenDeleted();
        children_.clear();
        control->deleteChildren(nativeNode_);
    };
    if (!withUpdate) {
        deleteNow();
        return;
    }
    const zyl::Ref<IZylTreeview> treeview = GetTreeview();
    ZYL_ASSERT(treeview);
    // The counted reference keeps the focused node alive even when it is among those deleted, so
    // it can still be passed on as the old node, by then flagged deleted.
    const zyl::Ref<IZylTreeNode> focused = treeview->GetFocusedNode();
    bracketed([&] { control->beginUpdate(); }, [&] { control->endUpdate(); }, [&] {
        deleteNow();
        MaybeFireChangeNodeEvent(focused, treeview->GetFocusedNode());
    });
}

// Cuts the link in both directions. The row's data is cleared so that focus and selection lookups
// give none for it, and the row pointer is dropped so that the destructor leaves a freed row
// alone. A second call skips this part.
void TZylTreeNode_DXTreelist::MarkDeleted()
{
    if (nativeNode_) {
        nativeNode_->setData(nullptr);
        nativeNode_ = nullptr;
    }
    TZylTreeNodeBase::MarkDeleted();
}

void TZylTreeNode_DXTreelist::ReorderNativeChildren()
{
    VerifyNotDeleted();
    GetNativeTreeList()->setChildOrder(nativeNode_, NativeChildren());
}

platform::TreeList* TZylTreeNode_DXTreelist::GetNativeTreeList()
{
    VerifyNotDeleted();
    return nativeNode_->treeList();
}

platform::TreeListNode* TZylTreeNode_DXTreelist::GetDXNode()
{
    VerifyNotDeleted();
    return nativeNode_;
}

void TZylTreeNode_DXTreelist::Changed()
{
    VerifyNotDeleted();
    GetNativeTreeList()->invalidateNode(nativeNode_);
}

// --- TZylTreeview_DXTreeList ---

TZylTreeview_DXTreeList::TZylTreeview_DXTreeList(zyl::Ref<IZylDBServices> dbServices, platform::TreeList* control,
                                                 const QString& schemaName)
    : TZylTreeview(zyl::Ref<IZylTreeviewEventSystem>(new TZylTreeviewEventSystem)),
      dbServices_(std::move(dbServices)),
      schemaName_(schemaName),
      control_(control)
{
    ZYL_ASSERT(control);
    ZYL_ASSERT(dbServices_);
    control->setHideSelection(false);
    imageList_ = GraphicSymbolProvider()->FindImageList(QStringLiteral("16x16"), false);
    ZYL_ASSERT(imageList_);
    // The control keeps its own counted reference to the image list and does not depend on the
    // view here. An index at or past the end, such as 16 in a list of 16, gives an empty icon.
    control->setImages([images = imageList_](int index) {
        TImageList* list = images->GetImageList();
        return list && index < list->Count() ? list->Icon(index) : QIcon();
    });
    // Told while the rows are still there: destroyed() would come after they were freed.
    controlGone_ = QObject::connect(control, &platform::TreeList::aboutToBeDestroyed, [this] {
        DetachTree();
        control_.clear();
    });
}

TZylTreeview_DXTreeList::~TZylTreeview_DXTreeList()
{
    QObject::disconnect(controlGone_);
    DetachTree();
}

// May run twice, once when the control goes and again when the view does; the IsDeleted check
// makes the second call do nothing.
void TZylTreeview_DXTreeList::DetachTree()
{
    if (auto* root = dynamic_cast<TZylTreeRootNode_DXTreelist*>(GetRootNode().get()); root && !root->IsDeleted())
        root->DetachFromView();
}

// For calls that need the control: once it is gone they fail here. GetControl, GetFocusedNode and
// EndUpdate read control_ directly instead and accept that it is null.
platform::TreeList* TZylTreeview_DXTreeList::control() const
{
    ZYL_ASSERT(control_);
    return control_;
}

zyl::Ref<IZylImageList> TZylTreeview_DXTreeList::GetImageList() { return imageList_; }
void TZylTreeview_DXTreeList::ClearSelection() { control()->clearSelection(); }
bool TZylTreeview_DXTreeList::GetHideFocusRect() { return control()->hideFocusRect(); }
bool TZylTreeview_DXTreeList::GetHideSelection() { return control()->hideSelection(); }
void TZylTreeview_DXTreeList::SetHideFocusRect(bool value) { control()->setHideFocusRect(value); }
void TZylTreeview_DXTreeList::SetHideSelection(bool value) { control()->setHideSelection(value); }
QWidget* TZylTreeview_DXTreeList::GetControl() { return control_; }
bool TZylTreeview_DXTreeList::GetMultiSelect() { return control()->multiSelect(); }
void TZylTreeview_DXTreeList::SetMultiSelect(bool value) { control()->setMultiSelect(value); }
int TZylTreeview_DXTreeList::GetSelectedCount() { return control()->selectedCount(); }
void TZylTreeview_DXTreeList::Repaint() { control()->viewport()->update(); }

zyl::Ref<IZylTreeNode> TZylTreeview_DXTreeList::GetFocusedNode()
{
    return control_ ? TreeNodeOfNativeNode(control_->focusedNode()) : zyl::Ref<IZylTreeNode>();
}

void TZylTreeview_DXTreeList::SetFocusedNode(const zyl::Ref<IZylTreeNode>& node)
{
    control()->setFocusedNode(NativeNodeOf(node));
}

// Falls back to the focused node when no row is selected, and takes the first row the control
// reports when several are.
zyl::Ref<IZylTreeNode> TZylTreeview_DXTreeList::GetSelectedNode()
{
    const std::vector<platform::TreeListNode*> selected = control()->selectedNodes();
    return selected.empty() ? GetFocusedNode() : TreeNodeOfNativeNode(selected.front());
}

// Rows without a node are skipped. When nothing is left the focused node stands in, so the list
// can hold one node while GetSelectedCount, which counts selected rows only, answers 0.
zyl::Ref<IZylTreeNodeList> TZylTreeview_DXTreeList::GetSelectedNodes()
{
    const zyl::Ref<IZylTreeNodeList> nodes(new TZylTreeNodeList);
    for (platform::TreeListNode* row : control()->selectedNodes())
        if (const zyl::Ref<IZylTreeNode> node = TreeNodeOfNativeNode(row))
            nodes->Add(node);
    if (nodes->GetCount() == 0)
        if (const zyl::Ref<IZylTreeNode> focused = GetFocusedNode())
            nodes->Add(focused);
    return nodes;
}

// Accepts only none, which clears the selection; any node fails the assertion.
void TZylTreeview_DXTreeList::SetSelection(const zyl::Ref<IZylTreeNode>& node)
{
    ZYL_ASSERT(!node);
    ClearSelection();
}

zyl::Ref<IZylTreeNode> TZylTreeview_DXTreeList::CreateRootNode(const zyl::Ref<IZylTreeNodeType>& nodeType)
{
    const zyl::Ref<IZylTreeNode> root(
        static_cast<TZylTreeNodeBase*>(new TZylTreeRootNode_DXTreelist(nodeType, dbServices_, schemaName_, control(), this)));
    SetRootNode(root);
    return root;
}

void TZylTreeview_DXTreeList::BeginUpdate()
{
    // Fetched first, so that a missing control fails before the base class has started an update
    // that nobody would end.
    platform::TreeList* list = control();
    TZylTreeview::BeginUpdate();
    list->beginUpdate();
}

void TZylTreeview_DXTreeList::EndUpdate()
{
    TZylTreeview::EndUpdate();
    // The control may have been destroyed since BeginUpdate; the view's own update must still be
    // ended.
    if (control_)
        control_->endUpdate();
    // Comes last, when both the view and the control have ended this update, so a change that was
    // held back is not sent to listeners halfway through.
    FireDeferredChangeNode();
}

void TZylTreeview_DXTreeList::FocusNodeSilently(const zyl::Ref<IZylTreeNode>& node)
{
    ZYL_ASSERT(node);
    // The suppression swallows one change event. It is switched off again afterwards because
    // focusing a node that already has the focus may raise no event, and the flag would then
    // swallow the user's next real change.
    bracketed([&] { SetSuppressChangeNode(true); }, [&] { SetSuppressChangeNode(false); }, [&] { SetFocusedNode(node); });
}
