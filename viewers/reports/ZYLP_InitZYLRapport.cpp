#include "viewers/reports/ZYLP_InitZYLRapport.h"

namespace zylrapport {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

} // namespace zylrapport
