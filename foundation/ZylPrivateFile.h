#pragma once
// Programs that travel inside this one (the restart helper, the alert box) are written out
// before they run. Each goes into a fresh directory of this user's runtime location (mode
// 0700) as a new file that only its owner may run, so no other user can plant it,
// redirect the write through a link, or swap it before it starts.

#include <QString>

// Writes the bytes of source (a file or a resource) as fileName into a new private
// directory and returns the file's path. Raises an Exception when that fails.
QString ZylWritePrivateExecutable(const QString& source, const QString& fileName);
