#pragma once
// The place-name maps' init unit: its package globals, in a namespace of its own. The
// viewer unit adds its class to PackageInit() before the static link (or the file's
// RegisterPackage) hands it on.

#include "viewers/common/ZYL_PackageInitInclude.h"

namespace zylnamnkart {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLNamnKart.so";

TZylPackageInit& PackageInit();

void InitializePackage();
void FinalizePackage();

} // namespace zylnamnkart
