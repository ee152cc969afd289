#pragma once
// The libraries a shared library or program names as needed (DT_NEEDED), read from the
// dynamic section of its ELF file without loading it: loading would run its
// registration code.

#include <QString>
#include <QStringList>

// The needed library names in file order; empty for a file that is no ELF file of this
// machine's byte order, has no dynamic section, or cannot be read.
QStringList ZylNeededLibraries(const QString& fileName);
