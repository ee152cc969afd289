#pragma once
// Lists of node types: the system's own list keeps its types alive and finds them by
// name; a type's list of child types only points at types the system owns.

#include "schema/ZYL_TreeViewSystem.h"

zyl::Ref<IZylTreeNodeTypeList> CreateWeaklyReferencedTreeNodeTypeList();
zyl::Ref<IZylTreeNodeTypeListEx> CreateStronglyReferencedTreeNodeTypeList();
