#pragma once
// A node type of the metadata-defined trees, and a relation from a parent type to a
// child type with the queries that create, re-read and count the children.

#include "schema/ZYL_TreeViewSystem.h"

// table may be none.
zyl::Ref<IZylTreeNodeType_Internal> CreateTreeNodeType(int id, const QString& name, TZylMetaData_Table* table);

// childQuery and refreshQuery are already derived from the stored template.
zyl::Ref<IZylTreeNodeTypeRelation> CreateTreeNodeTypeRelation(int childTypeId, const QString& refreshQuery,
                                                               const QString& childQuery,
                                                               const QString& hasChildrenQuery);
