/*
 * Links the package statically under PackageFileName, through the shared PackageInit object.
 */
#include "viewers/metadictionary/ZYLP_StaticLinkMetaArticle.h"

#include "viewers/metadictionary/U_LeksMetaordbokInit.h"

namespace zylleksmetaordbok {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zylleksmetaordbok
