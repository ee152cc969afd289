#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelOperasjonar.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexMangeNyeArtiklarDialog.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexAutoekpanderHeimfesting.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexNyArtikkelDialog.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtilities.h"

namespace zylleksbrimlex {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() {
    if (PackageInit().Initialized())
        return;
    PackageInit().Initialize();
    // The viewer units add their classes before the package is linked or registered.
    InitializeViewerUnit();
}

void FinalizePackage() {
    ReleaseNodeTypes();
    ReleaseSharedUtilities();
    ReleaseNyArtikkelDialog();
    ReleaseKommentarForm();
    FreeMangeNyeArtiklarDialog();
    ReleaseAutoekspanderHeimfestingDialog();
    PackageInit().Finalize();
}

} // namespace zylleksbrimlex
