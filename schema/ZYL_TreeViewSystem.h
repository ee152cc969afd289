#pragma once
// The tree-view system of a metadata object: node types and their child queries.
// Only loading is declared so far; the node types come with their own unit.

#include "foundation/ZylInterface.h"

class IZylDBServices;
class IZYLMetaData;

class IZylTreeViewSystem : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{49CF14E3-B311-48DE-8934-7C21E796A9FB}")
    virtual void Load(const zyl::Ref<IZylDBServices>& dbServices) = 0;
};

// The tree-view system of the metadata (which must be given).
zyl::Ref<IZylTreeViewSystem> CreateTreeViewSystem(IZYLMetaData* metaData);
