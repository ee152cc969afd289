/*
 * Links a parent table node to a child through a foreign key and keeps such links in insertion
 * order. The base stores the nodes and the outer-join flag, the key-based class supplies field
 * pairs and SQL, and the list asks each join for its text. A join refers to its child and that
 * child to the join, a circle that IZylTableNode::Clear breaks.
 */
#pragma once
// Joins between a node and its parent, and the ordered join lists of the query builder.

#include "schema/ZYL_TableNodeInterfaces.h"

#include <QList>

class TZylTableJoinBase : public zyl::InterfacedObject, public IZYLTableJoin {
public:
    TZylTableJoinBase(const zyl::Ref<IZylTableNode>& parent, const zyl::Ref<IZylTableNode>& child);

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    // The class name the internal errors name as place.
    virtual QString ClassName() const = 0;

    zyl::Ref<IZylTableNode> GetParentNode() override { return parent_; }
    zyl::Ref<IZylTableNode> GetChildNode() override { return child_; }
    // Needed because a child node is created from its join and so cannot exist when the join is
    // built.
    void SetChildNode(const zyl::Ref<IZylTableNode>& node) override { child_ = node; }
    void AddNewFieldPair() override;
    bool GetOuterJoin() override { return outerJoin_; }
    void SetOuterJoin(bool outerJoin) override { outerJoin_ = outerJoin; }

private:
    zyl::Ref<IZylTableNode> parent_;
    zyl::Ref<IZylTableNode> child_;
    bool outerJoin_ = false;
};

class TZylTableJoin_ForeignKey : public TZylTableJoinBase {
public:
    // The key is required; the child may follow later through SetChildNode.
    TZylTableJoin_ForeignKey(TZylMetaData_ForeignKey* key, const zyl::Ref<IZylTableNode>& child,
                             const zyl::Ref<IZylTableNode>& parent);

    QString ClassName() const override { return QStringLiteral("TZylTableJoin_ForeignKey"); }
    TZylMetaData_ForeignKey* GetForeignKey() override { return key_; }
    zyl::Ref<IZylMetaData_FieldPairs> GetFieldPairs() override;
    QString GetSQL() override;

private:
    // Not owned: the key must outlive the join, since GetFieldPairs goes through it on each call.
    TZylMetaData_ForeignKey* key_;
};

class TZYLTableJoins : public zyl::InterfacedObject, public IZYLTableJoins {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    int GetCount() override { return int(joins_.size()); }
    zyl::Ref<IZYLTableJoin> GetItem(int index) override;
    int Add(const zyl::Ref<IZYLTableJoin>& join) override;
    void Clear() override { joins_.clear(); }
    QString GetSQL() override;

private:
    QList<zyl::Ref<IZYLTableJoin>> joins_;
};
