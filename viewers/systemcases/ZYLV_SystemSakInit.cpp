/*
 * Holds the package object, made on the first PackageInit call and shared by its callers.
 */
#include "viewers/systemcases/ZYLV_SystemSakInit.h"

namespace zylsystemsak {

TZylPackageInit& PackageInit() {
    static TZylPackageInit init;
    return init;
}

} // namespace zylsystemsak
