// The two entries of the package file, and its initialization and finalization. Only
// the package file has them: the program links the package through LinkPackage.
#include "viewers/corpus/ZYLP_InitZYLLeksKorpus.h"

namespace {
const TZylPackageFile packageFile(zyllekskorpus::PackageInit, zyllekskorpus::InitializePackage,
                                  zyllekskorpus::FinalizePackage);
} // namespace

extern "C" void RegisterPackage(IZylApplication* application, IZylDynamicLoadPackageEx** package) {
    packageFile.RegisterPackage(application, package);
}

extern "C" uint16_t UnRegisterPackage() { return packageFile.UnRegisterPackage(); }
