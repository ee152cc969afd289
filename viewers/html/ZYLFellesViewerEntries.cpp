// The two entries of the package file, and its initialization and finalization. Only
// the package file has them: the program links the package through LinkPackage.
#include "viewers/html/U_ViewFellesInit.h"

namespace {
const TZylPackageFile packageFile(zylfellesviewer::PackageInit, zylfellesviewer::InitializePackage,
                                  zylfellesviewer::FinalizePackage);
} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) {
    packageFile.RegisterPackage(application, package);
}

extern "C" uint16_t UnRegisterPackage() { return packageFile.UnRegisterPackage(); }
