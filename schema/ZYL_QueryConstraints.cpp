/*
 * Builds one PostgreSQL condition per constraint: the base class supplies the column and the XML
 * form, and the subclasses supply the comparison. Values are adapted to the field first, by letter
 * case for strings and by decimal point for floats, and then quoted; whole-number range bounds and
 * sub-query texts go in unquoted. A range keeps its low bound as the base value text and joins
 * both bounds again in GetValueText, so the inherited XML writing covers it. An empty condition
 * means no restriction.
 */
#include "schema/ZYL_QueryConstraints.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylManualXMLWriter.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_PrefixRange.h"
#include "schema/ZYL_QuerySystemXml.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_TableNodes.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// Norwegian letters are mapped as the database's nb-NO collation maps them.
const QLocale& norwegian()
{
    static const QLocale locale(QStringLiteral("nb"));
    return locale;
}

bool isFloatField(TZylMetaData_Field* field)
{
    return field->GetFieldType() == platform::ftFloat;
}

// Users type a decimal comma; the database reads only a point.
QString withDecimalPoint(TZylMetaData_Field* field, const QString& value)
{
    // On a float field "3,5" becomes "3.5"; on other fields a comma may belong to the value and
    // stays.
    return isFloatField(field) ? QString(value).replace(u',', u'.') : value;
}

// Empty, or a whole 32-bit number other than -1 (which stood for "no value").
bool isNumberBound(const QString& bound)
{
    // An empty bound counts as a number so that it does not force quotes on the other one: "5.."
    // still compares with a plain 5.
    if (bound.isEmpty())
        return true;
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(bound).hasMatch())
        return false;
    bool fits = false;
    const int number = bound.toInt(&fits);
    // Accepted bounds go into the SQL unquoted. 2147483647 passes, while 2147483648 does not fit
    // and is quoted instead, as is -1.
    return fits && number != -1;
}

} // namespace

TZylSimpleQueryConstraint::TZylSimpleQueryConstraint(const zyl::Ref<IZylTableNode>& node, const QString& valueText,
                                                     TZylMetaData_Field* field)
    : usedNodes_(new TZylTableNodes), field_(field), valueText_(valueText), tableNode_(node)
{
    ZYL_ASSERT(node && field);
    usedNodes_->Add(node);
}

bool TZylSimpleQueryConstraint::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylSimpleQueryConstraint>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

QString TZylSimpleQueryConstraint::GetSQLConstraint()
{
    return QStringLiteral("TODO! (") + ClassName() + QStringLiteral(".GetSQLConstraint)");
}

QString TZylSimpleQueryConstraint::Column() const
{
    // The alias is used because one table can occur as several nodes in a query.
    return ZylSQLColumn(tableNode_->GetAlias(), field_->Name());
}

void TZylSimpleQueryConstraint::WriteFieldRef(IZylManualXMLWriter* writer)
{
    writer->EmptyElementWithAttributes("FieldRef",
                                       {"NodeID", QByteArray::number(tableNode_->GetNodeID()), "FieldID",
                                        QByteArray::number(field_->FieldID())},
                                       true, false);
}

void TZylSimpleQueryConstraint::WriteXML(IZylManualXMLWriter* writer)
{
    // The virtual GetValueText is what lets a range write "10..20" here although the base class
    // stores only the 10.
    WriteXMLWithValue(writer, GetValueText());
}

void TZylSimpleQueryConstraint::WriteXMLWithValue(IZylManualXMLWriter* writer, const QString& value)
{
    writer->StartElementWithAttributes("Constraint", {"Type", GetTypeName().toUtf8()}, true, false);
    writer->SimpleElement("Value", ZylXmlCharacterData(value), true, false);
    WriteFieldRef(writer);
    writer->EndElement("Constraint", true, false);
}

bool TZylInspectorEditableSimpleQueryConstraint::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylInspectorEditableConstraint>(this, iid, out)
        || TZylSimpleQueryConstraint::queryInterface(iid, out);
}

QString TZylContextConstraint::GetSQLConstraint()
{
    return QStringLiteral("zyl_text.contains(") + Column() + u',' + ZylQuotedSQLText(GetValueText())
           + QStringLiteral(")>0");
}

QString TZylSimpleStringConstraint::GetSQLConstraint()
{
    // The qualified call reads the stored value even if a subclass overrides GetValueText to show
    // something else.
    return StringCondition(TZylSimpleQueryConstraint::GetValueText());
}

