#pragma once
// The report package's init unit: its package globals, in a namespace of its own.

#include "viewers/common/ZYL_PackageInitInclude.h"

class TFormZYLVRapportNextTimeHelper;

namespace zylrapport {

// The package file's name; its upper-case form keys the shell's package list.
inline constexpr char PackageFileName[] = "ZYLRapport.so";

TZylPackageInit& PackageInit();

void InitializePackage();
// Deletes the next-run-time dialog, before the sessions go.
void FinalizePackage();

// The dialog "Neste tidspunkt", made at first use and kept until the package finalizes.
TFormZYLVRapportNextTimeHelper* NextTimeHelper();

} // namespace zylrapport
