#pragma once
// Whether new tree nodes show an expand button. The answer for each node is the one its
// own HasChildren gives: children already there, else its child types asked in order
// until one says yes. A child type whose has-children question is a query over the
// node's id is asked for every node still open with one statement; a query that cannot
// be combined, or that the server refuses combined, is asked once per node as before.

#include "foundation/ZylInterface.h"

#include <QList>
#include <QStringView>

class IZylTreeNode;

// The positions (from 0) in the server's answer to a combined question: the numbers (from
// 1) of the ids whose query holds a row, separated by commas. A number that is not one of
// the count asked, or anything else in the text, is an internal error naming the answer.
QList<int> HasChildrenPositions(QStringView answer, int count);

// The answers for new children of one parent, in their order.
QList<bool> AskHasChildren(const zyl::Ref<IZylTreeNode>& parent, const QList<zyl::Ref<IZylTreeNode>>& nodes);
