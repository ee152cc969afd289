// The two entries of the package file, and its initialization and finalization. Only
// the package file has them: the program links the package through LinkPackage.
#include "viewers/slips/U_LekssetelInit.h"

#include <cstdint>

namespace {

// Runs the package's initialization when the file is loaded and its finalization when it
// is unloaded.
struct PackageUnits {
    PackageUnits() { zyllekssetel::InitializePackage(); }
    ~PackageUnits() { zyllekssetel::FinalizePackage(); }
} packageUnits;

} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package)
{
    // A file the loader kept mapped after an earlier unload comes back without its
    // initialization running again.
    if (!zyllekssetel::PackageInit().Initialized())
        zyllekssetel::InitializePackage();
    const zyl::Ref<IZylDynamicLoadPackageEx> registered =
        zyllekssetel::PackageInit().RegisterPackage(zyl::Ref<IZylApplication>(application));
    registered->addRef();
    *package = registered.get();
}

extern "C" uint16_t UnRegisterPackage() { return zyllekssetel::PackageInit().UnRegisterPackage() ? 1 : 0; }
