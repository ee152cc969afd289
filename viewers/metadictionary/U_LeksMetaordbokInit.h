#pragma once
// The meta-dictionary package's init unit: its package globals, in a namespace of its own.

#include "viewers/common/ZYL_PackageInitInclude.h"

namespace zylleksmetaordbok {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLLeksMetaordbok.so";

TZylPackageInit& PackageInit();

// The package object with its viewer class, and its release.
void InitializePackage();
void FinalizePackage();

} // namespace zylleksmetaordbok
