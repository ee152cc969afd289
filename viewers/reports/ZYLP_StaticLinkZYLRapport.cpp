/*
 * Hands the package's file name to the init object's StaticLink.
 */
#include "viewers/reports/ZYLP_StaticLinkZYLRapport.h"

#include "viewers/reports/ZYLP_InitZYLRapport.h"

namespace zylrapport {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zylrapport
