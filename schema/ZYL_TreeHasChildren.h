#pragma once
// Whether new tree nodes show an expand button. The answer for each node is the one its
// own HasChildren gives: children already there, else its child types asked in order
// until one says yes. A child type whose has-children question is a query over the
// node's id is asked for every node still open with one statement; a query that cannot
// be combined, or that the server refuses combined, is asked once per node as before.

#include "foundation/ZylInterface.h"

#include <QList>

class IZylTreeNode;

QList<bool> AskHasChildren(const QList<zyl::Ref<IZylTreeNode>>& nodes);
