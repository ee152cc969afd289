#include "schema/ZYL_AdvancedStringSearch.h"

#include "foundation/L1DebugWindow.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_SQLText.h"

namespace {

// Whether the value starts with the opening character and the first closing one is
// its last character; inner is then the text between them.
bool enclosed(const QString& value, QChar open, QChar close, QString* inner)
{
    if (!value.startsWith(open) || value.indexOf(close) != value.size() - 1)
        return false;
    *inner = value.mid(1, value.size() - 2);
    return true;
}

} // namespace

QString TAdvancedStringConstraint::GetSQLConstraint()
{
    const QString value = GetValueText().trimmed();
    QString inner;
    QString condition;
    if (enclosed(value, u'{', u'}', &inner)) {
        // The column's sound code, cut to the length of a whole code, against the text's.
        condition = QStringLiteral("substr(zyl_charutil.nor_soundex(") + Column() + QStringLiteral("), 1, 4) = ")
                    + QStringLiteral("(select zyl_charutil.nor_soundex(") + ZylQuotedSQLText(inner) + QStringLiteral("))");
    } else if (enclosed(value, u'[', u']', &inner)) {
        condition = QStringLiteral("substr(zyl_charutil.normalize(") + Column() + QStringLiteral("), 1, 200) like ")
                    + QStringLiteral("(select substr(zyl_charutil.normalize_arg(") + ZylQuotedSQLText(inner)
                    + QStringLiteral("), 1, 200))");
    } else if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
        condition = Column() + QStringLiteral(" like ") + ZylQuotedLikePattern(value.mid(1, value.size() - 2));
    } else if (value.startsWith(u'%')) {
        // A search for a word ending becomes one on the start of the reversed text.
        condition = QStringLiteral("substr(zyl_charutil.reverse(") + Column() + QStringLiteral("), 1, 200) like ")
                    + QStringLiteral("(select substr(zyl_charutil.reverse(") + ZylQuotedLikePattern(value)
                    + QStringLiteral("), 1, 200))");
    } else {
        condition = StringCondition(TZylSimpleQueryConstraint::GetValueText());
    }
    L1DebugWindow().Print(condition);
    return condition;
}

int TAdvancedStringConstraintHandler::Score(IZylNodeField* nodeField, const QString& text)
{
    if (!nodeField->GetField()->IsTextType())
        return 0;
    return text.startsWith(u'%') && text.endsWith(u'%') ? 0 : 35;
}

zyl::Ref<IZylSimpleQueryConstraint> TAdvancedStringConstraintHandler::CreateConstraint(IZylNodeField* nodeField,
                                                                                      const QString& text)
{
    return zyl::Ref<IZylSimpleQueryConstraint>(
        new TAdvancedStringConstraint(nodeField->GetTableNode(), text, nodeField->GetField()));
}

zyl::Ref<IZylSimpleQueryConstraint> TAdvancedStringConstraintReader::CreateConstraint(
    const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field, const QString& valueText)
{
    return zyl::Ref<IZylSimpleQueryConstraint>(new TAdvancedStringConstraint(node, valueText, field));
}

void ZylRegisterAdvancedStringSearch()
{
    // Start-up may run more than once in a process; the search is registered once.
    const zyl::Ref<IZylQueryConstraintReaders> readers = ZylConstraintReaders();
    if (readers && readers->Find(QStringLiteral("AdvancedString")))
        return;
    ZylRegisterConstraintHandler(zyl::Ref<IZylQueryConstraintHandler>(new TAdvancedStringConstraintHandler));
    ZylRegisterConstraintReader(zyl::Ref<IZylQueryConstraintReader>(new TAdvancedStringConstraintReader));
}
