#pragma once
// Version information of program files, read from the version record compiled into
// every executable and shared module of the program.

#include <QString>
#include <QStringList>

// Replaces the list's lines by the file name, then "Key: value" for every key text the
// file's record holds (in key order), or "???" when the file has no record.
void GetVersionInfoStrings(const QString& fileName, QStringList& list);

// The file version as one number: major, minor, release and build, 16 bits each, most
// significant first; -1 when the file is missing or carries no record.
qint64 GetFileVersionNumber(const QString& fileName);

// "a.b.c.d" of a number made by GetFileVersionNumber.
QString VersionNumberToString(qint64 version);
