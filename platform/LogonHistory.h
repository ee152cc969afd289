#pragma once
// The remembered logons, "user@database" and never a password, most recent first,
// kept in the user's settings (organisation "ZYL") under a registry-style section
// such as "Software\ZYL\LogonHistory". Each entry is a value of its own, keyed by
// its place ("1" the most recent).

#include <QString>
#include <QStringList>

namespace platform {

class LogonHistory {
public:
    LogonHistory(const QString& section, int size);

    QStringList entries() const;
    // Moves the logon to the front (no duplicates) and drops what exceeds the size.
    void remember(const QString& username, const QString& database);

    // The parts of an entry; the user ends at the first "@", since a database given
    // as a conninfo may hold one.
    static QString userOf(const QString& entry);
    static QString databaseOf(const QString& entry);

private:
    QString group_;
    int size_;
};

} // namespace platform
