// The two entries of the package file, and its initialization and finalization. Only
// the package file has them: the program links the package through LinkPackage.
#include "viewers/etymology/ZYLP_InitZYLNamnEtymologi.h"

#include <cstdint>

namespace {

// Runs the package's initialization when the file is loaded and its finalization when it
// is unloaded.
struct PackageUnits {
    PackageUnits() { zylnamnetymologi::InitializePackage(); }
    ~PackageUnits() { zylnamnetymologi::FinalizePackage(); }
} packageUnits;

} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) {
    // A file the loader kept mapped after an earlier unload comes back without its
    // initialization running again.
    if (!zylnamnetymologi::PackageInit().Initialized())
        zylnamnetymologi::InitializePackage();
    const zyl::Ref<IZylDynamicLoadPackageEx> registered =
        zylnamnetymologi::PackageInit().RegisterPackage(zyl::Ref<IZylApplication>(application));
    registered->addRef();
    *package = registered.get();
}

extern "C" uint16_t UnRegisterPackage() { return zylnamnetymologi::PackageInit().UnRegisterPackage() ? 1 : 0; }
