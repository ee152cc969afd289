/*
 * Links the package by handing its file name to the shared package object.
 */
#include "viewers/translations/ZYLP_StaticLinkZYLTranslationPackage.h"

#include "viewers/translations/ZYLP_InitZYLTranslationPackage.h"

namespace zyltranslation {

void LinkPackage() { PackageInit().StaticLink(QString::fromLatin1(PackageFileName)); }

} // namespace zyltranslation
