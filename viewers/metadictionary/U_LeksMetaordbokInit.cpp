/*
 * Sets up the package once: a repeated InitializePackage returns before registering the viewer
 * again, and each function works on the one PackageInit object.
 */
#include "viewers/metadictionary/U_LeksMetaordbokInit.h"

#include "viewers/metadictionary/Fra_MetaArticle.h"

namespace zylleksmetaordbok {

TZylPackageInit& PackageInit()
{
    static TZylPackageInit init;
    return init;
}

void InitializePackage()
{
    if (PackageInit().Initialized())
        return;
    PackageInit().Initialize();
    RegisterLeksMetaArticleViewer();
}

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zylleksmetaordbok
