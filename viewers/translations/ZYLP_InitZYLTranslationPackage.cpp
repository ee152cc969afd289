#include "viewers/translations/ZYLP_InitZYLTranslationPackage.h"

namespace zyltranslation {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

} // namespace zyltranslation
