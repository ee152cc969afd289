#include "viewers/bibliography/U_BibliografiInit.h"

#include "viewers/bibliography/Fra_Bibliografi.h"

// The tool bar's pictures live in a static library when the package is linked into the
// program: naming them here keeps the linker from dropping them.
static void InitializeResources() { Q_INIT_RESOURCE(bibliography); }

namespace zylbibliografi {

TZylPackageInit& PackageInit()
{
    static TZylPackageInit init;
    return init;
}

void InitializePackage()
{
    PackageInit().InitializeOnce([] {
        InitializeResources();
        RegisterBibliographyViewer();
    });
}

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zylbibliografi
