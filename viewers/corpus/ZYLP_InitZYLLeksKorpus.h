#pragma once
// The corpus package's init unit: its package globals, in a namespace of its own. The
// viewer unit adds its class to PackageInit() before the static link (or the file's
// RegisterPackage) hands it on.

#include "viewers/common/ZYL_PackageInitInclude.h"

namespace zyllekskorpus {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLLeksKorpus.so";

TZylPackageInit& PackageInit();

void InitializePackage();
void FinalizePackage();

} // namespace zyllekskorpus
