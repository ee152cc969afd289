#pragma once
// The system-case package's init unit: its package globals, in a namespace of its own.

#include "viewers/common/ZYL_PackageInitInclude.h"

namespace zylsystemsak {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLSystemSakPackage.so";

TZylPackageInit& PackageInit();

} // namespace zylsystemsak
