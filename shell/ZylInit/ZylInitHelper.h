#pragma once
// The restart helper's work: carries out the "rename" lines of a restart INI (upgraded
// files that could not replace their targets while the program ran), starts the program
// again from the "restart" section, and deletes the INI, which holds the logon. Lines it
// must leave undone go into the pending list (shell/Units/ZylPendingUpgrade.h), which the
// program's next start hands back ("pending" in the restart section). The boxes, the
// process start and the wait are seams, so tests script them.

#include <QString>
#include <QStringList>

#include <functional>

struct TZylInitSeams {
    // Shows a box captioned "ZylInit": with OK only, or with Retry and Cancel; true for Retry.
    std::function<bool(const QString& text, bool retryCancel)> box;
    // Starts the program detached; false when it could not be started.
    std::function<bool(const QString& application, const QStringList& arguments)> start;
    std::function<void(int milliseconds)> sleep;
    // How long a target may stay unwritable before the user is asked.
    int roundMilliseconds = 20000;
    // Where lines left undone wait; empty: the user's pending list.
    QString pendingList;
};

// Runs the helper on its command line (without the program name). Always 0.
int ZylInitRun(const QStringList& arguments, const TZylInitSeams& seams);

// Whether target can be replaced: it is missing, or a regular file (or a link to one) in
// a directory the helper may write and search.
bool ZylInitCanReplace(const QString& target);
