#pragma once
// The tagger package's init unit: its package globals, in a namespace of its own. The
// viewer units add their classes to PackageInit() before the static link (or the file's
// RegisterPackage) hands it on.

#include "viewers/common/ZYL_PackageInitInclude.h"

namespace zyllekstaggerpackage {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLLeksTaggerPackage.so";

TZylPackageInit& PackageInit();

void InitializePackage();
void FinalizePackage();

} // namespace zyllekstaggerpackage
