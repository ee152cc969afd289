// The two entries of the package file, and its initialization and finalization. Only
// the package file has them.
#include "viewers/reports/ZYLP_InitZYLRapport.h"

namespace {

void initializeUnits() { zylrapport::PackageInit().Initialize(); }

void finalizeUnits() { zylrapport::PackageInit().Finalize(); }

const TZylPackageFile packageFile(zylrapport::PackageInit, initializeUnits, finalizeUnits);

} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) {
    packageFile.RegisterPackage(application, package);
}

extern "C" uint16_t UnRegisterPackage() { return packageFile.UnRegisterPackage(); }
