/*
 * Declares how the operation objects hold each other: the system owns one list, the list holds
 * counted references to operations, and each operation holds one to its handler. Tables are plain
 * pointers into the metadata, which must therefore outlive their use here. An arguments object
 * brings mode, objects and operation together for one run or one round of CanExecute questions.
 */
#pragma once
// The classes behind the operation interfaces of ZYL_OperationSystem.h.

#include "schema/ZYL_OperationSystem.h"
#include "schema/ZYL_TableObjects.h"

#include <QList>

// Mode, source and objects are fixed at construction; only the operation can be changed, which
// lets forEachApplicable reuse one object for many operations.
class TZylOperationArguments final : public zyl::InterfacedObject, public IZylOperationArguments {
public:
    // Source comes before objects here, while Run, ConfirmAndRun and GetApplicable take objects
    // first. Both have the same type, so a swap compiles without complaint.
    TZylOperationArguments(TZylOperationMode mode, const zyl::Ref<IZylTableObjectIterator>& source,
                           const zyl::Ref<IZylTableObjectIterator>& objects);

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    zyl::Ref<IZylTableObjectIterator> GetObjects() override { return objects_; }
    zyl::Ref<IZylTableObjectIterator> GetSource() override { return source_; }
    TZylOperationMode GetMode() override { return mode_; }
    zyl::Ref<IZylOperation> GetOperation() override { return operation_; }
    void SetOperation(const zyl::Ref<IZylOperation>& operation) override { operation_ = operation; }

private:
    TZylOperationMode mode_;
    zyl::Ref<IZylTableObjectIterator> source_;
    zyl::Ref<IZylTableObjectIterator> objects_;
    // None until SetOperation is called; Run does so before Execute.
    zyl::Ref<IZylOperation> operation_;
};

// One row of the operation table. The tables are the metadata's, not owned.
class TZylOperation final : public zyl::InterfacedObject, public IZylOperation {
public:
    // Takes the next id at once, before any row is loaded.
    TZylOperation();

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    zyl::Ref<IZylOperationHandler> GetHandler() override { return handler_; }
    // Passing none detaches the handler: ConfirmAndRun then answers false, Run throws, and
    // GetApplicable leaves the operation out.
    void SetHandler(const zyl::Ref<IZylOperationHandler>& handler) override { handler_ = handler; }
    QString GetTitle() override { return title_; }
    void SetTitle(const QString& title) override { title_ = title; }
    QString GetSchema() override { return schema_; }
    QString GetTableName() override { return tableName_; }
    QString GetName() override { return name_; }
    // Null until LoadFromDataset has succeeded in finding the table.
    TZylMetaData_Table* GetTable() override { return table_; }
    bool GetRowToRow() override { return rowToRow_; }
    bool GetRowToTable() override { return rowToTable_; }
    bool GetOperationOnRow() override { return operationOnRow_; }
    bool GetAllRowsInResultSet() override { return allRowsInResultSet_; }
    // True even without a handler; whether the operation can run is seen from GetHandler.
    bool IsAvailable() override { return true; }
    int GetOperationID() override { return operationId_; }
    TZylMetaData_Table* GetSourceTable() override { return sourceTable_; }
    bool IsDrastic() override { return drastic_; }
    bool ConfirmAndRun(const zyl::Ref<IZylTableObjectIterator>& objects,
                       const zyl::Ref<IZylTableObjectIterator>& source, TZylOperationMode mode) override;
    void Run(const zyl::Ref<IZylTableObjectIterator>& objects, const zyl::Ref<IZylTableObjectIterator>& source,
             TZylOperationMode mode) override;
    bool ConfirmDrastic() override;
    bool AppliesToMode(TZylOperationMode mode) override;
    void LoadFromDataset(platform::DataSet* dataset, IZYLMetaData* metaData) override;

private:
    // Const, so loading a row again into the same object keeps its id; only a new object gets a
    // new one.
    const int operationId_;
    TZylMetaData_Table* table_ = nullptr;
    TZylMetaData_Table* sourceTable_ = nullptr;
    QString schema_;
    QString tableName_;
    QString name_;
    QString title_;
    // The three mode flags are independent: an operation may apply in several modes, and one that
    // has not been loaded applies in none.
    bool rowToRow_ = false;
    bool rowToTable_ = false;
    bool operationOnRow_ = false;
    // Read by FillMenu, which may then make two items of the operation; Run does not look at it.
    bool allRowsInResultSet_ = false;
    // Selects the dialog in ConfirmAndRun and has no effect on Run.
    bool drastic_ = false;
    // A counted reference, so the handler stays alive, and its count above zero, until it is
    // replaced or detached or the operation goes.
    zyl::Ref<IZylOperationHandler> handler_;
};

// Serves both as the system's full list and as the separate answer of GetApplicable; adding to
// such an answer leaves the full list alone.
class TZylOperations final : public zyl::InterfacedObject, public IZylOperations {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    int Add(const zyl::Ref<IZylOperation>& operation) override;
    zyl::Ref<IZylOperation> GetItem(int index) override;
    int GetCount() override { return int(items_.size()); }
    zyl::Ref<IZylOperation> Find(const QString& schema, const QString& tableName,
                                 const QString& operationName) override;
    zyl::Ref<IZylOperation> FindForTable(TZylMetaData_Table* table, const QString& operationName) override;
    zyl::Ref<IZylOperation> FindByID(int operationId) override;
    bool AnyApplicable(const zyl::Ref<IZylTableObjectIterator>& objects, TZylOperationMode mode,
                       TZylMetaData_Table* table) override;
    zyl::Ref<IZylOperations> GetApplicable(const zyl::Ref<IZylTableObjectIterator>& objects,
                                           const zyl::Ref<IZylTableObjectIterator>& source,
                                           TZylMetaData_Table* table, TZylOperationMode mode) override;
    void FillMenu(QMenu* popupMenu, bool clearFirst, const TZylNotifyEvent& onClick, bool splitAllRows) override;

private:
    // Calls take(operation) for each operation of the table that applies, in list
    // order, until it answers false.
    template <class Take>
    void forEachApplicable(const zyl::Ref<IZylTableObjectIterator>& objects,
                           const zyl::Ref<IZylTableObjectIterator>& source, TZylMetaData_Table* table,
                           TZylOperationMode mode, Take take);

    // In the order of Add, which lookups and menus follow. Add refuses null, so the loops use the
    // entries without testing them.
    QList<zyl::Ref<IZylOperation>> items_;
};

class TZylOperationSystem final : public zyl::InterfacedObject, public IZylOperationSystem {
public:
    TZylOperationSystem();

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    bool RegisterHandler(const QString& schema, const QString& tableName, const QString& operationName,
                         const zyl::Ref<IZylOperationHandler>& handler) override;
    // Hands out the live list, not a copy: an operation the caller adds can also be found by
    // RegisterHandler.
    zyl::Ref<IZylOperations> GetOperations() override { return operations_; }
    void LoadFromDB(const zyl::Ref<IZYLDatabaseConnection>& connection, IZYLMetaData* metaData,
                    int applicationId) override;

private:
    // Created in the constructor and not replaced afterwards, so a list fetched before LoadFromDB
    // also shows the operations loaded later.
    zyl::Ref<IZylOperations> operations_;
};
