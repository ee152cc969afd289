#pragma once
// What the sub-editors need to keep the article tree on the rows of their grids: finding a
// child node without raising, focusing a node without telling the editor, comparing node
// properties as values, and a flag held for the length of a scope.

#include "foundation/ZylInterface.h"

#include <QString>
#include <QVariant>

class IZylTreeNode;
class IZylTreeNodeType;
class IZylTreeview;

// The child of parent (searched depth levels down) with that id and type; empty when
// there is none or no parent.
zyl::Ref<IZylTreeNode> FindChildNode(const zyl::Ref<IZylTreeNode>& parent, const QString& id,
                                     const zyl::Ref<IZylTreeNodeType>& type, int depth = 1);

// Focuses node without a change event reaching the editor, and makes it the only
// selected node.
void FocusNodeSilently(const zyl::Ref<IZylTreeview>& treeview, const zyl::Ref<IZylTreeNode>& node);

// Node properties compare as values: 12 as int, int64, double or "12" are equal.
bool SameNodeValue(const QVariant& a, const QVariant& b);

// Sets a flag for its lifetime; cleared on every way out, also an exception.
class TZylFlagGuard {
public:
    explicit TZylFlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~TZylFlagGuard() { flag_ = false; }
    TZylFlagGuard(const TZylFlagGuard&) = delete;
    TZylFlagGuard& operator=(const TZylFlagGuard&) = delete;

private:
    bool& flag_;
};
