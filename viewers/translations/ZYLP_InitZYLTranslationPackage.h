#pragma once
// The translation package's init unit: its package globals, in a namespace of its own.

#include "viewers/common/ZYL_PackageInitInclude.h"

namespace zyltranslation {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLTranslationPackage.so";

TZylPackageInit& PackageInit();

void InitializePackage();
void FinalizePackage();

} // namespace zyltranslation
