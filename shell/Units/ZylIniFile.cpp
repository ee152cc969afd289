/*
 * Reads and changes "key=value" entries in an INI file, handling the whole file as a list of
 * lines. Writing changes or adds one entry and puts the other lines back in their order, so
 * comments and unknown sections survive; reading returns one section's pairs. Both find sections
 * through the same helpers, which ignore case and blanks around the name.
 */
#include "shell/Units/ZylIniFile.h"

// The restart helper shares this unit and links no library of the program: only the
// header-only exception.
#include "platform/Exception.h"

#include <QFile>
#include <QStringList>

using platform::Exception;

namespace {

// A file that cannot be opened counts as empty. Splitting "a\nb\n" leaves an empty string at the
// end, which is dropped, or every write would add a blank line.
QStringList readLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSectionHeader(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

bool isSection(const QString& line, const QString& section) {
    const QString t = line.trimmed();
    return isSectionHeader(t) && t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
}

// A line without "=" gives an empty key, which matches nothing, as ZylIniWriteString refuses empty
// keys.
QString keyOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

} // namespace

void ZylIniWriteString(const QString& fileName, const QString& section, const QString& key, const QString& value) {
    // A key is read back up to the first "=" and a line ends an entry; keys are file
    // paths among others, so they compare exactly.
    const auto breaksLine = [](const QString& text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    if (key.isEmpty() || key.contains(QLatin1Char('=')) || breaksLine(key) || breaksLine(value) || breaksLine(section))
        throw Exception(QStringLiteral("Intern feil: ugyldig nøkkel eller verdi [%1] i [%2] (ZylIniWriteString)")
                            .arg(key, fileName));
    QStringList lines = readLines(fileName);
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype at = 0;
    while (at < lines.size() && !isSection(lines[at], section))
        ++at;
    if (at == lines.size()) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else {
        qsizetype end = at + 1;
        bool replaced = false;
        // Without the key, end stops at the next header or the end of the file. With "[A]", "x=1",
        // "[B]", writing y=2 to A inserts at 2, before "[B]".
        for (; end < lines.size() && !isSectionHeader(lines[end]); ++end) {
            if (keyOf(lines[end]) == key) {
                lines[end] = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            lines.insert(end, entry);
    }
    QFile file(fileName);
    // write() may only fill a buffer, so flush() is tested too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
        || file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !file.flush())
        throw Exception(QStringLiteral("Kan ikke skrive filen [%1]").arg(fileName));
}

QList<QPair<QString, QString>> ZylIniReadSection(const QString& fileName, const QString& section) {
    const QStringList lines = readLines(fileName);
    QList<QPair<QString, QString>> entries;
    qsizetype at = 0;
    while (at < lines.size() && !isSection(lines[at], section))
        ++at;
    // For a missing section this steps past the end, and the list stays empty.
    for (++at; at < lines.size() && !isSectionHeader(lines[at]); ++at) {
        // The first "=" splits: "a=b=c" gives "a" and "b=c". Duplicate keys are all returned, in
        // file order.
        const qsizetype eq = lines[at].indexOf(QLatin1Char('='));
        if (eq > 0)
            entries.append({lines[at].left(eq).trimmed(), lines[at].mid(eq + 1).trimmed()});
    }
    return entries;
}
