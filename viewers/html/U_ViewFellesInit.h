#pragma once
// The common viewer package's init unit: its package globals, in a namespace of its own.

#include "viewers/common/ZYL_PackageInitInclude.h"

namespace zylfellesviewer {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLFellesViewer.so";

TZylPackageInit& PackageInit();

// The package object with its viewer classes, and its release.
void InitializePackage();
void FinalizePackage();

} // namespace zylfellesviewer
