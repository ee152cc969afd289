#include "schema/ZYL_PrefixRange.h"

#include "schema/ZYL_SQLText.h"

namespace {

// The leading letters A-Z whose matches all lie in one range of the column's order.
QString boundedPrefix(const QString& upperPattern)
{
    qsizetype length = 0;
    while (length < upperPattern.size() && upperPattern.at(length) >= u'A' && upperPattern.at(length) <= u'Z')
        ++length;
    QString prefix = upperPattern.left(length);
    // "aa" sorts as "å", after "z": a double A, or an A the next character may double,
    // cannot be bounded by its neighbours.
    const qsizetype doubled = prefix.indexOf(QStringLiteral("AA"));
    if (doubled >= 0)
        prefix.truncate(doubled);
    while (prefix.endsWith(u'A'))
        prefix.chop(1);
    return prefix;
}

} // namespace

QString ZylPrefixRangeCondition(const QString& column, const QString& upperPattern)
{
    const QString low = boundedPrefix(upperPattern).toLower();
    if (low.isEmpty())
        return QString();
    // Lower case sorts first, so the lower-case prefix is the least of its matches; the
    // next letter (or "æ", which follows "z") bounds them above.
    const QChar last = low.back();
    const QString high = low.chopped(1) + (last == u'z' ? QChar(u'æ') : QChar(last.unicode() + 1));
    return column + QStringLiteral(" >= ") + ZylQuotedSQLText(low) + QStringLiteral(" AND ") + column
           + QStringLiteral(" < ") + ZylQuotedSQLText(high);
}
