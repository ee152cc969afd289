// The two entries of the package file, and its initialization and finalization. Only
// the package file has them: the program links the package through LinkPackage.
#include "viewers/etymology/ZYLP_InitZYLNamnEtymologi.h"

namespace {
const TZylPackageFile packageFile(zylnamnetymologi::PackageInit, zylnamnetymologi::InitializePackage,
                                  zylnamnetymologi::FinalizePackage);
} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) {
    packageFile.RegisterPackage(application, package);
}

extern "C" uint16_t UnRegisterPackage() { return packageFile.UnRegisterPackage(); }
