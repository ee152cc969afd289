#pragma once
// The core database interfaces: what the program may ask of a database connection,
// independent of the access components behind it. Callers hold services by interface,
// never by class.

#include "foundation/ZylInterface.h"

// The small core interfaces and the objects behind the simplest of them.
#include "foundation/ZylControlDisabler.h"
#include "foundation/ZylDragControlObject.h"
#include "foundation/ZylObjectViewer.h"
#include "foundation/ZylObjectViewerAction.h"
#include "foundation/ZylObjectViewerArgument.h"
#include "foundation/ZylProperties.h"
#include "foundation/ZylWait.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class QObject;
class QWidget;
class TStringList;

namespace platform {
class DataSet;
}

class IZylDBServices;

// What a background worker receives: its own services and the pipe it reports through.
class IZylDBBackgroundThreadArgument : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{9ED6D25A-7A3E-4204-9909-0BA804F2F920}")
    virtual zyl::Ref<IZylDBServices> GetDBServices() = 0;
    virtual QString GetPipeName() = 0;
};

// Work that runs on a worker thread, written by the caller of RunInBackground.
class IZylDBBackgroundThread : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{F86A3140-9F11-4153-9D0C-6B0C8CDFF676}")
    virtual QString GetCaption() = 0;
    virtual QString GetDescription() = 0;
    virtual void Execute(IZylDBBackgroundThreadArgument* argument) = 0;
};

class IZylDBServices : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{47CB9A52-4B7D-11D5-8861-00500440EA8A}")

    // Cancels the pending edits of the datasets of this session in the owner's tree.
    virtual void CancelEdits(QObject* owner) = 0;
    // Posts the pending edits and applies the cached updates in the owner's tree;
    // commits nothing.
    virtual void PostEdits(QObject* owner) = 0;
    virtual void ExecSQL(const QString& sql, bool showHourglass) = 0;
    virtual int ExecSQLRowsProcessed(const QString& sql) = 0;
    // Start work on a cloned session; they return the progress window.
    virtual QWidget* RunInBackground(const zyl::Ref<IZylDBBackgroundThread>& work) = 0;
    virtual QWidget* RunSQLInBackground(const QByteArray& sql, const QByteArray& caption,
                                        const QByteArray& description) = 0;
    // Whether a dataset of this session in the owner's tree has unsaved changes, or
    // (when asked) the session has uncommitted ones.
    virtual bool HasPendingChanges(QObject* owner, bool checkTransaction) = 0;
    // Gives this session to the component and everything it owns that takes one.
    virtual void AssignConnectionToAll(QObject* component) = 0;
    // Gives this session to one component; one that takes no session is an error.
    virtual void AssignConnectionTo(QObject* component) = 0;
    // The first column of the first row, or the default for no row or NULL.
    virtual int SelectInteger(const QString& sql, int defaultValue) = 0;
    virtual QString SelectString(const QString& sql, const QString& defaultValue) = 0;
    virtual QVariant SelectVariant(const QString& sql, const QVariant& defaultValue) = 0;
    // The one row as a list of values; Null for no row; more than one row raises.
    virtual QVariant SelectRow(const QString& sql) = 0;
    // An opened dataset on this session, owned by the caller.
    virtual std::unique_ptr<platform::DataSet> OpenDataSet(const QString& sql) = 0;
    // Appends column 0 of every row (with column 1 as the line's integer object when
    // asked); returns the number of rows.
    virtual int SelectIntoStrings(const QString& sql, TStringList* list, bool withObjects,
                                  int defaultObject) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual void Savepoint(const QString& name) = 0;
    virtual void RollbackToSavepoint(const QString& name) = 0;
    virtual bool HasRole(const QString& role) = 0;
    // The enabled roles joined with ", ".
    virtual QString GetEnabledRoles() = 0;
    // New services over a new session with this one's logon, roles and schema.
    virtual zyl::Ref<IZylDBServices> CloneConnection() = 0;
    virtual QString GetLogonUsername() = 0;
    virtual QString GetLogonPassword() = 0;
    virtual QString GetLogonDatabase() = 0;
    virtual void ShowLogonDialog() = 0;
    // Whether the server still answers; never reconnects, never raises.
    virtual bool CheckConnection() = 0;
    virtual void SetConnected(bool connected) = 0;
};

// Interfaces that extend the services derive from them virtually, so an object
// offering several of them has one set of services operations.
class IZylOracleDBServices : public virtual IZylDBServices {
public:
    ZYL_INTERFACE_ID("{47CB9A54-4B7D-11D5-8861-00500440EA8A}")

    // The schema unqualified names resolve in first; an unknown schema raises.
    virtual void SetCurrentSchema(const QString& schema) = 0;
    // The current schema, upper-case.
    virtual QString GetCurrentSchema() = 0;
    virtual int GetSessionID() = 0;
    virtual int GetNextSequenceValue(const QString& sequenceName) = 0;
};

// A file name with its parts.
class IZYLFilename : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{51E38189-B23A-4039-9615-E08800D25CBB}")

    // Without directory.
    virtual QString GetFileName() = 0;
    virtual QString GetFullName() = 0;
    // Without directory and extension.
    virtual QString GetNameWithoutExt() = 0;
    virtual void SetFullName(const QString& fullName) = 0;
};

class TZYLFilename : public zyl::InterfacedObject, public IZYLFilename {
public:
    explicit TZYLFilename(const QString& fullName) : fullName_(fullName) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    QString GetFileName() override;
    QString GetFullName() override { return fullName_; }
    QString GetNameWithoutExt() override;
    void SetFullName(const QString& fullName) override { fullName_ = fullName; }

private:
    QString fullName_;
};
