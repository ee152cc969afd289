// The two entries of the package file, and its initialization and finalization. Only
// the package file has them: the program links the package through LinkPackage.
#include "viewers/reports/ZYLP_InitZYLRapport.h"

namespace {
const TZylPackageFile packageFile(zylrapport::PackageInit, zylrapport::InitializePackage, zylrapport::FinalizePackage);
} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) {
    packageFile.RegisterPackage(application, package);
}

extern "C" uint16_t UnRegisterPackage() { return packageFile.UnRegisterPackage(); }
