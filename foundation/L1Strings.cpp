/*
 * Compares text without regard to case and cuts it at delimiter characters, with SplitIntoStrings
 * calling SplitAtFirstDelimiter until no delimiter is left.
 */
#include "foundation/L1StringList.h"
#include "foundation/L1Utils.h"

#include <algorithm>

bool TextMatches(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool EndsWithText(const QString& text, const QString& suffix) {
    return text.endsWith(suffix, Qt::CaseInsensitive);
}

QString StringFromPosition(const QString& text, int position) {
    // Positions below 1 count as 1, and one past the end gives an empty text; position 3 of
    // "abcdef" gives "cdef".
    return text.mid(std::max(position, 1) - 1);
}

bool SplitAtFirstDelimiter(const QString& text, const TCharSet& delimiters, QString& head, QString& rest) {
    // Work on a copy: callers may pass the same string as text and rest.
    const QString source = text;
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (delimiters.contains(source[i])) {
            head = source.left(i);
            rest = source.mid(i + 1);
            return true;
        }
    }
    head = source;
    rest.clear();
    return false;
}

int SplitIntoStrings(TStringList& list, const QString& text, const TCharSet& delimiters) {
    list.clear();
    QString remaining = text;
    QString head, rest;
    // With ";" as delimiter, "a;;b; " puts a, an empty line and b into an unsorted list and
    // returns 3. A sorted list may reorder the pieces or meet duplicates in its own way.
    while (SplitAtFirstDelimiter(remaining, delimiters, head, rest)) {
        list.add(head);
        remaining = rest;
    }
    if (!remaining.trimmed().isEmpty())
        list.add(remaining);
    return list.count();
}
