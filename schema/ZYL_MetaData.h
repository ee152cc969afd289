#pragma once
// The metadata model: the in-memory picture of the tables, fields, keys and table
// categories one application sees, read once from the metadata tables when the meta
// controller activates. Everything else looks tables up here instead of asking the
// database. Read-only after the build, except that a table's field attributes load on
// first use and its default layouts may be changed by the user.

#include "schema/ZYL_MetaDataCategory.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataFieldRows.h"
#include "schema/ZYL_MetaDataForeignKey.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"

#include "foundation/L1StringList.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace platform {
class DataSet;
}

class IL1QueryDataset;

// The object of a line of GetTables: the table, which stays owned by the metadata.
class TZylMetaDataTableObject : public TZylListObject {
public:
    explicit TZylMetaDataTableObject(TZylMetaData_Table* table) : table_(table) {}
    TZylMetaData_Table* table() const { return table_; }

private:
    TZylMetaData_Table* table_;
};

class TZYLMetaData : public zyl::InterfacedObject, public IZYLMetaData {
public:
    // Creates the collaborators and becomes the process-wide current metadata; its
    // graphic-symbol provider becomes the process-wide one.
    TZYLMetaData();

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    zyl::Ref<IZylReports> GetReports() override;
    zyl::Ref<IZylGraphicSymbolProvider> GetGraphicSymbolProvider() override;
    int GetApplicationID() override { return applicationId_; }
    TZylMetaData_Table* AddTable(const QString& name) override;
    void BuildFromDatabaseConnection(const zyl::Ref<IZYLDatabaseConnection>& connection,
                                     int applicationId) override;
    TZylMetaData_Table* FindTableByID(int tableId) override;
    TZylMetaData_Table* TableByName(const QString& name, const QString& schema) override;
    TZylMetaData_Table* FindTableByName(const QString& name, const QString& schema) override;
    TZylMetaData_Table* FindFirstTableByName(const QString& name, const QString& schema) override;
    int GetTableCount() override { return int(tables_.size()); }
    TZylMetaData_Table* GetTable(int index) override;
    TZylMetaData_ForeignKey* GetForeignKey(int index) override;
    int GetForeignKeyCount() override { return int(foreignKeys_.size()); }
    TZylMetaData_Table* FindTableOfField(int fieldId) override;
    TZylMetaData_ForeignKey* FindSingularForeignKeyForField(TZylMetaData_Field* field) override;
    TZylMetaData_TableCategory* FindCategoryByID(int categoryId) override;
    TZylMetaData_TableCategory* CategoryByID(int categoryId, const QString& place) override;
    int GetTables(TStringList* strings) override;
    int GetForeignKeysToTable(int tableId, QList<TZylMetaData_ForeignKey*>* list, bool onlyInverse) override;
    TZylMetaData_ForeignKey* MustFindSingleForeignKeyRelatingTables(int fromTableId, int toTableId,
                                                                    const QString& place) override;
    TZylMetaData_Field* FindFieldByID(int fieldId) override;
    TZylMetaData_Field* FieldByID(int fieldId, const QString& place) override;
    zyl::Ref<IZYLDatabaseConnection> GetConnection() override;
    zyl::Ref<IZylDBServices> GetDBServices() override;
    TZylMetaData_TableCategory* GetRootCategory() override { return &rootCategory_; }
    int GetCategoryCount() override { return int(categories_.size()); }
    TZylMetaData_TableCategory* GetCategory(int index) override;
    zyl::Ref<IZylOperationSystem> GetOperationSystem() override;
    zyl::Ref<zyl::IUnknown> GetTreeViewSystem() override;

protected:
    ~TZYLMetaData() override;

private:
    // The build steps, in their order.
    void CreateTablesFromDataset(IL1QueryDataset* query);
    void CreateMinimalFields();
    void CreateForeignKeysFromDataset(IL1QueryDataset* query);
    void CreateTableCategoriesFromDataset(IL1QueryDataset* query);
    void BuildCategoryHierarchy();
    void LinkForeignKeysToTables();
    void ReadImageInfo(IL1QueryDataset* query);
    void ReadGraphicSymbols();

    void addForeignKey(std::unique_ptr<TZylMetaData_ForeignKey> key);
    void raiseIfCategoryCycle();
    // The first table from index `from` on that SameName matches.
    int indexOfTableNamed(const QString& name, const QString& schema, int from) const;

    int applicationId_ = 0;
    zyl::Ref<IZYLDatabaseConnection> connection_;
    // Where the tables' field attributes come from; outlives the tables.
    std::unique_ptr<TZylMetaDataFieldRows> fieldRows_;
    // Kept sorted by name without regard to case; equal names in insertion order.
    std::vector<std::unique_ptr<TZylMetaData_Table>> tables_;
    std::vector<std::unique_ptr<TZylMetaData_ForeignKey>> foreignKeys_;
    // In database order.
    std::vector<std::unique_ptr<TZylMetaData_TableCategory>> categories_;
    TZylMetaData_TableCategory rootCategory_;
    zyl::Ref<IZylGraphicSymbolProvider> symbolProvider_;
    zyl::Ref<IZylOperationSystem> operationSystem_;
    zyl::Ref<zyl::IUnknown> treeViewSystem_;
    zyl::Ref<IZylReports> reports_;
};

// The metadata most recently created; empty before the first and after the program
// has released it. A new metadata object replaces it.
zyl::Ref<IZYLMetaData> ZylCurrentMetaData();
void ZylSetCurrentMetaData(const zyl::Ref<IZYLMetaData>& metaData);

// The report service; nothing in the program assigns one, so it stays empty and the
// report functions that need it are not offered.
extern zyl::Ref<IZylReportService> ZylReportService;

// Enables the roles a table needs on the session of the services and traces the
// roles then enabled.
void EnableRolesForMetaTable(IZylDBServices* services, TZylMetaData_Table* table);
// Marks every dataset field the table knows as required when its metadata says so.
void ApplyRequiredFlags(platform::DataSet* dataset, TZylMetaData_Table* table);
// Gives every dataset field the table knows its display name as label.
void ApplyDisplayLabels(platform::DataSet* dataset, TZylMetaData_Table* table);
