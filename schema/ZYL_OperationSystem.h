#pragma once
// Operations: actions on the objects of a table that the metadata describes and the
// viewer packages carry out. The metadata loads the operations; packages attach a
// handler to each by schema, table name and operation name; windows ask which
// operations apply to the objects at hand, offer them in a menu and run the chosen one.
// The classes are in ZYL_Operations.h, the confirmation dialogs in ZYL_OperationConfirm.h.

#include "foundation/ZylInterface.h"

#include <QString>

#include <functional>

class IZYLDatabaseConnection;
class IZYLMetaData;
class IZylTableObjectIterator;
class QMenu;
class QObject;
class TZylMetaData_Table;

namespace platform {
class DataSet;
}

class IZylOperation;
class IZylOperations;

// How an operation meets the objects: from rows to rows, from rows to a table, or on
// rows without looking at particular objects. Other values are refused by assertion.
enum TZylOperationMode : int {
    ZylModeRowToRow = 0,
    ZylModeRowToTable = 1,
    ZylModeOperationOnRow = 2,
};

// The click handler of a menu item; the sender is the item (a QAction, its data the
// operation id).
using TZylNotifyEvent = std::function<void(QObject* sender)>;

class IZylOperationArguments : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{F0809562-A355-11D4-87FA-00500440EA8A}")
    virtual zyl::Ref<IZylTableObjectIterator> GetObjects() = 0;
    // None when the operation has no source objects.
    virtual zyl::Ref<IZylTableObjectIterator> GetSource() = 0;
    virtual TZylOperationMode GetMode() = 0;
    virtual zyl::Ref<IZylOperation> GetOperation() = 0;
    virtual void SetOperation(const zyl::Ref<IZylOperation>& operation) = 0;
};

// Implemented by the handler classes of the viewer packages (through TZylOperationBase).
class IZylOperationHandler : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{F0809561-A355-11D4-87FA-00500440EA8A}")
    virtual void Execute(const zyl::Ref<IZylOperationArguments>& arguments) = 0;
    virtual bool CanExecute(const zyl::Ref<IZylOperationArguments>& arguments) = 0;
    // The package unload check asks whether anyone still holds the handler.
    virtual int GetRefCount() = 0;
};

class IZylOperation : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{F0809563-A355-11D4-87FA-00500440EA8A}")
    // None until a package registers one.
    virtual zyl::Ref<IZylOperationHandler> GetHandler() = 0;
    virtual void SetHandler(const zyl::Ref<IZylOperationHandler>& handler) = 0;
    virtual QString GetTitle() = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual QString GetSchema() = 0;
    virtual QString GetTableName() = 0;
    virtual QString GetName() = 0;
    virtual TZylMetaData_Table* GetTable() = 0;
    virtual bool GetRowToRow() = 0;
    virtual bool GetRowToTable() = 0;
    virtual bool GetOperationOnRow() = 0;
    virtual bool GetAllRowsInResultSet() = 0;
    virtual bool IsAvailable() = 0;
    // Process-wide: a rebuilt metadata gives its operations new ids.
    virtual int GetOperationID() = 0;
    // The only table whose objects the operation takes; none for any.
    virtual TZylMetaData_Table* GetSourceTable() = 0;
    virtual bool IsDrastic() = 0;
    // Confirms with the user, then runs; whether it was confirmed. False, with nothing
    // shown, without a handler.
    virtual bool ConfirmAndRun(const zyl::Ref<IZylTableObjectIterator>& objects,
                               const zyl::Ref<IZylTableObjectIterator>& source, TZylOperationMode mode) = 0;
    // Raises "No Operation Handler" without a handler; the handler's errors pass through.
    virtual void Run(const zyl::Ref<IZylTableObjectIterator>& objects,
                     const zyl::Ref<IZylTableObjectIterator>& source, TZylOperationMode mode) = 0;
    virtual bool ConfirmDrastic() = 0;
    virtual bool AppliesToMode(TZylOperationMode mode) = 0;
    // Reads the current row of the operation table; raises for a flag that is no
    // Boolean text and for a table outside the metadata.
    virtual void LoadFromDataset(platform::DataSet* dataset, IZYLMetaData* metaData) = 0;
};

// An ordered list of operations, held by counted references.
class IZylOperations : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{EE1100D1-A416-11D4-87FB-00500440EA8A}")
    virtual int Add(const zyl::Ref<IZylOperation>& operation) = 0;
    virtual zyl::Ref<IZylOperation> GetItem(int index) = 0;
    virtual int GetCount() = 0;
    // Lookups answer the first match in list order, or none; names match without case.
    virtual zyl::Ref<IZylOperation> Find(const QString& schema, const QString& tableName,
                                         const QString& operationName) = 0;
    virtual zyl::Ref<IZylOperation> FindForTable(TZylMetaData_Table* table, const QString& operationName) = 0;
    virtual zyl::Ref<IZylOperation> FindByID(int operationId) = 0;
    virtual bool AnyApplicable(const zyl::Ref<IZylTableObjectIterator>& objects, TZylOperationMode mode,
                               TZylMetaData_Table* table) = 0;
    // A new list of the operations of the table that have a handler and apply.
    virtual zyl::Ref<IZylOperations> GetApplicable(const zyl::Ref<IZylTableObjectIterator>& objects,
                                                   const zyl::Ref<IZylTableObjectIterator>& source,
                                                   TZylMetaData_Table* table, TZylOperationMode mode) = 0;
    // One item per operation (two for an all-rows operation when splitAllRows is set),
    // owned by the menu.
    virtual void FillMenu(QMenu* popupMenu, bool clearFirst, const TZylNotifyEvent& onClick,
                          bool splitAllRows) = 0;
};

class IZylOperationSystem : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{EE1100D2-A416-11D4-87FB-00500440EA8A}")
    // False, with a trace warning, when no operation has those names.
    virtual bool RegisterHandler(const QString& schema, const QString& tableName, const QString& operationName,
                                 const zyl::Ref<IZylOperationHandler>& handler) = 0;
    virtual zyl::Ref<IZylOperations> GetOperations() = 0;
    // Appends the operations of the application's tables; raises at the first bad row.
    virtual void LoadFromDB(const zyl::Ref<IZYLDatabaseConnection>& connection, IZYLMetaData* metaData,
                            int applicationId) = 0;
};

// The base of every handler class: it may always execute unless it says otherwise.
// A handler class implements Execute.
class TZylOperationBase : public zyl::InterfacedObject, public IZylOperationHandler {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    bool CanExecute(const zyl::Ref<IZylOperationArguments>& arguments) override;
    int GetRefCount() override { return refCount(); }
};

// A new, empty operation system.
zyl::Ref<IZylOperationSystem> CreateOperationSystem();
