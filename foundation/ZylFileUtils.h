#pragma once
// Finding program files on the search path, and replacing a file while keeping a backup.

#include <QString>

// Looks for the name part of fileName (its directory is dropped) in the program's
// directory, the current directory and each directory of PATH, with the default
// extension (".ext", may be empty) added when the name has none. Gives the full path of
// the first hit, or fileName unchanged when none is found. A hit longer than 260
// characters raises an Exception.
QString FileSearchPath(const QString& fileName, const QString& defaultExtension);

// Moves source to target. An existing target is kept as target + ".bak" (an old backup
// goes) when keepBackup is set, otherwise replaced. False when source is missing or a
// step fails; the target is never lost: a failed last step puts the backup back.
bool ReplaceFileKeepBackup(const QString& source, const QString& target, bool keepBackup);
