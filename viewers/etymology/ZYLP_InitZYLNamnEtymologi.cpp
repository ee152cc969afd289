#include "viewers/etymology/ZYLP_InitZYLNamnEtymologi.h"

#include "viewers/etymology/ZYLV_FrameZYLNamnEtymologiViewer.h"

namespace zylnamnetymologi {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() {
    if (PackageInit().Initialized())
        return;
    PackageInit().Initialize();
    RegisterViewerClasses();
}

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zylnamnetymologi
