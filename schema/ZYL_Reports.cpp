#include "schema/ZYL_Reports.h"

#include "foundation/ZYL_Basis.h"

namespace {

// Holds no reports yet: it only keeps the services it is connected to.
class TZylReports : public zyl::InterfacedObject, public IZylReports {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylReports>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }

    void Connect(const zyl::Ref<IZylDBServices>& dbServices) override { dbServices_ = dbServices; }

private:
    zyl::Ref<IZylDBServices> dbServices_;
};

} // namespace

zyl::Ref<IZylReports> CreateReports()
{
    return zyl::Ref<IZylReports>(new TZylReports);
}
