/*
 * Keeps the root node and update count of a tree view and turns held-back focus changes into at
 * most one ChangeNode event. BeginUpdate notes the focused node, the event system calls
 * MarkChangeNodePending when it holds an event back, and once the count is 0 again
 * FireDeferredChangeNode compares the focus and fires.
 */
#include "schema/ZYL_Treeview.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_TreeviewEvents.h"

TZylTreeview::TZylTreeview(zyl::Ref<IZylTreeviewEventSystem> eventSystem)
    : eventSystem_(std::move(eventSystem)), graphicSymbolProvider_(ZylGraphicSymbolProvider())
{
    ZYL_ASSERT(eventSystem_);
    ZYL_ASSERT(graphicSymbolProvider_);
}

TZylTreeview::~TZylTreeview() = default;

bool TZylTreeview::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylTreeview, IZylTreeview_Internal>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylTreeviewEventSystem> TZylTreeview::GetEventSystem() { return eventSystem_; }
QString TZylTreeview::GetName() { return name_; }
zyl::Ref<IZylTreeNode> TZylTreeview::GetRootNode() { return rootNode_; }
bool TZylTreeview::IsUpdating() { return updateCount_ > 0; }
bool TZylTreeview::GetSuppressChangeNode() { return suppressChangeNode_; }
void TZylTreeview::SetSuppressChangeNode(bool value) { suppressChangeNode_ = value; }
void TZylTreeview::MarkChangeNodePending() { changeNodePending_ = true; }
zyl::Ref<IZylGraphicSymbolProvider> TZylTreeview::GraphicSymbolProvider() const { return graphicSymbolProvider_; }

void TZylTreeview::SetRootNodeType(const zyl::Ref<IZylTreeNodeType>& nodeType)
{
    ZYL_ASSERT(nodeType);
    const zyl::Ref<IZylTreeNode> root = CreateRootNode(nodeType);
    // CreateRootNode must have handed its node to SetRootNode; this is checked before Reload fills
    // the tree.
    ZYL_ASSERT(root && root == rootNode_);
    root->Reload();
}

void TZylTreeview::SetRootNode(const zyl::Ref<IZylTreeNode>& root)
{
    if (rootNode_ && rootNode_ != root)
        rootNode_->DeleteChildren();
    rootNode_ = root;
}

void TZylTreeview::BeginUpdate()
{
    // Tested before the count goes up, so only the outermost bracket notes the focus and a nested
    // one cannot overwrite it.
    if (!IsUpdating())
        focusedBeforeUpdate_ = GetFocusedNode();
    ++updateCount_;
}

void TZylTreeview::EndUpdate()
{
    ZYL_ASSERT(updateCount_ > 0);
    --updateCount_;
}

void TZylTreeview::FireDeferredChangeNode()
{
    if (IsUpdating())
        return;
    if (changeNodePending_) {
        changeNodePending_ = false;
        const zyl::Ref<IZylTreeNode> focused = GetFocusedNode();
        // Focus going A, B, A within one update fires nothing; A, B, C fires once, from A to C.
        if (focused != focusedBeforeUpdate_)
            eventSystem_->ChangeNode(this, nullptr, CreateChangeNodeEventArgs(focusedBeforeUpdate_, focused), false);
    }
    focusedBeforeUpdate_ = {};
}
