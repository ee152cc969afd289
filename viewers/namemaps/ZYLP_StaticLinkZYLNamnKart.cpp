/*
 * Hands the package's file name to the shared init object for static linking.
 */
#include "viewers/namemaps/ZYLP_StaticLinkZYLNamnKart.h"

#include "viewers/namemaps/ZYLP_InitZYLNamnKart.h"

namespace zylnamnkart {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zylnamnkart
