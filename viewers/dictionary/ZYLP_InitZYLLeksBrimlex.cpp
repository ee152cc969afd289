#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"

namespace zylleksbrimlex {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() { PackageInit().Initialize(); }

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zylleksbrimlex
