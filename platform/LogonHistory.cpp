/*
 * Keeps the logon list in QSettings as numbered values in one group. remember builds its new list
 * from entries() and then rewrites the whole group, so the stored places run from 1 without gaps.
 * The size limit is applied when writing; reading returns all valid entries found.
 */
#include "platform/LogonHistory.h"

#include <QSettings>
#include <algorithm>
#include <map>

namespace platform {

namespace {

// QSettings parts groups with a slash: "\Software\ZYL\" becomes "Software/ZYL".
QString groupOf(const QString& section) {
    QString group = section;
    group.replace(u'\\', u'/');
    while (group.startsWith(u'/'))
        group.remove(0, 1);
    while (group.endsWith(u'/'))
        group.chop(1);
    return group;
}

QSettings userSettings() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZYL")); }

} // namespace

LogonHistory::LogonHistory(const QString& section, int size) : group_(groupOf(section)), size_(std::max(size, 1)) {}

QStringList LogonHistory::entries() const {
    QSettings settings = userSettings();
    settings.beginGroup(group_);
    // Sorted by number, since as text "10" would come before "2".
    std::map<int, QString> byPlace;
    for (const QString& key : settings.childKeys()) {
        bool numeric = false;
        const int place = key.toInt(&numeric);
        const QString entry = settings.value(key).toString();
        // Values under other keys, or without an "@" to split at, are passed over.
        if (numeric && entry.contains(u'@'))
            byPlace[place] = entry;
    }
    QStringList result;
    for (const auto& [place, entry] : byPlace)
        if (!result.contains(entry))
            result << entry;
    return result;
}

void LogonHistory::remember(const QString& username, const QString& database) {
    // User names ignore case, so one user is one entry.
    const QString entry = username.toLower() + u'@' + database;
    QStringList list = entries();
    list.removeAll(entry);
    list.prepend(entry);
    while (list.size() > size_)
        list.removeLast();
    QSettings settings = userSettings();
    settings.beginGroup(group_);
    // An empty key removes everything in the current group. Without this, a list that became
    // shorter would leave its old last places behind.
    settings.remove(QString());   // the group's old keys
    for (qsizetype i = 0; i < list.size(); ++i)
        settings.setValue(QString::number(i + 1), list.at(i));
}

QString LogonHistory::userOf(const QString& entry) {
    // "anna@host=a@b" gives the user "anna" and, in databaseOf, the database "host=a@b".
    return entry.left(entry.indexOf(u'@'));
}

QString LogonHistory::databaseOf(const QString& entry) {
    return entry.mid(entry.indexOf(u'@') + 1);
}

} // namespace platform
