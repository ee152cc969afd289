/*
 * Passes the package's file name to the shared package object's static linking.
 */
#include "viewers/etymology/ZYLP_StaticLinkZYLNamnEtymologi.h"

#include "viewers/etymology/ZYLP_InitZYLNamnEtymologi.h"

namespace zylnamnetymologi {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zylnamnetymologi
