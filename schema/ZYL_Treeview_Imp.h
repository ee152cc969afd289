#pragma once
// The tree-view unit: node types and their queries, tree nodes and views, their events
// and drag objects, the binding to the tree list and the frame that shows a tree.

#include "schema/Fra_MetaTreeview.h"
#include "schema/ZYL_TreeNodeBase.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "schema/ZYL_TreeNodeList.h"
#include "schema/ZYL_TreeNodeType.h"
#include "schema/ZYL_TreeQueryTemplates.h"
#include "schema/ZYL_TreeViewSystem.h"
#include "schema/ZYL_Treeview.h"
#include "schema/ZYL_TreeviewDragObjects.h"
#include "schema/ZYL_TreeviewEventArgs.h"
#include "schema/ZYL_TreeviewEventSystem.h"
#include "schema/ZYL_TreeviewEvents.h"
#include "schema/ZYL_Treeview_DXTreeList.h"
