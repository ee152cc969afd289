/*
 * Builds the select a list window runs for one table, purely by editing query text. A table's own
 * query is first put on one line, or one is made from its metadata; ZylDBListWindowSQL then adds
 * the list's columns, joins a list table and ties the object condition to the list. Picked lists
 * join the stored object rows, other kinds join the list's own row and find their objects through
 * a subquery.
 */
#include "shell/Units/ZylDBListWindowQuery.h"

#include "foundation/ZYL_Errors.h"
#include "platform/FieldType.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_SQLText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kFrom = QStringLiteral(" FROM ");
const QString kObjectMarker = QStringLiteral(":liste_objekt");
const QString kObjectCondition = QStringLiteral("= :liste_objekt");

bool binaryField(platform::TFieldType type) {
    switch (type) {
    case platform::ftBytes:
    case platform::ftVarBytes:
    case platform::ftBlob:
    case platform::ftGraphic:
    case platform::ftParadoxOle:
    case platform::ftDBaseOle:
    case platform::ftTypedBinary:
    case platform::ftOraBlob:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void refuse(const QString& tableName, const QString& missing) {
    throw Exception(QStringLiteral("Listespørringa for %1 manglar \"%2\"").arg(tableName, missing));
}

} // namespace

// CR LF goes first, so the pair gives one blank, not two. With the breaks gone, a FROM on a line
// of its own can be found as " FROM ".
QString ZylNormalisedListQuery(const QString& text) {
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

QString ZylDefaultListQuery(const TZylMetaData_Table* table) {
    const QString tableName = ZylSQLTableName(table);
    QStringList columns;
    for (int i = 0; i < table->GetFieldCount(); ++i) {
        TZylMetaData_Field* field = table->GetField(i);
        if (!binaryField(field->GetFieldType()))
            columns << tableName + QLatin1Char('.') + ZylSQLName(field->Name());
    }
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + kFrom + tableName
           + QStringLiteral(" WHERE ") + tableName + QLatin1Char('.') + ZylSQLName(table->PrimaryKeyFieldName())
           + QLatin1Char(' ') + kObjectCondition;
}

// The key is put in as given: "select t.* from t" with the key ID gives "select t.ID from t".
QString ZylKeyedSubquery(const QString& builtSql, const QString& keyField) {
    QString result = builtSql;
    result.replace(QStringLiteral(".*"), QLatin1Char('.') + keyField, Qt::CaseInsensitive);
    return result;
}

QString ZylDBListWindowSQL(const QString& base, TZylListQueryKind kind, int tableId, int listId,
                           const QString& keyField, const QString& subquery, const QString& tableName) {
    const int from = base.toUpper().indexOf(kFrom);
    if (from < 0)
        refuse(tableName, kFrom.trimmed());
    const bool picked = kind == lqkPicked;
    // Checked before any edit, since a replace that finds nothing would leave the list table
    // joined without its condition.
    if (!base.contains(picked ? kObjectMarker : kObjectCondition, Qt::CaseInsensitive))
        refuse(tableName, picked ? kObjectMarker : kObjectCondition);

    const QString ids = QString::number(listId);
    QString columns;
    QString joined;
    if (picked) {
        columns = QStringLiteral(
            ", lister__listedata.liste_id \"liste#liste_id\", lister__listedata.objekt_id \"liste#objekt_id\", "
            "lister__listedata.tabell_id \"liste#tabell_id\", lister__listedata.usr \"liste#usr\", "
            "lister__listedata.gruppe_id \"liste#gruppe_id\", lister__listedata.modus \"liste#modus\", "
            "lister__listedata.sortering \"liste#sortering\", lister__listedata.xpos \"liste#xpos\", "
            "lister__listedata.ypos \"liste#ypos\"");
        joined = QStringLiteral("lister__listedata, ");
    } else {
        // Both branches give the same nine column aliases. No stored object row is joined here, so
        // sort order and position are the constant -1.
        columns = QStringLiteral(", lister__liste.liste_id \"liste#liste_id\", ") + ZylSQLName(keyField)
                  + QStringLiteral(
                      " \"liste#objekt_id\", lister__liste.tabell_id \"liste#tabell_id\", lister__liste.usr "
                      "\"liste#usr\", lister__liste.gruppe_id \"liste#gruppe_id\", lister__liste.modus "
                      "\"liste#modus\", -1 \"liste#sortering\", -1 \"liste#xpos\", -1 \"liste#ypos\"");
        joined = QStringLiteral("lister__liste, ");
    }
    // Insert after " FROM " first, so the position before it still holds.
    QString sql = base;
    // For "SELECT a FROM t" from is 8: the table goes in at 14, then the columns at 8.
    sql.insert(from + kFrom.size(), joined);
    sql.insert(from, columns);
    if (picked) {
        // Only the marker is replaced, its "=" stays: "T.ID = :liste_objekt" becomes "T.ID =
        // lister__listedata.objekt_id and ...".
        sql.replace(kObjectMarker,
                    QStringLiteral("lister__listedata.objekt_id and lister__listedata.tabell_id = %1 and "
                                   "lister__listedata.liste_id = %2")
                        .arg(tableId)
                        .arg(listId),
                    Qt::CaseInsensitive);
    } else {
        // Here the "=" goes too, giving "T.ID in (...)". The list condition is added at the very
        // end, so the base must end inside its WHERE clause.
        sql.replace(kObjectCondition, QStringLiteral("in (") + subquery + QLatin1Char(')'), Qt::CaseInsensitive);
        sql += QStringLiteral(" and lister__liste.liste_id = ") + ids;
    }
    return sql;
}
