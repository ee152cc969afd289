/*
 * Hands the package to its init object for static linking, under the package file's name.
 */
#include "viewers/namecards/ZYLP_StaticLinkZYLNamnKortarkiv.h"

#include "viewers/namecards/ZYLP_InitZYLNamnKortarkiv.h"

namespace zylnamnkortarkiv {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zylnamnkortarkiv
