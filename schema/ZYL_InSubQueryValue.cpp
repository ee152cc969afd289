/*
 * Writes the SQL statement for a picked list and decides whether a stored condition value has a
 * form that is accepted. The check compares the whole text with two patterns and leaves the value
 * unchanged; it either returns or raises.
 */
#include "schema/ZYL_InSubQueryValue.h"

#include "foundation/ZYL_Errors.h"

#include <QRegularExpression>

QString ZylPickedListObjectIdSql(int listId)
{
    // pickedListPattern repeats this text, so a change here must be made there too, or stored
    // picked lists are refused.
    return QStringLiteral("select objekt_id from lister__listedata where liste_id = ") + QString::number(listId);
}

namespace {

const QRegularExpression& valueListPattern()
{
    // A number with an optional minus, or a quoted literal in which a quote must be doubled:
    // 'a''b' is one item, 'a'b' is none.
    static const QString item = QStringLiteral(R"((?:-?\d+|'(?:[^']|'')*'))");
    static const QString items = item + QStringLiteral(R"((?:\s*,\s*)") + item + QStringLiteral(")*");
    // Anchored at both ends, with both parentheses or neither: "(1, 'x', -3)" and "1,2" match,
    // while "(1, 2", "1,,2" and "1) or (2" do not. Both %1 marks are replaced by the one arg call.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(?:\(\s*%1\s*\)|%1)\s*$)").arg(items));
    return pattern;
}

const QRegularExpression& pickedListPattern()
{
    // Blanks may vary only around "=" and at the outer edges: "liste_id=12" matches, but two
    // blanks after "from" do not.
    static const QString statement = QStringLiteral(R"(select objekt_id from lister__listedata where liste_id\s*=\s*-?\d+)");
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(?:\(\s*%1\s*\)|%1)\s*$)").arg(statement),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

void ZylCheckStoredInSubQueryValue(const QString& value)
{
    if (value.trimmed().isEmpty() || valueListPattern().match(value).hasMatch()
        || pickedListPattern().match(value).hasMatch())
        return;
    throw Exception(QStringLiteral("Den lagra spørjinga avgrensar til «%1», som verken er ei liste av id-ar "
                                   "eller ei plukkliste. Avgrensinga blir ikkje køyrd.")
                        .arg(value));
}
