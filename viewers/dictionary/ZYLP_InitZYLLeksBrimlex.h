#pragma once
// The dictionary package's init unit: its package globals, in a namespace of its own.
// Viewer units add their classes and handlers to PackageInit() in their initialization,
// before the static link (or the file's RegisterPackage) hands them on.

#include "viewers/common/ZYL_PackageInitInclude.h"

namespace zylleksbrimlex {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLLeksBrimlex.so";

TZylPackageInit& PackageInit();

// The package's initialization (the package object) and finalization, which also lets go
// of what the units share across editors.
void InitializePackage();
void FinalizePackage();

} // namespace zylleksbrimlex
