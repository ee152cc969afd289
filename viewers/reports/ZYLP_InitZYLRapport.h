#pragma once
// The report package's init unit: its package globals, in a namespace of its own.

#include "viewers/common/ZYL_PackageInitInclude.h"

namespace zylrapport {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLRapport.so";

TZylPackageInit& PackageInit();

} // namespace zylrapport
