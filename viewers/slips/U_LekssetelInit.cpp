/*
 * Holds the package's one init object, made on first use, and registers the card viewer unless
 * already initialized.
 */
#include "viewers/slips/U_LekssetelInit.h"

#include "viewers/slips/Fra_LeksSetel.h"

namespace zyllekssetel {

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
    RegisterLeksCardViewer();
}

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zyllekssetel
