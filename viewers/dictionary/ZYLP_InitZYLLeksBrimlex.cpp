#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"

#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelOperasjonar.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexMangeNyeArtiklarDialog.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexAutoekpanderHeimfesting.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexNyArtikkelDialog.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtilities.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtskriftGenerer.h"

// The package's resources (style sheets, images) live in a static library when it is
// linked into the program: naming them here keeps the linker from dropping them.
static void InitializeResources() { Q_INIT_RESOURCE(dictionary); }

namespace zylleksbrimlex {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() {
    PackageInit().InitializeOnce([] {
        InitializeResources();
        // The viewer units add their classes before the package is linked or registered.
        InitializeViewerUnit();
    });
}

void FinalizePackage() {
    ReleaseNodeTypes();
    ReleaseSharedUtilities();
    ReleaseNyArtikkelDialog();
    ReleaseKommentarForm();
    ReleasePrintHandler();
    FreeMangeNyeArtiklarDialog();
    ReleaseAutoekspanderHeimfestingDialog();
    PackageInit().Finalize();
}

} // namespace zylleksbrimlex
