#pragma once
// What the query-system tests share: the metadata of the query fixture (application
// 3, schema LEKS), loaded once per test program on its own session, with the query
// system initialised and the advanced string search registered.

#include "foundation/ZylInterface.h"

#include <QString>
#include <QStringList>

#include <functional>

class IZYLMetaData;
class IZylDBServices;
class IZylTableNode;
class TZylMetaData_Table;

namespace querytest {

IZYLMetaData* metaData();
// The services of the metadata's session.
IZylDBServices* services();
// A table of the fixture by its bare name ("ORD").
TZylMetaData_Table* table(const QString& name);

// The first column of every row of the statement, as texts (NULL as "<null>").
QStringList column(const QString& sql);
// The ORD ids that the statement selects in its first column, in its order.
QList<int> ids(const QString& sql);

// Runs the action and checks what it raised: the kind ("none", "convert",
// "internal" or "plain"), a part of the message, and the place named after
// "Problemet oppstod i: " (none named when place is empty).
void expectRaised(const std::function<void()>& action, const char* kind, const char* message,
                  const char* place);

// A root node of the table with its tree expanded as the query builder does; taken
// apart when the holder goes.
class ExpandedTree {
public:
    explicit ExpandedTree(const QString& tableName, int depth = 5);
    ~ExpandedTree();
    ExpandedTree(const ExpandedTree&) = delete;
    ExpandedTree& operator=(const ExpandedTree&) = delete;

    const zyl::Ref<IZylTableNode>& root() const { return root_; }
    // The node with that number (pre-order, root 1).
    zyl::Ref<IZylTableNode> node(int nodeId) const;

private:
    zyl::Ref<IZylTableNode> root_;
};

} // namespace querytest
