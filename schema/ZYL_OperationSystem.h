#pragma once
// The operation system of a metadata object: the operations the metadata offers on
// its tables. Only loading is declared so far; the operations come with their own unit.

#include "foundation/ZylInterface.h"

class IZYLDatabaseConnection;
class IZYLMetaData;

class IZylOperationSystem : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{EE1100D2-A416-11D4-87FB-00500440EA8A}")
    virtual void LoadFromDB(const zyl::Ref<IZYLDatabaseConnection>& connection, IZYLMetaData* metaData,
                            int applicationId) = 0;
};

// A new, empty operation system.
zyl::Ref<IZylOperationSystem> CreateOperationSystem();
