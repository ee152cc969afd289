// The two entries of the package file, and its initialization and finalization. Only
// the package file has them: the program links the package through LinkPackage.
#include "viewers/systemcases/ZYLV_SystemSak.h"
#include "viewers/systemcases/ZYLV_SystemSakInit.h"

namespace {

void initializeUnits() {
    zylsystemsak::PackageInit().Initialize();
    zylsystemsak::RegisterViewerClasses();
}

void finalizeUnits() { zylsystemsak::PackageInit().Finalize(); }

const TZylPackageFile packageFile(zylsystemsak::PackageInit, initializeUnits, finalizeUnits);

} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) {
    packageFile.RegisterPackage(application, package);
}

extern "C" uint16_t UnRegisterPackage() { return packageFile.UnRegisterPackage(); }
