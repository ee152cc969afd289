#include "schema/ZYL_OperationSystem.h"

#include "foundation/ZYL_Errors.h"

namespace {

// Holds no operations yet: loading only checks what it is given.
class TZylOperationSystem : public zyl::InterfacedObject, public IZylOperationSystem {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylOperationSystem>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }

    void LoadFromDB(const zyl::Ref<IZYLDatabaseConnection>& connection, IZYLMetaData* metaData, int) override
    {
        ZYL_ASSERT(connection);
        ZYL_ASSERT(metaData);
    }
};

} // namespace

zyl::Ref<IZylOperationSystem> CreateOperationSystem()
{
    return zyl::Ref<IZylOperationSystem>(new TZylOperationSystem);
}
