// The two entries of the package file, and its initialization and finalization. Only
// the package file has them: the program links the package through LinkPackage.
#include "viewers/tagger/ZYLP_InitZYLLeksTaggerPackage.h"

namespace {
const TZylPackageFile packageFile(zyllekstaggerpackage::PackageInit, zyllekstaggerpackage::InitializePackage,
                                  zyllekstaggerpackage::FinalizePackage);
} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) {
    packageFile.RegisterPackage(application, package);
}

extern "C" uint16_t UnRegisterPackage() { return packageFile.UnRegisterPackage(); }
