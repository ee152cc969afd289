#pragma once
// A LIKE pattern's leading letters as a range on the column, so that a search sorted by
// that column reads an index in the column's order from the first possible match on
// instead of sorting every hit. The range holds every row the pattern matches under the
// database's nb-NO collation, where letter case and accents differ below the first
// level and "aa" sorts as "å"; the LIKE stays beside it and decides.
#include <QString>

// upperPattern is the pattern as the condition compares it with upper(column). Gives
// "column >= 'kj' AND column < 'kk'" for "KJ%", and an empty text when the pattern
// starts with no letter A-Z it can bound.
QString ZylPrefixRangeCondition(const QString& column, const QString& upperPattern);
