#pragma once
// A viewer's tree as text, so a test compares the whole structure at once: "caption#image"
// per node, depth first, children after two blanks per level.

#include "platform/TreeList.h"

#include <QStringList>

#include <functional>

namespace viewertest {

inline QStringList treeText(platform::TreeList* tree)
{
    QStringList lines;
    const std::function<void(platform::TreeListNode*, int)> add = [&](platform::TreeListNode* node, int depth) {
        lines << QString(depth * 2, u' ') + node->caption() + u'#' + QString::number(node->imageIndex());
        for (int i = 0; i < node->childCount(); ++i)
            add(node->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelCount(); ++i)
        add(tree->topLevelNode(i), 0);
    return lines;
}

} // namespace viewertest
