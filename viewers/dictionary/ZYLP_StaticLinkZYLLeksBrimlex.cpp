/*
 * Passes the package's file name to its init object for the static link.
 */
#include "viewers/dictionary/ZYLP_StaticLinkZYLLeksBrimlex.h"

#include "viewers/dictionary/ZYLP_InitZYLLeksBrimlex.h"

namespace zylleksbrimlex {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zylleksbrimlex
