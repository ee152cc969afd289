#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"

#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"

namespace zylleksbrimlex {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() { PackageInit().Initialize(); }

void FinalizePackage() {
    ReleaseNodeTypes();
    PackageInit().Finalize();
}

} // namespace zylleksbrimlex
