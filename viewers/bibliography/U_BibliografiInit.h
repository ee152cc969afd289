#pragma once
// The bibliography package's init unit: its package globals, in a namespace of its own.

#include "viewers/common/ZYL_PackageInitInclude.h"

namespace zylbibliografi {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLBibliografi.so";

TZylPackageInit& PackageInit();

// The package object with its viewer classes, and its release.
void InitializePackage();
void FinalizePackage();

} // namespace zylbibliografi
