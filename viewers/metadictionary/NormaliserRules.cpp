/*
 * Builds the search SQL as text and works out sort keys and divided headwords, in functions that
 * carry nothing over from one call to the next. BuildSearchSQL picks a base select by which values
 * are filled in and appends the conditions, with StatusCondition supplying the one on the
 * connection tables. CountSQL rewrites the finished statement, so the two must agree on its
 * opening words. CompareTexts orders texts through SortKey and the caller's collator.
 * DividedHeadword joins elements with the split character, while SplitTypedHeadword goes from
 * typed text back to elements.
 */
#include "viewers/metadictionary/NormaliserRules.h"

#include <QCollator>

namespace zylleksmetaordbok {

QString SqlLiteral(const QString& text)
{
    QString doubled = text;
    // A single quote in the text would otherwise end the literal: d'or becomes 'd''or'.
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

namespace {

QString StatusCondition(StatusComparison comparison, const QString& status, const QStringList& tables)
{
    // Without tables no row can break "all equal", and none can satisfy the other two. The
    // comparison must not be None, which the code below would treat as SomeDifferent.
    if (tables.isEmpty())
        return comparison == StatusComparison::AllEqual ? QStringLiteral(" true") : QStringLiteral(" false");
    // "All equal" is asked in reverse: no row with a different status may exist. An article
    // without connection rows therefore passes it.
    const QString compare = comparison == StatusComparison::SomeEqual ? QStringLiteral(" and status = ")
                                                                      : QStringLiteral(" and status <> ");
    QStringList selects;
    for (const QString& table : tables)
        selects << QStringLiteral("select artikkel from ") + table + QStringLiteral(" where artikkel = t1.artikkel") +
                       compare + SqlLiteral(status) + u' ';
    return (comparison == StatusComparison::AllEqual ? QStringLiteral(" not exists (") : QStringLiteral(" exists (")) +
           selects.join(QStringLiteral(" union ")) + u')';
}

} // namespace

QString BuildSearchSQL(const NormaliserSearch& search, const QStringList& connectionTables)
{
    const StatusComparison comparison = search.status.isEmpty() ? StatusComparison::None : search.comparison;
    const bool grammarNull = search.grammar == QLatin1String("NULL");
    const bool grammarLike = !search.grammar.isEmpty() && !grammarNull;
    QString sql;
    // Holds what must stand before the next condition: a blank right after "where", "and" once a
    // condition is there.
    QString joiner = QStringLiteral(" ");
    if (grammarLike) {
        sql = QStringLiteral("select distinct t1.artikkel from v_oppslagsform t1, v_oppslagsform_grammatikk t2 "
                             "where t1.oppslag = t2.oppslag ");
        joiner = QStringLiteral("and ");
    } else if (grammarNull) {
        sql = QStringLiteral("select distinct t1.artikkel from v_oppslagsform t1 where not exists ( select oppslag "
                             "from v_oppslagsform_grammatikk t2 where t1.oppslag = t2.oppslag) ");
        joiner = QStringLiteral("and ");
    } else if (!search.headword.isEmpty() || !search.level.isEmpty()) {
        sql = QStringLiteral("select distinct t1.artikkel from v_oppslagsform t1 where ");
    } else if (comparison != StatusComparison::None) {
        sql = QStringLiteral("select distinct t1.artikkel from v_artikkel t1 where ");
    } else {
        // The one select without "where": it is reached when headword, level, grammar and
        // comparison are all unset, so nothing below appends a condition.
        sql = QStringLiteral("select distinct t1.artikkel from v_artikkel t1 ");
    }
    if (!search.headword.isEmpty()) {
        // The brackets stay in the literal handed to normalize_arg, and both sides are cut to
        // their first 200 characters. The other branch ignores case by upper on both sides.
        if (search.headword.startsWith(u'[') && search.headword.endsWith(u']'))
            sql += joiner + QStringLiteral("substr(zyl_charutil.normalize(t1.oppslagsform), 1, 200) like (select "
                                           "substr(zyl_charutil.normalize_arg(") +
                   SqlLiteral(search.headword) + QStringLiteral("), 1, 200) from dual) ");
        else
            sql += joiner + QStringLiteral("upper(t1.oppslagsform) like (select upper(") + SqlLiteral(search.headword) +
                   QStringLiteral(") from dual) ");
        joiner = QStringLiteral(" and ");
    }
    if (!search.level.isEmpty()) {
        sql += joiner + QStringLiteral("t1.normalniva = ") + SqlLiteral(search.level) + u' ';
        joiner = QStringLiteral(" and ");
    }
    // Only the select chosen for grammarLike joins t2, so this condition needs the same test.
    if (grammarLike) {
        sql += joiner + QStringLiteral("t2.grammatikk like ") + SqlLiteral(search.grammar) + u' ';
        joiner = QStringLiteral(" and ");
    }
    if (comparison != StatusComparison::None)
        sql += joiner + StatusCondition(comparison, search.status, connectionTables);
    return sql;
}

QString CountSQL(const QString& searchSql)
{
    QString sql = searchSql;
    // Must equal the opening of each select in BuildSearchSQL. Only the first occurrence is
    // replaced, and a statement without it comes back unchanged.
    const QString head = QStringLiteral("select distinct t1.artikkel");
    const qsizetype at = sql.indexOf(head);
    if (at >= 0)
        sql.replace(at, head.size(), QStringLiteral("select count(distinct t1.artikkel)"));
    return sql;
}

QString CountText(long long count)
{
    return QStringLiteral("Søket vil finne %1 artiklar").arg(count);
}

QString SortKey(const QString& text, const SortOptions& options)
{
    if (!options.ignoreSpecialChars && !options.ignoreDoubleLetters)
        return text;
    static const QString special = QStringLiteral(" \"'()-?");
    QString key;
    key.reserve(text.size());
    for (const QChar c : text) {
        if (options.ignoreSpecialChars &&
            (special.contains(c) || (!options.splitChar.isEmpty() && c == options.splitChar.front())))
            continue;
        // Compares with the last character kept, not the last one read, so a skipped character
        // does not part a pair: with both options "al-le" and "alle" give "ale". Case counts here,
        // so "Aa" keeps both letters.
        if (options.ignoreDoubleLetters && !key.isEmpty() && key.back() == c)
            continue;
        key += c;
    }
    return key;
}

int CompareTexts(const QString& a, const QString& b, bool numeric, const SortOptions& options,
                 const QCollator& collator)
{
    if (numeric) {
        bool okA = false;
        bool okB = false;
        const long long x = a.toLongLong(&okA);
        const long long y = b.toLongLong(&okB);
        if (!okA || !okB)
            return 0;
        // Compared, not subtracted, since the difference of two long long values can overflow.
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Case and language order are left to the collator as the caller set it up.
    return collator.compare(SortKey(a, options), SortKey(b, options));
}

QString DividedHeadword(const QString& form, const QList<WordElement>& elements, const QString& splitChar,
                        bool& complex)
{
    // The function sets complex but never clears it, so the caller must give it a start value.
    if (elements.isEmpty())
        return form;
    QString divided;
    for (const WordElement& e : elements) {
        QString part = e.form;
        if (!e.dropped.isEmpty()) {
            complex = true;
            // "jente" with dropped "e" before "unge" gives "jent*unge". A part that does not end
            // in the dropped letters stays whole, though complex is set all the same.
            if (part.endsWith(e.dropped))
                part.chop(e.dropped.size());
        }
        if (!divided.isEmpty())
            divided += splitChar;
        divided += part;
        if (!e.joint.isEmpty())
            divided += splitChar + e.joint;
    }
    // Checks the analysis against the form: arbeid with joint "s" and liv gives "arbeid*s*liv",
    // which without the stars is "arbeidsliv" and must equal the form.
    QString plain = divided;
    if (!splitChar.isEmpty())
        plain.remove(splitChar);
    if (plain != form) {
        complex = true;
        return u'*' + form;
    }
    return divided;
}

} // namespace zylleksmetaordbok

namespace zylleksmetaordbok {

QList<TypedElement> SplitTypedHeadword(const QString& text, const QString& splitChar)
{
    if (splitChar.isEmpty() || !text.contains(splitChar))
        return {};
    const QStringList parts = text.split(splitChar);
    if (parts.size() < 2)
        return {};
    QList<TypedElement> elements;
    for (int i = 0; i < parts.size(); ++i) {
        TypedElement e{parts.at(i), i, {}};
        // A one-letter part is a joint only when it follows an element: "a*b*c" gives a with joint
        // "b", then c as its own element. Empty parts are kept as elements with an empty form.
        if (i + 1 < parts.size() && parts.at(i + 1).size() == 1) {
            e.joint = parts.at(i + 1);
            elements.append(e);
            // Steps over the joint just used, so that it does not become an element as well.
            ++i;
            continue;
        }
        elements.append(e);
    }
    return elements;
}

} // namespace zylleksmetaordbok
