#pragma once
// The interfaces of table nodes: one occurrence of a metadata table in a tree of
// tables reached from a root table through foreign keys, the joins between nodes and
// the path expressions (TABLE.FKFIELD->TABLE) that name a node of such a tree.
// Parents and children refer to each other: whoever drops a tree takes it apart with
// IZylTableNode::Clear.

#include "foundation/ZylInterface.h"

#include <QString>

#include <memory>

class IZYLMetaData;
class IZylMetaData_FieldPairs;
class IZylTableNodes;
class IZYLTableJoin;
class IZYLPathExpression;
class TZYLPathExpressionAtom;
class TZylMetaData_ForeignKey;
class TZylMetaData_Table;

class IZylTableNode : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BD1C7AE2-3AC8-11D4-87B2-00500440EA8A}")
    virtual TZylMetaData_Table* GetTable() = 0;
    // Empty for a root.
    virtual zyl::Ref<IZylTableNode> GetParent() = 0;
    // The live child list; empty once the node has been cleared.
    virtual zyl::Ref<IZylTableNodes> GetChildren() = 0;
    // Empty for a root.
    virtual zyl::Ref<IZYLTableJoin> GetJoinToParent() = 0;
    virtual QString GetDisplayName() = 0;
    virtual QString GetAlias() = 0;
    virtual void SetAlias(const QString& alias) = 0;
    virtual int GetNodeID() = 0;
    virtual void SetNodeID(int nodeId) = 0;
    // Creates and appends a child for a join whose parent is this node.
    virtual zyl::Ref<IZylTableNode> AddChildByJoin(const zyl::Ref<IZYLTableJoin>& join) = 0;
    // Creates a join and a child for a key touching this node's table.
    virtual zyl::Ref<IZylTableNode> AddChildByForeignKey(TZylMetaData_ForeignKey* key) = 0;
    virtual zyl::Ref<IZylTableNode> FollowPath(IZYLPathExpression* path, bool reuseExisting) = 0;
    // Compiles the text and follows it.
    virtual zyl::Ref<IZylTableNode> FollowPathExpression(const QString& text, bool reuseExisting) = 0;
    virtual zyl::Ref<IZylTableNode> FindOrAddChildForTable(TZylMetaData_Table* table, bool reuseExisting) = 0;
    virtual zyl::Ref<IZylTableNode> FindOrAddChildForAtom(TZYLPathExpressionAtom* atom, bool reuseExisting) = 0;
    virtual zyl::Ref<IZYLMetaData> GetMetaData() = 0;
    // Expands the tree by foreign keys and lists it in pre-order, numbered from 1.
    virtual void ExpandInto(IZylTableNodes* list, int depth) = 0;
    // Adds children by foreign keys, never back towards the table of cameFrom.
    virtual void ExpandForeignKeys(IZylTableNode* cameFrom, int depth) = 0;
    // Takes the subtree apart.
    virtual void Clear() = 0;
};

// An ordered list of nodes; membership is by identity of the node.
class IZylTableNodes : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BD1C7AE3-3AC8-11D4-87B2-00500440EA8A}")
    virtual zyl::Ref<IZylTableNode> GetItem(int index) = 0;
    virtual int Add(const zyl::Ref<IZylTableNode>& node) = 0;
    // Nodes already in this list are skipped unless duplicates are allowed; answers how
    // many were added.
    virtual int AddNodes(IZylTableNodes* list, bool allowDuplicates) = 0;
    // The node and then each child's tree (pre-order).
    virtual void AddTree(const zyl::Ref<IZylTableNode>& node) = 0;
    // Appends every ancestor of the listed nodes that is not listed yet.
    virtual void AddMissingParents() = 0;
    virtual int GetCount() = 0;
    virtual bool ContainsTable(TZylMetaData_Table* table) = 0;
    virtual bool Contains(IZylTableNode* node) = 0;
    virtual zyl::Ref<IZylTableNode> FindByTable(TZylMetaData_Table* table) = 0;
    // The first node whose join to its parent uses the key.
    virtual zyl::Ref<IZylTableNode> FindByForeignKey(TZylMetaData_ForeignKey* key) = 0;
    // Clear on every node of the list.
    virtual void ClearNodes() = 0;
    // Empties the list.
    virtual void Clear() = 0;
    // The node at index i gets the id first + i.
    virtual void NumberNodes(int first) = 0;
};

class IZYLTableJoin : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{BD1C7AE4-3AC8-11D4-87B2-00500440EA8A}")
    virtual TZylMetaData_ForeignKey* GetForeignKey() = 0;
    virtual zyl::Ref<IZylTableNode> GetParentNode() = 0;
    virtual zyl::Ref<IZylTableNode> GetChildNode() = 0;
    // Joins are made from keys; this always raises.
    virtual void AddNewFieldPair() = 0;
    virtual bool GetOuterJoin() = 0;
    virtual void SetOuterJoin(bool outerJoin) = 0;
    virtual zyl::Ref<IZylMetaData_FieldPairs> GetFieldPairs() = 0;
    // The join condition, parent side first: P.F=C.T, pairs joined by " AND ".
    virtual QString GetSQL() = 0;
    virtual void SetChildNode(const zyl::Ref<IZylTableNode>& node) = 0;
};

class IZYLTableJoins : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{7C6B53E6-7A6E-11D4-87DD-00500440EA8A}")
    virtual int GetCount() = 0;
    virtual zyl::Ref<IZYLTableJoin> GetItem(int index) = 0;
    virtual int Add(const zyl::Ref<IZYLTableJoin>& join) = 0;
    virtual void Clear() = 0;
    // The join conditions in list order joined by " AND ".
    virtual QString GetSQL() = 0;
};

// A compiled path: atoms in order, owned by the path.
class IZYLPathExpression : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{F74F2993-3B90-11D4-87B3-00500440EA8A}")
    virtual int GetCount() = 0;
    virtual TZYLPathExpressionAtom* GetAtom(int index) = 0;
    virtual int AddAtom(std::unique_ptr<TZYLPathExpressionAtom> atom) = 0;
};

class IZylPathExpressionCompiler : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{59A05A89-436C-11D4-87B9-00500440EA8A}")
    // A fresh path for every call; a faulty text raises before anything is built.
    virtual zyl::Ref<IZYLPathExpression> Compile(const QString& text) = 0;
};
