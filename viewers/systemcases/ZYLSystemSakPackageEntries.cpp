// The two entries of the package file, and its initialization and finalization. Only
// the package file has them: the program links the package through LinkPackage.
#include "viewers/systemcases/ZYLV_SystemSak.h"
#include "viewers/systemcases/ZYLV_SystemSakInit.h"

#include <cstdint>

namespace {

void initializeUnits() {
    zylsystemsak::PackageInit().Initialize();
    zylsystemsak::RegisterViewerClasses();
}

// Runs the package's initialization when the file is loaded and its finalization when it
// is unloaded.
struct PackageUnits {
    PackageUnits() { initializeUnits(); }
    ~PackageUnits() { zylsystemsak::PackageInit().Finalize(); }
} packageUnits;

} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) {
    // A file the loader kept mapped after an earlier unload comes back without its
    // initialization running again.
    if (!zylsystemsak::PackageInit().Initialized())
        initializeUnits();
    const zyl::Ref<IZylDynamicLoadPackageEx> registered =
        zylsystemsak::PackageInit().RegisterPackage(zyl::Ref<IZylApplication>(application));
    registered->addRef();
    *package = registered.get();
}

extern "C" uint16_t UnRegisterPackage() { return zylsystemsak::PackageInit().UnRegisterPackage() ? 1 : 0; }
