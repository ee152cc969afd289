#pragma once
// Where the local FO program may take its XSL-FO style sheets from: the style-sheet
// directories db/setup fills. A sheet anywhere else (a path a database row names) is
// never handed to the program.

#include <QString>
#include <QStringList>

namespace zylleksbrimlex {

// "/usr/local/share/zylvard/stilark" and the local instance's "stilark", found as
// db/setup finds the instance: ZYL_PGBASE, else /var/lib/zylvard for root, else
// $XDG_DATA_HOME/zylvard or ~/.local/share/zylvard.
QStringList StyleSheetDirectories();

// Whether href, links resolved, is an existing file below one of those directories.
bool IsInStyleSheetDirectory(const QString& href);

} // namespace zylleksbrimlex
