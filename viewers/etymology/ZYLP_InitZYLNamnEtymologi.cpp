/*
 * Holds the package's single registration object, created on first use, and runs the viewer
 * registration and the finalization through it.
 */
#include "viewers/etymology/ZYLP_InitZYLNamnEtymologi.h"

#include "viewers/etymology/ZYLV_FrameZYLNamnEtymologiViewer.h"

namespace zylnamnetymologi {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() { PackageInit().InitializeOnce(RegisterViewerClasses); }

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zylnamnetymologi
