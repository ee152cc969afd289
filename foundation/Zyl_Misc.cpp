/*
 * Opens a document or address through a replaceable function, or through QDesktopServices while
 * that function is empty; the text overload turns its target into a URL first.
 */
#include "foundation/Zyl_Misc.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

ZylShellOpener& opener() {
    // Built on first use, so the opener can be replaced even during static initialization.
    static ZylShellOpener current;
    return current;
}

} // namespace

bool ShellOpen(const QUrl& target) {
    if (const ZylShellOpener& replaced = opener())
        return replaced(target);
    return QDesktopServices::openUrl(target);
}

bool ShellOpen(const QString& target) {
    // A file name is a document; anything else an address.
    const QUrl url = QFileInfo(target).isAbsolute() ? QUrl::fromLocalFile(target) : QUrl::fromUserInput(target);
    return ShellOpen(url);
}

ZylShellOpener ZylSetShellOpener(ZylShellOpener replacement) {
    ZylShellOpener previous = std::move(opener());
    opener() = std::move(replacement);
    return previous;
}
