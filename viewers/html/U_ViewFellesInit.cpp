#include "viewers/html/U_ViewFellesInit.h"

#include "viewers/html/Fra_ViewHTML.h"

// The tool bar's pictures live in a static library when the package is linked into the
// program: naming them here keeps the linker from dropping them.
static void InitializeResources() { Q_INIT_RESOURCE(html); }

namespace zylfellesviewer {

TZylPackageInit& PackageInit()
{
    static TZylPackageInit init;
    return init;
}

void InitializePackage()
{
    PackageInit().InitializeOnce([] {
        InitializeResources();
        RegisterViewHtml();
    });
}

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zylfellesviewer
