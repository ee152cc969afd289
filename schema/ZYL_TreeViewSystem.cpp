#include "schema/ZYL_TreeViewSystem.h"

#include "foundation/ZYL_Errors.h"

namespace {

// Holds no node types yet: loading only checks what it is given.
class TZylTreeViewSystem : public zyl::InterfacedObject, public IZylTreeViewSystem {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeViewSystem>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }

    void Load(const zyl::Ref<IZylDBServices>& dbServices) override { ZYL_ASSERT(dbServices); }
};

} // namespace

zyl::Ref<IZylTreeViewSystem> CreateTreeViewSystem(IZYLMetaData* metaData)
{
    ZYL_ASSERT(metaData);
    return zyl::Ref<IZylTreeViewSystem>(new TZylTreeViewSystem);
}
