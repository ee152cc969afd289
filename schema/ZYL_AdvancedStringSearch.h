#pragma once
// The advanced string search of a text field: by sound code ({word}), by normalised
// form ([word]), exactly ("word") or by word ending (%ending), through the database's
// zyl_charutil functions; anything else is the plain String condition. Start-up
// registers it with ZylRegisterAdvancedStringSearch.

#include "schema/ZYL_ConstraintHandlers.h"
#include "schema/ZYL_QueryConstraints.h"

class TAdvancedStringConstraint : public TZylSimpleStringConstraint {
public:
    using TZylSimpleStringConstraint::TZylSimpleStringConstraint;
    QString ClassName() const override { return QStringLiteral("TAdvancedStringConstraint"); }
    QString GetSQLConstraint() override;
    QString GetTypeName() override { return QStringLiteral("AdvancedString"); }
};

class TAdvancedStringConstraintHandler : public TZylQueryConstraintHandler {
public:
    int Score(IZylNodeField* nodeField, const QString& text) override;
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(IZylNodeField* nodeField, const QString& text) override;
};

class TAdvancedStringConstraintReader : public TZylSimpleStringConstraintReader {
public:
    QString ClassName() const override { return QStringLiteral("TAdvancedStringConstraintReader"); }
    QString GetTypeName() override { return QStringLiteral("AdvancedString"); }
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field,
                                                         const QString& valueText) override;
};

// Registers the handler, then the reader, into the process-wide registries, once:
// a later call changes nothing.
void ZylRegisterAdvancedStringSearch();
