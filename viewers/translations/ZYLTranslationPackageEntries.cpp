// The two entries of the package file, and its initialization and finalization. Only
// the package file has them.
#include "viewers/translations/ZYLP_InitZYLTranslationPackage.h"

namespace {

void initializeUnits() { zyltranslation::PackageInit().Initialize(); }

void finalizeUnits() { zyltranslation::PackageInit().Finalize(); }

const TZylPackageFile packageFile(zyltranslation::PackageInit, initializeUnits, finalizeUnits);

} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) {
    packageFile.RegisterPackage(application, package);
}

extern "C" uint16_t UnRegisterPackage() { return packageFile.UnRegisterPackage(); }
