// The two entries of the package file, and its initialization and finalization. Only
// the package file has them: the program links the package through LinkPackage.
#include "viewers/bibliography/U_BibliografiInit.h"

#include <cstdint>

namespace {

// Runs the package's initialization when the file is loaded and its finalization when it
// is unloaded.
struct PackageUnits {
    PackageUnits() { zylbibliografi::InitializePackage(); }
    ~PackageUnits() { zylbibliografi::FinalizePackage(); }
} packageUnits;

} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package)
{
    // A file the loader kept mapped after an earlier unload comes back without its
    // initialization running again.
    if (!zylbibliografi::PackageInit().Initialized())
        zylbibliografi::InitializePackage();
    const zyl::Ref<IZylDynamicLoadPackageEx> registered =
        zylbibliografi::PackageInit().RegisterPackage(zyl::Ref<IZylApplication>(application));
    registered->addRef();
    *package = registered.get();
}

extern "C" uint16_t UnRegisterPackage() { return zylbibliografi::PackageInit().UnRegisterPackage() ? 1 : 0; }
