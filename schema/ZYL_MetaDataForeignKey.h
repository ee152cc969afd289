/*
 * Models a link between two tables as a key with its own counted list of pairs, each joining a
 * field of the from-table to one of the to-table. A key starts with only its metadata and name;
 * LoadFromDataset fills in the rest. Pairs and lists live by reference count, but the fields,
 * tables and keys they point at do not, so those must outlive them.
 */
#pragma once
// Foreign keys between metadata tables (rows of SKJEMA__FREMMED_NOKKEL), their field
// pairs, and the non-owning key lists the tables keep.

#include "schema/ZYL_MetaDataInterfaces.h"

#include <QList>
#include <QString>

namespace platform {
class DataSet;
}

class TZylMetaData_FieldPair : public zyl::InterfacedObject, public IZylMetaData_FieldPair {
public:
    // Takes both fields as given, null included.
    TZylMetaData_FieldPair(TZylMetaData_Field* fromField, TZylMetaData_Field* toField)
        : fromField_(fromField), toField_(toField) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    TZylMetaData_Field* GetFromField() override { return fromField_; }
    TZylMetaData_Field* GetToField() override { return toField_; }

private:
    TZylMetaData_Field* fromField_;
    TZylMetaData_Field* toField_;
};

class TZylMetaData_FieldPairs : public zyl::InterfacedObject, public IZylMetaData_FieldPairs {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    int GetCount() override { return int(pairs_.size()); }
    zyl::Ref<IZylMetaData_FieldPair> GetItem(int index) override;
    int Add(const zyl::Ref<IZylMetaData_FieldPair>& pair) override;
    int AddPair(TZylMetaData_Field* fromField, TZylMetaData_Field* toField,
                zyl::Ref<IZylMetaData_FieldPair>* pair) override;

private:
    // Counted references: a pair fetched with GetItem stays valid after the list is gone.
    QList<zyl::Ref<IZylMetaData_FieldPair>> pairs_;
};

class TZylMetaData_ForeignKeys : public zyl::InterfacedObject, public IZylMetaData_ForeignKeys {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    int GetCount() override { return int(keys_.size()); }
    TZylMetaData_ForeignKey* GetItem(int index) override;
    int Add(TZylMetaData_ForeignKey* key) override;

private:
    // One key can stand in several lists at once, as a table enters it both in its full list and
    // in the list for the related table.
    QList<TZylMetaData_ForeignKey*> keys_;
};

class TZylMetaData_ForeignKey {
public:
    TZylMetaData_ForeignKey(IZYLMetaData* metaData, const QString& name);
    virtual ~TZylMetaData_ForeignKey();
    // A copy would share the pair list, so a pair added to one key would show up in the other.
    TZylMetaData_ForeignKey(const TZylMetaData_ForeignKey&) = delete;
    TZylMetaData_ForeignKey& operator=(const TZylMetaData_ForeignKey&) = delete;

    int KeyID() const { return keyId_; }
    QString Name() const { return name_; }
    // DISPLAY_NAVN, or the to-table's display name.
    QString DisplayName() const { return displayName_; }
    // Null until a load finds the table; after a load that did not raise, both tables are set.
    TZylMetaData_Table* FromTable() const { return fromTable_; }
    TZylMetaData_Table* ToTable() const { return toTable_; }
    bool UseInverse() const { return useInverse_; }
    bool IsNotInverse() const { return !useInverse_; }
    // The key's own list, not a copy: adding to it changes the key.
    zyl::Ref<IZylMetaData_FieldPairs> FieldPairs() const;
    int GetFieldPairCount() const;
    IZYLMetaData* GetMetaData() const { return metaData_; }

    // Reads the current key row. A table, field or field name the row names but the
    // metadata lacks raises; the reader then drops the key.
    void LoadFromDataset(platform::DataSet* dataset);
    // Returns the index of the new pair.
    int AddFieldPair(TZylMetaData_Field* fromField, TZylMetaData_Field* toField,
                     zyl::Ref<IZylMetaData_FieldPair>* pair);
    virtual QString Describe() const;

private:
    [[noreturn]] void raiseReadError(const QString& problem) const;

    // Must still be alive when LoadFromDataset asks it for the tables.
    IZYLMetaData* metaData_;
    int keyId_ = 0;
    QString name_;
    QString displayName_;
    TZylMetaData_Table* fromTable_ = nullptr;
    TZylMetaData_Table* toTable_ = nullptr;
    bool useInverse_ = false;
    // Made in the constructor, so pairs can be counted or added before any load.
    zyl::Ref<TZylMetaData_FieldPairs> fieldPairs_;
};
