#pragma once
// The module files loaded in this process, in the order the dynamic linker lists them.

#include <QStringList>

// The program file first, then every shared object loaded from a file (absolute paths);
// objects the kernel maps without a file are left out.
QStringList ZylLoadedModules();
