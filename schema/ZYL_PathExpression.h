#pragma once
// Path expressions name a node of a table tree in text: a table name followed by
// steps, each "." and a singular foreign-key field or "->" and a related table, as in
// ORD.BOK_ID->FORFATTER. The compiler checks the whole text against the metadata
// before any node is made.

#include "schema/ZYL_TableNodeInterfaces.h"

#include <QStringList>

#include <vector>

class TZylMetaData_Field;

class TZYLPathExpressionAtom {
public:
    enum TKind { akTable, akField };

    explicit TZYLPathExpressionAtom(const QString& name) : name_(name) {}

    QString Name() const { return name_; }
    TKind Kind() const { return kind_; }
    // The table the atom stands for (for a field atom: the table its key leads to).
    TZylMetaData_Table* GetTable() const;
    void SetTable(TZylMetaData_Table* table);
    void SetField(TZylMetaData_Field* field, TZylMetaData_Table* table);
    TZylMetaData_Field* Field() const { return field_; }
    // The key leading here from the previous atom; none for the first atom.
    TZylMetaData_ForeignKey* ForeignKey() const { return foreignKey_; }
    void SetForeignKey(TZylMetaData_ForeignKey* key) { foreignKey_ = key; }

private:
    QString name_;
    TKind kind_ = akTable;
    TZylMetaData_Table* table_ = nullptr;
    TZylMetaData_Field* field_ = nullptr;
    TZylMetaData_ForeignKey* foreignKey_ = nullptr;
};

class TZYLPathExpression : public zyl::InterfacedObject, public IZYLPathExpression {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    int GetCount() override { return int(atoms_.size()); }
    TZYLPathExpressionAtom* GetAtom(int index) override;
    int AddAtom(std::unique_ptr<TZYLPathExpressionAtom> atom) override;

private:
    std::vector<std::unique_ptr<TZYLPathExpressionAtom>> atoms_;
};

class TZYLPathExpressionCompiler : public zyl::InterfacedObject, public IZylPathExpressionCompiler {
public:
    explicit TZYLPathExpressionCompiler(const zyl::Ref<IZYLMetaData>& metaData);

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    zyl::Ref<IZYLPathExpression> Compile(const QString& text) override;

    // The separators "." and "->" (a lone ">" too) and the names between them.
    static QStringList Tokenize(const QString& text);

private:
    TZylMetaData_Table* tableNamed(const QString& name, const QString& text) const;

    zyl::Ref<IZYLMetaData> metaData_;
};
