#pragma once
// The query builder: a search over a root table, kept as a tree of table nodes with
// constraints and an optional field layout, turned into one PostgreSQL SELECT and
// written to and read from the query XML. Also the initialisation of the query
// system, which creates the registries of constraint readers and handlers.

#include "schema/ZYL_QuerySystem.h"

#include <QStringList>

class TZylQueryBuilder : public zyl::InterfacedObject, public IZylQueryBuilder {
public:
    // With a table the builder starts on a root node of it, expanded.
    TZylQueryBuilder(const zyl::Ref<IZYLMetaData>& metaData, TZylMetaData_Table* rootTable);

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    zyl::Ref<IZylTableNode> GetRootNode() override { return rootNode_; }
    QString SaveToXML() override;
    zyl::Ref<IZylQueryConstraints> GetConstraints() override { return constraints_; }
    bool GetIncludeRowID() override { return includeRowId_; }
    void SetIncludeRowID(bool include) override { includeRowId_ = include; }
    void SetRootNode(const zyl::Ref<IZylTableNode>& node) override;
    TZylMetaData_Table* GetRootTable() override;
    void SetRootTable(TZylMetaData_Table* table) override;
    void Clear() override;
    QString GetSQL() override;
    zyl::Ref<IZylTableNodes> GetTableNodes() override { return allNodes_; }
    int GetOrderByMode() override { return orderByMode_; }
    void SetOrderByMode(int mode) override { orderByMode_ = mode; }
    QString GetOrderBy() override { return orderBy_; }
    void SetOrderBy(const QString& column) override { orderBy_ = column; }
    bool GetOuterJoinLayoutNodes() override { return outerJoinLayoutNodes_; }
    void SetOuterJoinLayoutNodes(bool outerJoin) override { outerJoinLayoutNodes_ = outerJoin; }
    zyl::Ref<IZylMetaData_FieldLayout> GetFieldLayout() override { return fieldLayout_; }
    void SetFieldLayout(const zyl::Ref<IZylMetaData_FieldLayout>& layout) override { fieldLayout_ = layout; }
    int GetState() override { return state_; }
    void EnsureState(int state) override;
    zyl::Ref<IZylMetaData_FieldsInLayout> GetFieldsInLayout() override { return resolvedFields_; }
    void LoadFromXML(const QString& text) override;

    // The work of entering state 2: node sets, aliases and joins.
    virtual void BuildNodeSetsAndJoins();
    virtual void EnterState(int state);

    QString GetSQLClause_Projection();
    QString GetSQLClause_From();
    QString GetSQLClause_Where();
    // Ranges the WHERE starts with so that an index serves a search sorted by a column
    // its prefix patterns constrain (ZYL_PrefixRange.h).
    QStringList SortedPrefixRanges();
    QString GetSQLClause_OrderBy();

protected:
    // Takes the node tree apart: parents and children hold each other.
    ~TZylQueryBuilder() override;

private:
    void ResolveLayoutFields();
    void AssignAliases();
    void CollectConstraintNodes();
    void CollectLayoutNodes();
    void ComputeJoinedNodeSets();
    void BuildJoins();
    void addJoinsBelow(IZylTableNode* node);
    // The node and its ancestors up to one already in stop (or in the list itself).
    void addWithAncestors(IZylTableNode* node, IZylTableNodes* list, IZylTableNodes* stop);
    void SetupInternalIDMapping(xmlNode* queryElement);
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraintFromDomElement(xmlNode* element);
    void dropTree();

    zyl::Ref<IZylTableNode> rootNode_;
    zyl::Ref<IZylQueryConstraints> constraints_;
    zyl::Ref<IZylMetaData_FieldLayout> fieldLayout_;
    zyl::Ref<IZylTableNodes> allNodes_;
    zyl::Ref<IZylTableNodes> constraintNodes_;
    zyl::Ref<IZylTableNodes> layoutNodes_;
    zyl::Ref<IZylTableNodes> innerNodes_;
    zyl::Ref<IZylTableNodes> outerNodes_;
    bool outerJoinLayoutNodes_ = false;
    zyl::Ref<IZYLTableJoins> joins_;
    int state_ = kStateNone;
    zyl::Ref<IZylMetaData_FieldsInLayout> resolvedFields_;
    zyl::Ref<IZylInternalIDMapping> idMapping_;
    int orderByMode_ = kOrderByNone;
    QString orderBy_;
    bool includeRowId_ = false;
};

// The SQL of a stored query XML on the table with that id.
QString BuildSQLForXMLQuery(const zyl::Ref<IZYLMetaData>& metaData, int tableId, const QString& xml);

// Creates the registries of constraint readers and handlers with the built-ins; the
// program calls it once at start-up, before anything registers or searches. A second
// call changes nothing.
void ZylInitializeQuerySystem();
// Releases the registries.
void ZylFinalizeQuerySystem();
