#pragma once
// Handing documents and addresses to the desktop.

#include <QString>
#include <QUrl>

#include <functional>

// Opens a document or address with the desktop's handler for it; false when none took it.
bool ShellOpen(const QUrl& target);
bool ShellOpen(const QString& target);

// Who opens: the desktop unless replaced (tests record instead). Returns the opener it
// replaced; an empty function puts the desktop's back.
using ZylShellOpener = std::function<bool(const QUrl&)>;
ZylShellOpener ZylSetShellOpener(ZylShellOpener opener);
