/*
 * Pure functions that turn metadata and values into picture numbers, captions and SQL text.
 * KeyFieldList feeds both the select and the insert, and KeyBindType decides how KeyValue converts
 * a text for the insert's binds. Table and field names are spliced into the statements unchanged,
 * so they must come from the metadata and not from typed text.
 */
#include "viewers/metadictionary/MetaArticleRules.h"

#include "platform/Exception.h"

#include <QRegularExpression>
#include <QStringList>

namespace zylleksmetaordbok {

int WordImage(const QString& level, const QDateTime& validTo, const QDate& today)
{
    // 13 stands for any level not named below, an empty one included.
    int image = 13;
    if (level == QLatin1String("Hovudform"))
        image = 10;
    else if (level == QLatin1String("Sideform"))
        image = 11;
    else if (level == QLatin1String("Klammeform"))
        image = 12;
    // Today counts from its midnight: an end at 12:00 on the 10th still holds all of the 10th and
    // has run out on the 11th. A "Sideform" then gets 11 + 4 = 15.
    const bool expired = validTo.isValid() && QDateTime(today, QTime(0, 0)) > validTo;
    return expired ? image + 4 : image;
}

QString ElementCaption(const QString& form, const QString& glue, const QString& discard)
{
    QString caption = form;
    if (!discard.isEmpty())
        caption += QStringLiteral(" - ") + discard;
    if (!glue.isEmpty())
        caption += QStringLiteral(" + ") + glue;
    return caption;
}

QString KeyFieldList(const QList<KeyField>& keys)
{
    QStringList names;
    for (const KeyField& key : keys)
        names << key.name;
    return names.join(u',');
}

QString SelectStatement(const QString& connectionTable, const QList<KeyField>& keys)
{
    // Needs at least one key field; an empty list would leave two commas in a row, which is not
    // valid SQL.
    return QStringLiteral("select artikkel, ") + KeyFieldList(keys)
           + QStringLiteral(", row_number() over () as rownum, rowid from ") + connectionTable
           + QStringLiteral(" where artikkel = :artikkel");
}

// With the keys NR (NUMBER) and NAMN (VARCHAR2), article 7 and "12#O'Hara" give "where artikkel =
// 7 and NR = 12 and NAMN = 'O''Hara'".
QString WhereClauseFor(int articleId, const QString& keyValues, const QList<KeyField>& keys)
{
    QString clause = QStringLiteral("where artikkel = ") + QString::number(articleId);
    if (keyValues.isEmpty())
        return clause;
    const QStringList parts = keyValues.split(u'#');
    // A count that differs from the keys leaves the article condition alone, and the clause then
    // covers all the article's connections.
    if (parts.size() != keys.size())
        return clause;
    // Numbers go into the statement unquoted, so the whole text must match: "-3.5", "5." and ".5"
    // pass, while "1e5" and an empty text throw.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    for (int i = 0; i < keys.size(); ++i) {
        const QString& part = parts.at(i);
        clause += QStringLiteral(" and ") + keys.at(i).name + QStringLiteral(" = ");
        if (keys.at(i).dataType.toUpper().contains(QLatin1String("CHAR"))) {
            clause += u'\'' + QString(part).replace(u'\'', QLatin1String("''")) + u'\'';
        } else {
            if (!number.match(part.trimmed()).hasMatch())
                throw platform::Exception(
                    QStringLiteral("%1 er ikkje eit tal: %2").arg(keys.at(i).name, part));
            clause += part.trimmed();
        }
    }
    return clause;
}

QString ConnectionInsert(const QString& connectionTable, const QList<KeyField>& keys)
{
    QString values = QStringLiteral(" values (:artikkel, :status");
    for (const KeyField& key : keys)
        values += QStringLiteral(", :") + key.name;
    return QStringLiteral("insert into ") + connectionTable + QStringLiteral(" (artikkel, status, ")
           + KeyFieldList(keys) + u')' + values + u')';
}

// Compares whole type names, unlike WhereClauseFor, which quotes any type containing "CHAR": a
// CHAR key is quoted there but has no bind type here.
char KeyBindType(const QString& dataType)
{
    const QString type = dataType.toUpper();
    if (type == QLatin1String("VARCHAR2"))
        return 's';
    if (type == QLatin1String("INTEGER") || type == QLatin1String("NUMBER"))
        return 'i';
    return 0;
}

QVariant KeyValue(const KeyField& key, const QString& text)
{
    switch (KeyBindType(key.dataType)) {
    case 'i': {
        bool number = false;
        // Whole numbers only: " 12 " gives 12, while "3.5" throws.
        const qlonglong value = text.trimmed().toLongLong(&number);
        if (!number)
            throw platform::Exception(QStringLiteral("%1 er ikkje eit tal: %2").arg(key.name, text));
        return value;
    }
    case 's':
        return text;
    default:
        return {};
    }
}

void AddDisplayValue(QString& entry, const QVariant& value)
{
    if (value.isNull())
        return;
    // Emptiness of the text, not a count of values, decides on the slash: "a", null, "b" give
    // "a/b", and a leading empty string adds no slash.
    if (entry.isEmpty())
        entry = value.toString();
    else
        entry += u'/' + value.toString();
}

QString DisplayFieldText(const QString& entry)
{
    // The calculated fields keep their default length.
    return entry.left(20);
}

} // namespace zylleksmetaordbok
