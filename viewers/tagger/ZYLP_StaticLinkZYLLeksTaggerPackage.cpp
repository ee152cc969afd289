/*
 * Passes the package's file name, converted from Latin-1, to the package object's static link
 * call.
 */
#include "viewers/tagger/ZYLP_StaticLinkZYLLeksTaggerPackage.h"

#include "viewers/tagger/ZYLP_InitZYLLeksTaggerPackage.h"

namespace zyllekstaggerpackage {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zyllekstaggerpackage
