/*
 * Turns names, user text and object ids into pieces of SQL that can be joined into a statement.
 * Names go through ZylSQLName and text through ZylQuotedSQLText, and the other functions build on
 * these two.
 */
#include "schema/ZYL_SQLText.h"

#include "platform/Exception.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"

#include <QRegularExpression>

QString ZylSQLName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    // Inner double quotes are doubled after lowering: Min "Liste" becomes "min ""liste""".
    QString lower = name.toLower();
    return u'"' + lower.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString ZylSQLColumn(const QString& alias, const QString& columnName)
{
    return ZylSQLName(alias) + u'.' + ZylSQLName(columnName);
}

QString ZylSQLTableName(const TZylMetaData_Table* table)
{
    if (table->Schema().isEmpty())
        return ZylSQLName(table->Name());
    return ZylSQLName(table->Schema()) + u'.' + ZylSQLName(table->GetNameWithoutSchema());
}

QString ZylQuotedSQLText(const QString& text)
{
    QString inner = text;
    inner.remove(QChar(u'\0'));
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

QString ZylQuotedLikePattern(const QString& text)
{
    // Backslashes are doubled first, then the quotes: a\b'c becomes 'a\\b''c'. The characters %
    // and _ pass unchanged and keep their LIKE meaning.
    QString pattern = text;
    return ZylQuotedSQLText(pattern.replace(u'\\', QStringLiteral("\\\\")));
}

QString ZylKeyValueLiteral(TZylMetaData_Field* keyField, const QString& id)
{
    if (keyField->IsTextType())
        return ZylQuotedSQLText(id);
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    // Blanks around a number are accepted and dropped, so ' 42 ' gives 42, while an empty id, '+3'
    // and '1e5' raise.
    const QString trimmed = id.trimmed();
    if (!number.match(trimmed).hasMatch())
        throw platform::Exception(QStringLiteral("Ugyldig objekt-ID for %1: '%2'").arg(keyField->GetDisplayName(), id));
    return trimmed;
}

QStringList ZylKeyValueLiterals(TZylMetaData_Field* keyField, const QStringList& ids) {
    QStringList literals;
    for (auto it = ids.crbegin(); it != ids.crend(); ++it)
        literals << ZylKeyValueLiteral(keyField, *it);
    return literals;
}
