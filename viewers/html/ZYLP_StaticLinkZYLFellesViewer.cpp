/*
 * Links the package into the program under its package file's name.
 */
#include "viewers/html/ZYLP_StaticLinkZYLFellesViewer.h"

#include "viewers/html/U_ViewFellesInit.h"

namespace zylfellesviewer {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zylfellesviewer
