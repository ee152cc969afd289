#pragma once
// Table nodes and node lists: the tree of tables a query, a field layout or a search
// layout speaks about, expanded from a root table along its foreign keys.

#include "schema/ZYL_TableNodeInterfaces.h"

#include <QList>

class IZylMetaData_ForeignKeys;

class TZylTableNode : public zyl::InterfacedObject, public IZylTableNode {
public:
    // A root node.
    explicit TZylTableNode(TZylMetaData_Table* table);
    // A child of parent reached through join; appends itself to the parent's children.
    static zyl::Ref<IZylTableNode> CreateChild(IZylTableNode* parent, const zyl::Ref<IZYLTableJoin>& join);

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    TZylMetaData_Table* GetTable() override { return table_; }
    zyl::Ref<IZylTableNode> GetParent() override { return parent_; }
    zyl::Ref<IZylTableNodes> GetChildren() override;
    zyl::Ref<IZYLTableJoin> GetJoinToParent() override { return joinToParent_; }
    QString GetDisplayName() override;
    QString GetAlias() override { return alias_; }
    void SetAlias(const QString& alias) override { alias_ = alias; }
    int GetNodeID() override { return nodeId_; }
    void SetNodeID(int nodeId) override { nodeId_ = nodeId; }
    zyl::Ref<IZylTableNode> AddChildByJoin(const zyl::Ref<IZYLTableJoin>& join) override;
    zyl::Ref<IZylTableNode> AddChildByForeignKey(TZylMetaData_ForeignKey* key) override;
    zyl::Ref<IZylTableNode> FollowPath(IZYLPathExpression* path, bool reuseExisting) override;
    zyl::Ref<IZylTableNode> FollowPathExpression(const QString& text, bool reuseExisting) override;
    zyl::Ref<IZylTableNode> FindOrAddChildForTable(TZylMetaData_Table* table, bool reuseExisting) override;
    zyl::Ref<IZylTableNode> FindOrAddChildForAtom(TZYLPathExpressionAtom* atom, bool reuseExisting) override;
    zyl::Ref<IZYLMetaData> GetMetaData() override;
    void ExpandInto(IZylTableNodes* list, int depth) override;
    void ExpandForeignKeys(IZylTableNode* cameFrom, int depth) override;
    void Clear() override;

    // Nodes alive in the process: a tree that was not taken apart shows here.
    static int LiveCount();

protected:
    ~TZylTableNode() override;

private:
    TZylTableNode(TZylMetaData_Table* table, IZylTableNode* parent, const zyl::Ref<IZYLTableJoin>& join);
    // A join on the key with this node as parent, and the child it leads to.
    zyl::Ref<IZylTableNode> addChildThroughKey(TZylMetaData_ForeignKey* key);

    QString alias_;
    TZylMetaData_Table* table_;
    zyl::Ref<IZylTableNode> parent_;
    zyl::Ref<IZylTableNodes> children_;
    zyl::Ref<IZYLTableJoin> joinToParent_;
    int nodeId_ = 0;
};

class TZylTableNodes : public zyl::InterfacedObject, public IZylTableNodes {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    zyl::Ref<IZylTableNode> GetItem(int index) override;
    int Add(const zyl::Ref<IZylTableNode>& node) override;
    int AddNodes(IZylTableNodes* list, bool allowDuplicates) override;
    void AddTree(const zyl::Ref<IZylTableNode>& node) override;
    void AddMissingParents() override;
    int GetCount() override { return int(nodes_.size()); }
    bool ContainsTable(TZylMetaData_Table* table) override;
    bool Contains(IZylTableNode* node) override;
    zyl::Ref<IZylTableNode> FindByTable(TZylMetaData_Table* table) override;
    zyl::Ref<IZylTableNode> FindByForeignKey(TZylMetaData_ForeignKey* key) override;
    void ClearNodes() override;
    void Clear() override { nodes_.clear(); }
    void NumberNodes(int first) override;

private:
    QList<zyl::Ref<IZylTableNode>> nodes_;
};

// The keys of the list, each once: a key from a table to itself is listed twice in
// its table's key list, and must still lead to one child and count as one key.
QList<TZylMetaData_ForeignKey*> ZylDistinctForeignKeys(IZylMetaData_ForeignKeys* keys);
