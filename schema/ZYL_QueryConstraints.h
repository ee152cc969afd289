#pragma once
// Query constraints: each restricts one field of one table node to a value a user
// typed or the program made, prints itself as a PostgreSQL condition and writes
// itself to the query XML. User text reaches the condition only as a quoted literal.

#include "schema/ZYL_QueryInterfaces.h"

#include <QList>

class TZylNodeField : public zyl::InterfacedObject, public IZylNodeField {
public:
    TZylNodeField(const zyl::Ref<IZylTableNode>& node, TZylMetaData_Field* field) : node_(node), field_(field) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    zyl::Ref<IZylTableNode> GetTableNode() override { return node_; }
    TZylMetaData_Field* GetField() override { return field_; }

private:
    zyl::Ref<IZylTableNode> node_;
    TZylMetaData_Field* field_;
};

class TZylSimpleQueryConstraint : public zyl::InterfacedObject, public virtual IZylSimpleQueryConstraint {
public:
    TZylSimpleQueryConstraint(const zyl::Ref<IZylTableNode>& node, const QString& valueText, TZylMetaData_Field* field);

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    virtual QString ClassName() const { return QStringLiteral("TZylSimpleQueryConstraint"); }

    virtual QString GetValueText() { return valueText_; }
    QString GetSQLConstraint() override;
    virtual void WriteFieldRef(IZylManualXMLWriter* writer);
    void WriteXML(IZylManualXMLWriter* writer) override;
    // The type name written to XML, by which a reader is found.
    virtual QString GetTypeName() { return QStringLiteral("Standard"); }
    zyl::Ref<IZylTableNodes> GetUsedNodes() override { return usedNodes_; }

    const zyl::Ref<IZylTableNode>& TableNode() const { return tableNode_; }
    TZylMetaData_Field* Field() const { return field_; }

protected:
    void WriteXMLWithValue(IZylManualXMLWriter* writer, const QString& value);
    // alias.FIELD of the constrained column.
    QString Column() const;

private:
    zyl::Ref<IZylTableNodes> usedNodes_;
    TZylMetaData_Field* field_;
    QString valueText_;
    zyl::Ref<IZylTableNode> tableNode_;
};

class TZylInspectorEditableSimpleQueryConstraint : public TZylSimpleQueryConstraint,
                                                   public virtual IZylInspectorEditableConstraint {
public:
    using TZylSimpleQueryConstraint::TZylSimpleQueryConstraint;
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    zyl::Ref<IZylTableNode> GetTableNode() override { return TableNode(); }
    TZylMetaData_Field* GetField() override { return Field(); }
    QString GetValueText() override { return TZylSimpleQueryConstraint::GetValueText(); }
};

// An Oracle Text style search through the database's zyl_text.contains.
class TZylContextConstraint : public TZylInspectorEditableSimpleQueryConstraint {
public:
    using TZylInspectorEditableSimpleQueryConstraint::TZylInspectorEditableSimpleQueryConstraint;
    QString ClassName() const override { return QStringLiteral("TZylContextConstraint"); }
    QString GetSQLConstraint() override;
    QString GetTypeName() override { return QStringLiteral("Context"); }
};

// Equality, or LIKE when the value holds "%", in the letter case the field is kept in.
class TZylSimpleStringConstraint : public TZylInspectorEditableSimpleQueryConstraint {
public:
    using TZylInspectorEditableSimpleQueryConstraint::TZylInspectorEditableSimpleQueryConstraint;
    QString ClassName() const override { return QStringLiteral("TZylSimpleStringConstraint"); }
    QString GetSQLConstraint() override;
    QString GetTypeName() override { return QStringLiteral("String"); }
    // For a search sorted by this column: a range holding every row a prefix pattern on
    // the mixed-case column finds (ZYL_PrefixRange.h); empty for any other condition.
    QString SortedPrefixRange();

protected:
    QString StringCondition(const QString& value) const;
};

// The value ("#NULL") is kept but not used.
class TZylNullConstraint : public TZylInspectorEditableSimpleQueryConstraint {
public:
    using TZylInspectorEditableSimpleQueryConstraint::TZylInspectorEditableSimpleQueryConstraint;
    QString ClassName() const override { return QStringLiteral("TZylNullConstraint"); }
    QString GetSQLConstraint() override;
    QString GetTypeName() override { return QStringLiteral("Null"); }
};

// Equality with the value as a literal the database converts to the column's type.
class TZylSimpleNormalConstraint : public TZylInspectorEditableSimpleQueryConstraint {
public:
    using TZylInspectorEditableSimpleQueryConstraint::TZylInspectorEditableSimpleQueryConstraint;
    QString ClassName() const override { return QStringLiteral("TZylSimpleNormalConstraint"); }
    QString GetSQLConstraint() override;
    QString GetTypeName() override { return QStringLiteral("Normal"); }
};

// low..high, either bound may be empty; the low bound is the value text.
class TZylSimpleRangeConstraint : public TZylInspectorEditableSimpleQueryConstraint {
public:
    TZylSimpleRangeConstraint(const zyl::Ref<IZylTableNode>& node, const QString& low, const QString& high,
                              TZylMetaData_Field* field);
    // The text must hold "..": what stands before the first is the low bound.
    static zyl::Ref<IZylSimpleQueryConstraint> CreateFromText(const zyl::Ref<IZylTableNode>& node, const QString& text,
                                                              TZylMetaData_Field* field);

    QString ClassName() const override { return QStringLiteral("TZylSimpleRangeConstraint"); }
    QString GetValueText() override;
    QString GetSQLConstraint() override;
    QString GetTypeName() override { return QStringLiteral("Range"); }

private:
    QString high_;
};

// Restricts to the ids of a sub-query or a list; made by the program, never from a
// search row, so its text is SQL by design. Read from stored XML, only ids and picked
// lists pass (ZylCheckStoredInSubQueryValue).
class TZylInSubQueryConstraint : public TZylSimpleQueryConstraint {
public:
    using TZylSimpleQueryConstraint::TZylSimpleQueryConstraint;
    QString ClassName() const override { return QStringLiteral("TZylInSubQueryConstraint"); }
    QString GetSQLConstraint() override;
    QString GetTypeName() override { return QStringLiteral("InSubQuery"); }
};

class TZylQueryConstraints : public zyl::InterfacedObject, public IZylQueryConstraints {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    int GetCount() override { return int(constraints_.size()); }
    zyl::Ref<IZylSimpleQueryConstraint> GetItem(int index) override;
    QString GetSQL() override;
    int Add(const zyl::Ref<IZylSimpleQueryConstraint>& constraint) override;
    zyl::Ref<IZylSimpleQueryConstraint> CreateFromText(IZylNodeField* nodeField, const QString& text) override;
    void Clear() override { constraints_.clear(); }
    void WriteXML(IZylManualXMLWriter* writer) override;
    zyl::Ref<IZylInspectorEditableConstraint> FindEditable(IZylTableNode* node, TZylMetaData_Field* field) override;

private:
    QList<zyl::Ref<IZylSimpleQueryConstraint>> constraints_;
};
