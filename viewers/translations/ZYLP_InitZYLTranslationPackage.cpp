/*
 * Keeps the single package object that viewer registration, static linking and the package file's
 * entries share, created on first use.
 */
#include "viewers/translations/ZYLP_InitZYLTranslationPackage.h"

#include "viewers/translations/ZYLV_FrameZYLTranslationViewer.h"

namespace zyltranslation {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

void InitializePackage() { PackageInit().InitializeOnce([] { RegisterTranslationViewer(); }); }

void FinalizePackage() { PackageInit().Finalize(); }

} // namespace zyltranslation