QString TZylSimpleStringConstraint::StringCondition(const QString& value) const
{
    QString column = Column();
    QString caseMapped;
    switch (Field()->GetLetterCase()) {
    case ecNormal:
        // Mixed-case columns are compared in upper case on both sides: "Kj%" is matched as "KJ%"
        // against upper(column). A lone "%" has no letters to compare, so the column can stay
        // bare.
        if (value != QStringLiteral("%"))
            column = QStringLiteral("upper(") + column + u')';
        caseMapped = norwegian().toUpper(value);
        break;
    case ecUpperCase:
        // The column is already kept in upper case, so mapping the value is enough and no function
        // is wrapped around the column.
        caseMapped = norwegian().toUpper(value);
        break;
    case ecLowerCase:
        caseMapped = norwegian().toLower(value);
        break;
    }
    if (value.contains(u'%'))
        return column + QStringLiteral(" LIKE ") + ZylQuotedLikePattern(caseMapped);
    return column + QStringLiteral(" = ") + ZylQuotedSQLText(caseMapped);
}

QString TZylSimpleStringConstraint::SortedPrefixRange()
{
    // The forms of the advanced search that are no plain pattern start with no letter,
    // so they give no range either.
    const QString value = TZylSimpleQueryConstraint::GetValueText();
    // Without "%" the condition is an equality and needs no range. For a mixed-case column "Kj%"
    // gives the range from 'kj' up to but not including 'kk'.
    if (Field()->GetLetterCase() != ecNormal || !value.contains(u'%'))
        return QString();
    return ZylPrefixRangeCondition(Column(), norwegian().toUpper(value));
}

QString TZylNullConstraint::GetSQLConstraint()
{
    return Column() + QStringLiteral(" IS NULL");
}

QString TZylSimpleNormalConstraint::GetSQLConstraint()
{
    // Numbers are quoted too: "3,5" on a float field is compared as '3.5'.
    return Column() + QStringLiteral(" = ") + ZylQuotedSQLText(withDecimalPoint(Field(), GetValueText()));
}

// Both bounds are trimmed, so "10 .. 20" equals "10..20" and a bound of blanks counts as empty.
TZylSimpleRangeConstraint::TZylSimpleRangeConstraint(const zyl::Ref<IZylTableNode>& node, const QString& low,
                                                     const QString& high, TZylMetaData_Field* field)
    : TZylInspectorEditableSimpleQueryConstraint(node, low.trimmed(), field), high_(high.trimmed())
{
}

zyl::Ref<IZylSimpleQueryConstraint> TZylSimpleRangeConstraint::CreateFromText(const zyl::Ref<IZylTableNode>& node,
                                                                             const QString& text,
                                                                             TZylMetaData_Field* field)
{
    // The first ".." splits the text, so "1...5" gives the bounds "1" and ".5".
    const qsizetype separator = text.indexOf(QStringLiteral(".."));
    ZYL_ASSERT(separator >= 0);
    return zyl::Ref<IZylSimpleQueryConstraint>(
        new TZylSimpleRangeConstraint(node, text.left(separator), text.mid(separator + 2), field));
}

QString TZylSimpleRangeConstraint::GetValueText()
{
    return TZylSimpleQueryConstraint::GetValueText() + QStringLiteral("..") + high_;
}

QString TZylSimpleRangeConstraint::GetSQLConstraint()
{
    const QString low = TZylSimpleQueryConstraint::GetValueText();
    const QString high = high_;
    QString lowText = low;
    QString highText = high;
    // One bound that is no whole number makes both quoted, so the two always have the same form:
    // "10..20" gives BETWEEN 10 AND 20, but "1..2,5" on a float field gives BETWEEN '1' AND '2.5'.
    if (!isNumberBound(low) || !isNumberBound(high)) {
        lowText = ZylQuotedSQLText(withDecimalPoint(Field(), low));
        highText = ZylQuotedSQLText(withDecimalPoint(Field(), high));
    }
    // With one bound empty the range is open on that side and a single comparison replaces
    // BETWEEN; with both empty nothing is restricted.
    if (low.isEmpty() && high.isEmpty())
        return QString();
    if (low.isEmpty())
        return Column() + QStringLiteral(" <= ") + highText;
    if (high.isEmpty())
        return Column() + QStringLiteral(" >=") + lowText;
    return Column() + QStringLiteral(" BETWEEN ") + lowText + QStringLiteral(" AND ") + highText;
}

QString TZylInSubQueryConstraint::GetSQLConstraint()
{
    QString ids = GetValueText().trimmed();
    // An empty "in ()" is not valid in PostgreSQL, so no condition is made.
    if (ids.isEmpty())
        return QString();
    // "1,2" becomes "(1,2)". A text that starts with "(" is taken as already enclosed, so its
    // parentheses must span the whole list or sub-query.
    if (!ids.startsWith(u'('))
        ids = u'(' + ids + u')';
    return u'(' + Column() + QStringLiteral(" in ") + ids + u')';
}
