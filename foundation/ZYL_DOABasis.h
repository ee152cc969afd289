#pragma once
// Database services over one session of the access layer, and the routines that copy
// a logon between sessions and the command line.

#include "foundation/ZYL_Basis.h"
#include "foundation/L1CharSet.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {
class Query;
class Session;
}

class IZylOracleDOADBServices : public virtual IZylOracleDBServices {
public:
    ZYL_INTERFACE_ID("{1D55C872-2BC9-11D6-88E8-00500440EA8A}")

    // The session itself; the caller does not own it.
    virtual platform::Session* GetSession() = 0;
    // The executed query positioned on its first row; the caller owns it.
    virtual std::unique_ptr<platform::Query> OpenQuery(const QString& sql, bool showHourglass) = 0;
};

// The members of IZylOracleDOADBServices and the interfaces it derives, declared once for
// every class that answers them.
#define ZYL_DOA_DB_SERVICES_OVERRIDES \
    void CancelEdits(QObject* owner) override; \
    void PostEdits(QObject* owner) override; \
    void ExecSQL(const QString& sql, bool showHourglass) override; \
    int ExecSQLRowsProcessed(const QString& sql) override; \
    QWidget* RunInBackground(const zyl::Ref<IZylDBBackgroundThread>& work) override; \
    QWidget* RunSQLInBackground(const QByteArray& sql, const QByteArray& caption, const QByteArray& description) override; \
    bool HasPendingChanges(QObject* owner, bool checkTransaction) override; \
    void AssignConnectionToAll(QObject* component) override; \
    void AssignConnectionTo(QObject* component) override; \
    int SelectInteger(const QString& sql, int defaultValue) override; \
    QString SelectString(const QString& sql, const QString& defaultValue) override; \
    QVariant SelectVariant(const QString& sql, const QVariant& defaultValue) override; \
    QVariant SelectRow(const QString& sql) override; \
    std::unique_ptr<platform::DataSet> OpenDataSet(const QString& sql) override; \
    int SelectIntoStrings(const QString& sql, TStringList* list, bool withObjects, int defaultObject) override; \
    void Commit() override; \
    void Rollback() override; \
    void Savepoint(const QString& name) override; \
    void RollbackToSavepoint(const QString& name) override; \
    bool HasRole(const QString& role) override; \
    QString GetEnabledRoles() override; \
    zyl::Ref<IZylDBServices> CloneConnection() override; \
    QString GetLogonUsername() override; \
    QString GetLogonPassword() override; \
    QString GetLogonDatabase() override; \
    void ShowLogonDialog() override; \
    bool CheckConnection() override; \
    void SetConnected(bool connected) override; \
    void SetCurrentSchema(const QString& schema) override; \
    QString GetCurrentSchema() override; \
    int GetSessionID() override; \
    int GetNextSequenceValue(const QString& sequenceName) override; \
    platform::Session* GetSession() override; \
    std::unique_ptr<platform::Query> OpenQuery(const QString& sql, bool showHourglass) override;

class TZYLDOADBServices : public zyl::InterfacedObject, public IZylOracleDOADBServices {
public:
    // The session must be given; with ownsSession the services free it.
    TZYLDOADBServices(platform::Session* session, bool ownsSession);
    // Services over newSession, which gets the logon, roles and schema of sourceSession.
    static zyl::Ref<TZYLDOADBServices> CreateClone(platform::Session* sourceSession, bool ownsSession,
                                                   platform::Session* newSession);

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    // The class name that internal errors name as place.
    virtual QString ClassName() const { return QStringLiteral("TZYLDOADBServices"); }

    ZYL_DOA_DB_SERVICES_OVERRIDES

    bool OwnsSession() const { return ownsSession_; }

protected:
    ~TZYLDOADBServices() override;

private:
    platform::Session* session() const;
    // Runs sql, with one bound text variable when named; the caller owns the query.
    std::unique_ptr<platform::Query> executeQuery(const QString& sql, bool showHourglass, const QString& variable,
                                                  const QVariant& value);
    bool takesSession(QObject* component);

    platform::Session* session_;
    bool ownsSession_;
};

// Keeps a query alive as long as a reference to the holder exists.
class IZylOracleQueryHolder : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{518A3952-7454-11D5-887A-00500440EA8A}")
    virtual platform::Query* GetQuery() = 0;
};

class TZylOracleQueryHolder : public zyl::InterfacedObject, public IZylOracleQueryHolder {
public:
    explicit TZylOracleQueryHolder(std::unique_ptr<platform::Query> query);
    bool queryInterface(const zyl::Guid& iid, void** out) override;
    platform::Query* GetQuery() override;

protected:
    ~TZylOracleQueryHolder() override;

private:
    std::unique_ptr<platform::Query> query_;
};

// Gives target the logon, handlers and connected state of source and, when it is
// connected, source's enabled roles and current schema. A failed connection asks the
// user to retry or give up (giving up raises the silent abort).
void CloneOracleSession(platform::Session* source, platform::Session* target);
// Gives the connected target source's enabled roles and current schema.
void CopySessionRolesAndSchema(platform::Session* source, platform::Session* target);

// A window that commits on its own session waits at most 5 s for a row another session
// holds and then reports the lock error, instead of freezing; rollbacks keep the setting.
void LimitLockWaits(IZylDBServices* services);

// The logon given by the command-line switch whose value is user/password@database;
// nothing when the value is missing or not of that form.
struct TZylLogon {
    QString username;
    QString password;
    QString database;
};
std::optional<TZylLogon> LogonFromCommandLine(const QStringList& parameters, const QString& switchName,
                                              const TCharSet& switchChars, bool ignoreCase);
// Fills the session's logon from that switch among the program's parameters; false
// (session unchanged) when there is none.
bool SetLogonFromCommandLine(platform::Session* session, const QString& switchName,
                             const TCharSet& switchChars, bool ignoreCase);

// user/password@database of the session's logon.
QString SessionConnectString(platform::Session* session);

// The bind-variable type code of an Oracle type name.
int ZylFieldTypeNameToDOAOracleType(const QString& typeName);

// Runs one statement on a session with a text value bound to the variable.
void ZylExecBound(platform::Session* session, const QString& sql, const QString& variable, const QString& value);

// Makes schema the session's current schema, followed by the shared schemas. The
// schema must exist; it is quoted as an identifier.
void SetSessionCurrentSchema(platform::Session* session, const QString& schema);
