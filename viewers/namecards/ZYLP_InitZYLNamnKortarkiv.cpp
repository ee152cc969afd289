/*
 * Holds the package's one init object, created on first use, and passes the viewer unit's set-up
 * and the finalizing through it.
 */
#include "viewers/namecards/ZYLP_InitZYLNamnKortarkiv.h"

#include "viewers/namecards/ZYLV_FrameZYLNamnKortarkiv.h"

namespace zylnamnkortarkiv {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() { PackageInit().InitializeOnce(InitializeViewerUnit); }

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zylnamnkortarkiv
