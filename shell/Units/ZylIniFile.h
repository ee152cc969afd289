#pragma once
// Plain INI files as the restart helper reads them: "[section]" lines and "key=value"
// lines, section names compared without regard to case, keys exactly (file paths serve
// as keys). Keys may hold any character but "=" and a line break.

#include <QList>
#include <QPair>
#include <QString>

// Sets key in section, replacing the first line of that key or adding one at the end of
// the section (a missing section is added at the end of the file). Raises an Exception
// when the file cannot be written, and an internal error (also an Exception) for a key holding "=" or a
// line break (or a value or section holding one), which could not be read back.
void ZylIniWriteString(const QString& fileName, const QString& section, const QString& key, const QString& value);

// The key and value lines of the section in file order; none for a missing file or section.
QList<QPair<QString, QString>> ZylIniReadSection(const QString& fileName, const QString& section);
