#pragma once
// One table of the metadata (a row of MA_SKJEMA__TABELL) with its primary key, its
// fields and the foreign keys that touch it.

#include "foundation/ZylInterface.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {
class DataSet;
}

class IZylDBServices;
class IZYLMetaData;
class IZylMetaData_ForeignKeys;
class IZylReportsForObjectType;
class TStringList;
class TZylMetaData_Field;
class TZylMetaData_ForeignKey;
class TZylMetaDataFieldRows;

// The primary key: the names of its fields (the metadata gives at most one).
class TZylMetaData_Key {
public:
    int GetFieldCount() const { return int(fieldNames_.size()); }
    QString GetFieldName(int index) const;
    // Reads PRIMAER_NOKKEL_FELT of the current row.
    void LoadFromDataset(platform::DataSet* dataset);

private:
    QStringList fieldNames_;
};

class TZylMetaData_Table {
public:
    // The SortNo of a table without a usable SORTERINGSNR.
    static constexpr int kUnsortedSortNo = 1000000000;

    // fieldRows: where the field attributes come from, shared by the metadata's tables;
    // a table without one never loads them.
    TZylMetaData_Table(IZYLMetaData* metaData, const QString& name, TZylMetaDataFieldRows* fieldRows = nullptr);
    virtual ~TZylMetaData_Table();
    TZylMetaData_Table(const TZylMetaData_Table&) = delete;
    TZylMetaData_Table& operator=(const TZylMetaData_Table&) = delete;

    int TableID() const { return tableId_; }
    // As stored; may carry a schema prefix (SCHEMA.TABLE).
    QString Name() const { return name_; }
    QString DisplayName() const { return displayName_; }
    // TABELL_TYPE - 1: 0 object table, 1 reference table, others open no window.
    int TableKind() const { return tableKind_; }
    bool Normalised() const { return normalised_; }
    int DefaultFieldLayoutID() const { return defaultFieldLayoutId_; }
    int DefaultSearchLayoutID() const { return defaultSearchLayoutId_; }
    QString ViewerTabTitle() const { return viewerTabTitle_; }
    QString Schema() const { return schema_; }
    // 0: no category.
    int CategoryID() const { return categoryId_; }
    QString ListQuery() const { return listQuery_; }
    QString SequenceName() const { return sequenceName_; }
    int SortNo() const { return sortNo_; }
    QString ShortDescription() const { return shortDescription_; }
    QString PrimarySearchFieldName() const { return primarySearchFieldName_; }
    const TZylMetaData_Key& Key() const { return key_; }
    // Index of the table's icon in the meta controller's icon lists.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }
    bool FieldsLoaded() const { return fieldsLoaded_; }

    // Every foreign key that touches the table (a key from the table to itself twice).
    zyl::Ref<IZylMetaData_ForeignKeys> ForeignKeys() const;
    // Per related table id (decimal text): the keys between the two tables.
    const QMap<QString, zyl::Ref<IZylMetaData_ForeignKeys>>& RelatedTableKeys() const { return relatedTableKeys_; }
    // Links a key between this table and the related one.
    void LinkForeignKey(TZylMetaData_ForeignKey* key, TZylMetaData_Table* relatedTable);

    int GetFieldCount() const { return int(fields_.size()); }
    TZylMetaData_Field* GetField(int index) const;
    TZylMetaData_Field* FindFieldByID(int fieldId) const;
    // Case-insensitive.
    TZylMetaData_Field* FindFieldByName(const QString& name) const;
    TZylMetaData_Field* MustFindFieldByName(const QString& name) const;
    bool HasPrimaryKey() const { return key_.GetFieldCount() > 0; }
    TZylMetaData_Field* GetSinglePrimaryKeyField() const;
    TZylMetaData_Field* MustGetSinglePrimaryKeyField(const QString& place) const;
    QString PrimaryKeyFieldName() const;
    IZYLMetaData* GetMetaData() const { return metaData_; }
    zyl::Ref<IZylDBServices> GetDBServices() const;

    // With a schema: the bare name and the schema match; without: the stored name does.
    bool SameName(const QString& name, const QString& schema) const;
    QString GetNameWithoutSchema() const;
    // SCHEMA.NAME; raises for a table without schema.
    QString GetSQLName() const;
    // GetSQLName when the schema is known, else the stored name.
    QString GetQualifiedName() const;
    // The name the table's icon is stored under.
    QString GetObjectTypeKey() const;
    // None when the two tables share no key.
    zyl::Ref<IZylMetaData_ForeignKeys> GetForeignKeysToRelatedTable(const TZylMetaData_Table* relatedTable) const;
    // Appends (name, id) of the table's search layouts; returns their number.
    int GetSearchLayouts(TStringList* strings) const;
    // Neither commits.
    void SetDefaultFieldLayoutID(int layoutId);
    void SetDefaultSearchLayoutID(int layoutId);
    TZylMetaData_Field* GetPrimarySearchField() const;
    // The table's reports, read on the first call and kept.
    zyl::Ref<IZylReportsForObjectType> GetReports();

    TZylMetaData_Field* AddField(const QString& name);
    // Reads the attributes of every field, once; a failed load is not retried. The rows
    // come from one read for every table not loaded yet.
    void LoadFieldMetadata();
    // Reads the current row of the table query.
    virtual void LoadFromDataset(platform::DataSet* dataset);

private:
    void setDefaultLayoutColumn(const char* column, int layoutId, int& stored);

    IZYLMetaData* metaData_;
    TZylMetaDataFieldRows* fieldRows_;
    int tableId_ = 0;
    QString name_;
    QString displayName_;
    int tableKind_ = 0;
    bool normalised_ = false;
    int defaultFieldLayoutId_ = 0;
    int defaultSearchLayoutId_ = 0;
    QString viewerTabTitle_;
    QString schema_;
    int categoryId_ = 0;
    QString listQuery_;
    QString sequenceName_;
    int sortNo_ = kUnsortedSortNo;
    QString shortDescription_;
    QString primarySearchFieldName_;
    TZylMetaData_Key key_;
    int imageIndex_ = 7;
    bool fieldsLoaded_ = false;
    std::vector<std::unique_ptr<TZylMetaData_Field>> fields_;
    zyl::Ref<IZylMetaData_ForeignKeys> foreignKeys_;
    QMap<QString, zyl::Ref<IZylMetaData_ForeignKeys>> relatedTableKeys_;
    zyl::Ref<IZylReportsForObjectType> reports_;
};
