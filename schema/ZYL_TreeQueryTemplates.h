#pragma once
// The stored tree queries are templates: refresh sections between "[%%" and "%%]" narrow
// a child query to one child, and the placeholders [%ParentID%] and [%ID%] take node ids.

#include "foundation/ZylInterface.h"

#include <QString>

class IZylTreeNode;

// The template without its refresh sections; an unclosed section is an internal error.
QString StripRefreshSections(const QString& childQuery);
// The template with the sections' content kept and only the delimiters removed.
QString RemoveRefreshDelimiters(const QString& childQuery);
// [%ParentID%] takes the id of parentNode (required), [%ID%] that of node when given.
// Letter case is ignored. Apostrophes in an id are doubled, since templates write the
// quotes of character ids around the placeholder.
QString SubstituteNodePlaceholders(const zyl::Ref<IZylTreeNode>& parentNode, const zyl::Ref<IZylTreeNode>& node,
                                   const QString& queryTemplate);

// The has-children template as a condition over the column `column` that holds the node
// id: [%ParentID%], bare or as the whole of a quoted literal, becomes that column, and
// *bare tells whether a bare one was met (its ids must then be integers to keep their
// meaning). Empty when the same meaning cannot be had so: the placeholder inside a
// larger literal or a quoted name, or against a word; comments and dollar quoting are
// not followed.
QString CombineOverNodeIdColumn(const QString& queryTemplate, const QString& column, bool* bare);
