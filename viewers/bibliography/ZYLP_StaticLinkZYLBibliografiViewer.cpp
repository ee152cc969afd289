/*
 * Hands the package's file name to its init object for static linking.
 */
#include "viewers/bibliography/ZYLP_StaticLinkZYLBibliografiViewer.h"

#include "viewers/bibliography/U_BibliografiInit.h"

namespace zylbibliografi {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zylbibliografi
