#pragma once
// What every tree view does whatever control shows it: update brackets that hold back the
// ChangeNode event until the outermost one ends, and the root node.

#include "schema/ZYL_TreeNodeInterfaces.h"

class IZylGraphicSymbolProvider;

class TZylTreeview : public zyl::InterfacedObject, public IZylTreeview_Internal {
public:
    // The event system is required, and the process-wide symbol provider must exist.
    explicit TZylTreeview(zyl::Ref<IZylTreeviewEventSystem> eventSystem);
    ~TZylTreeview() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    zyl::Ref<IZylTreeviewEventSystem> GetEventSystem() override;
    QString GetName() override;
    zyl::Ref<IZylTreeNode> GetRootNode() override;
    bool IsUpdating() override;
    void SetRootNodeType(const zyl::Ref<IZylTreeNodeType>& nodeType) override;
    void BeginUpdate() override;
    // Bindings end the control's update, then call FireDeferredChangeNode.
    void EndUpdate() override;
    bool GetSuppressChangeNode() override;
    void SetSuppressChangeNode(bool value) override;
    void MarkChangeNodePending() override;

protected:
    // Outside an update: fires the held-back ChangeNode when the focus really moved.
    virtual void FireDeferredChangeNode();
    zyl::Ref<IZylGraphicSymbolProvider> GraphicSymbolProvider() const;
    // For CreateRootNode: the new root replaces the old one, whose children are removed
    // first (without a ChangeNode check), so the control keeps no rows of released nodes.
    void SetRootNode(const zyl::Ref<IZylTreeNode>& root);

private:
    QString name_;
    zyl::Ref<IZylTreeNode> rootNode_;
    zyl::Ref<IZylTreeviewEventSystem> eventSystem_;
    bool suppressChangeNode_ = false;
    int updateCount_ = 0;
    zyl::Ref<IZylTreeNode> focusedBeforeUpdate_;
    bool changeNodePending_ = false;
    zyl::Ref<IZylGraphicSymbolProvider> graphicSymbolProvider_;
};
