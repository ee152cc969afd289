#pragma once
// The place-name card archive's init unit: its package globals, in a namespace of its
// own. The viewer unit adds its class and the status operation to PackageInit() before
// the static link (or the file's RegisterPackage) hands them on.

#include "viewers/common/ZYL_PackageInitInclude.h"

namespace zylnamnkortarkiv {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLNamnKortarkiv.so";

TZylPackageInit& PackageInit();

void InitializePackage();
void FinalizePackage();

} // namespace zylnamnkortarkiv
