/*
 * Hands the package's file name to StaticLink on the shared object.
 */
#include "viewers/slips/ZYLP_StaticLinkLeksSetel.h"

#include "viewers/slips/U_LekssetelInit.h"

namespace zyllekssetel {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zyllekssetel
