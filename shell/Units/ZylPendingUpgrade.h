#pragma once
// Upgraded files that could not be put in place wait in a pending list in the user's
// configuration directory, since Linux keeps no renames for the next boot: the restart
// helper writes the lines it must leave undone there (their downloads stay), and the
// program's next start hands them back to the helper before it loads anything.

#include <QList>
#include <QPair>
#include <QString>

// The pending list: "<config>/ZYL/zylvard-upgrade-pending.ini", a [rename] section of
// target=source lines as in the restart file.
QString ZylPendingUpgradeListFileName();

// Set by the helper when it starts the program again from a hand-over, so that start does
// not hand the lines still waiting straight back.
inline constexpr char kZylPendingUpgradeTriedVariable[] = "ZYL_UPGRADE_PENDING_TRIED";

// Adds one rename line to the pending list (a later line of an equal target replaces it).
void ZylAppendPendingUpgrade(const QString& listFileName, const QString& target, const QString& source);

struct TZylPendingUpgrade {
    QList<QPair<QString, QString>> lines;  // target, source; lines whose file is gone are dropped
    QString error;                         // the list exists but cannot be read
};

// Reads and removes the pending list; none when it does not exist.
TZylPendingUpgrade ZylTakePendingUpgrade(const QString& listFileName);
