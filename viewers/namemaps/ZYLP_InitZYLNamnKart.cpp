/*
 * One static object, built on first use, carries the package state, so initialising and finalising
 * act on the same instance.
 */
#include "viewers/namemaps/ZYLP_InitZYLNamnKart.h"

#include "viewers/namemaps/ZYLV_FrameZYLNamnKartViewer.h"

namespace zylnamnkart {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() { PackageInit().InitializeOnce(InitializeViewerUnit); }

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zylnamnkart
