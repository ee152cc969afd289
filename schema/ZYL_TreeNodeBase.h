#pragma once
// What every tree node does whatever control shows it: lazy loading of children through
// the node types, the has-children test, re-reading one node, deletion flags and images.
// The binding to the on-screen tree supplies the child list, caption, selection and focus.

#include "platform/NodeMemory.h"
#include "schema/ZYL_TreeNodeInterfaces.h"

#include <memory>

struct TreeNodeResultRows;

class TZylTreeNodeBase : public zyl::InterfacedObject, public IZylTreeNode_Internal, public platform::NodeMemory {
public:
    // nodeType is required.
    explicit TZylTreeNodeBase(zyl::Ref<IZylTreeNodeType> nodeType);

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    int GetImageIndex() override;
    zyl::Ref<IZYLGraphicSymbol> GetGraphicSymbol() override;
    void SetGraphicSymbol(const zyl::Ref<IZYLGraphicSymbol>& symbol) override;
    QString GetImageName() override;
    void SetImageName(const QString& name) override;
    zyl::Ref<IZylTreeNodeType> GetNodeType() override;
    QString GetID() override;
    zyl::Ref<IZylDBServices> GetOwnDBServices() override;
    QString GetOwnSchemaName() override;
    int GetTableID() override;
    void SetDBServices(const zyl::Ref<IZylDBServices>& dbServices) override;
    void SetSchemaName(const QString& name) override;
    void SetID(const QString& id) override;
    zyl::Ref<zyl::IUnknown> GetCustomData() override;
    void SetCustomData(const zyl::Ref<zyl::IUnknown>& data) override;
    zyl::Ref<IZylProperties> GetProperties() override;
    int LoadChildren() override;
    int LoadChildrenByQuery(const QString& queryTemplate, const zyl::Ref<IZylTreeNodeType>& childType) override;
    bool ExecQueryRowCount(const QString& queryTemplate) override;
    void RefreshNode() override;
    void Reload() override;
    bool HasChildren() override;
    TZylMetaData_Table* GetTable() override;
    void FocusSilently() override;
    void Delete() override;
    void DeleteChildren() override;
    void MarkDeleted() override;
    void MarkChildrenDeleted() override;

    // A node removed from its tree raises instead of being drawn or used.
    virtual void VerifyNotDeleted();
    bool IsDeleted() const { return deleted_; }
    // The node's properties are those of that row, read into its bag when the bag is first
    // asked for: most nodes of a large level are never asked.
    void KeepPropertiesRow(std::shared_ptr<const TreeNodeResultRows> rows, int row);
    // Names the node's class in error texts; bindings give their own.
    virtual QString ClassName() const;

protected:
    // Redraws the node; nothing to draw without a control.
    virtual void Changed();
    // Set while LoadChildren runs: a binding's AddChild, which loads a never-loaded node
    // first, must not load the same children again inside that load.
    bool loadingChildren_ = false;
    // Tells the ChangeNode listeners when a removal moved the focus.
    void MaybeFireChangeNodeEvent(const zyl::Ref<IZylTreeNode>& oldFocused, const zyl::Ref<IZylTreeNode>& newFocused);

private:
    zyl::Ref<IZylTreeNode> self();

    zyl::Ref<IZylTreeNodeType> nodeType_;
    QString id_;
    zyl::Ref<zyl::IUnknown> customData_;
    zyl::Ref<IZylDBServices> ownDBServices_;
    QString ownSchemaName_;
    zyl::Ref<IZylProperties> properties_;
    std::shared_ptr<const TreeNodeResultRows> propertiesRows_;   // until the bag is made
    int propertiesRow_ = 0;
    bool deleted_ = false;
    zyl::Ref<IZYLGraphicSymbol> graphicSymbol_;
};
