/*
 * Carries out the database services on one session. The select functions and the plain statements
 * go through executeQuery, which returns a query already executed and standing on its first row,
 * or at eof when there is none. Callers therefore test eof before they read a field. Functions
 * that change the logon or the connection refresh the session monitor afterwards.
 */
#include "foundation/ZYL_DOABasis.h"

#include "foundation/ZYL_DOAHourglass.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZYL_SessionMonitor.h"
#include "foundation/ZylDOABackgroundThread.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/L1StringList.h"
#include "platform/DataSet.h"
#include "platform/LogonDialog.h"
#include "platform/Query.h"
#include "platform/Session.h"

using platform::Query;
using platform::Session;

// The session must not be null. ownsSession decides whether the destructor deletes it; a borrowed
// session must outlive these services.
TZYLDOADBServices::TZYLDOADBServices(Session* session, bool ownsSession)
    : session_(session), ownsSession_(ownsSession) {
    ZYL_ASSERT(session);
    MonitorSession(session);
}

TZYLDOADBServices::~TZYLDOADBServices() {
    if (ownsSession_)
        delete session_;
}

// The services take the new session before the copying starts, so an owned session is released
// with them if CloneOracleSession throws. The constructor registered the session while it was
// still bare, hence the refresh after the copy.
zyl::Ref<TZYLDOADBServices> TZYLDOADBServices::CreateClone(Session* sourceSession, bool ownsSession,
                                                           Session* newSession) {
    ZYL_ASSERT(sourceSession);
    ZYL_ASSERT(newSession);
    zyl::Ref<TZYLDOADBServices> services(new TZYLDOADBServices(newSession, ownsSession));
    CloneOracleSession(sourceSession, newSession);
    RefreshMonitoredSession(newSession);
    return services;
}

bool TZYLDOADBServices::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylOracleDOADBServices, IZylOracleDBServices, IZylDBServices>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}

// The checked access for the methods here; GetSession hands out the pointer without the check.
Session* TZYLDOADBServices::session() const {
    ZYL_ASSERT_MSG(session_, QStringLiteral("The database services have no session"));
    return session_;
}

std::unique_ptr<Query> TZYLDOADBServices::OpenQuery(const QString& sql, bool showHourglass) {
    return executeQuery(sql, showHourglass, QString(), QVariant());
}

// An empty variable name means that the statement has no bind variable; otherwise the value is
// bound as a string. The hourglass object lives until the return, so it covers the execution but
// not the caller's reading of the rows.
std::unique_ptr<Query> TZYLDOADBServices::executeQuery(const QString& sql, bool showHourglass,
                                                       const QString& variable, const QVariant& value) {
    Session* s = session();
    ZYL_ASSERT_MSG(s->isConnected(), QStringLiteral("The session is not connected"));
    const ZylDOAHourglass hourglass(showHourglass);
    auto query = std::make_unique<Query>();
    query->setSession(s);
    query->setSql(sql);
    if (!variable.isEmpty()) {
        query->declareVariable(variable, platform::otString);
        query->setVariable(variable, value);
    }
    query->execute();
    return query;
}

void TZYLDOADBServices::ExecSQL(const QString& sql, bool showHourglass) {
    OpenQuery(sql, showHourglass);
}

int TZYLDOADBServices::ExecSQLRowsProcessed(const QString& sql) {
    return OpenQuery(sql, true)->rowsProcessed();
}

QWidget* TZYLDOADBServices::RunInBackground(const zyl::Ref<IZylDBBackgroundThread>& work) {
    return new TZylDOADBBackgroundThreadWindow(work, this);
}

// The byte arrays are read as UTF-8.
QWidget* TZYLDOADBServices::RunSQLInBackground(const QByteArray& sql, const QByteArray& caption,
                                               const QByteArray& description) {
    return RunInBackground(zyl::Ref<IZylDBBackgroundThread>(new TZylDBSimpleBackgroundThread(
        QString::fromUtf8(sql), QString::fromUtf8(caption), QString::fromUtf8(description))));
}

// Asks with a null default, so no row and NULL both come back as null and give defaultValue, and
// only a real value is converted.
int TZYLDOADBServices::SelectInteger(const QString& sql, int defaultValue) {
    const QVariant value = SelectVariant(sql, QVariant());
    return value.isNull() ? defaultValue : ZylVariantToInteger(value);
}

QString TZYLDOADBServices::SelectString(const QString& sql, const QString& defaultValue) {
    const auto query = OpenQuery(sql, true);
    // eof comes first: without a row there is no field to test for NULL.
    if (query->eof() || query->fieldIsNull(0))
        return defaultValue;
    return query->fieldAsString(0);
}

QVariant TZYLDOADBServices::SelectVariant(const QString& sql, const QVariant& defaultValue) {
    const auto query = OpenQuery(sql, true);
    if (query->eof() || query->fieldIsNull(0))
        return defaultValue;
    return query->field(0);
}

// A row always comes back as a list, even with one column or only NULLs, so a null result can only
// mean that there was no row.
QVariant TZYLDOADBServices::SelectRow(const QString& sql) {
    const auto query = OpenQuery(sql, true);
    if (query->eof())
        return QVariant();
    QVariantList row;
    for (int i = 0; i < query->fieldCount(); ++i)
        row << query->field(i);
    // The values are copied before this step, which leaves the first row to see whether a second
    // one follows.
    query->next();
    if (!query->eof())
        throw Exception(QStringLiteral("Spørring returnerer mer enn en rad"));
    return row;
}

std::unique_ptr<platform::DataSet> TZYLDOADBServices::OpenDataSet(const QString& sql) {
    auto dataSet = std::make_unique<platform::DataSet>();
    dataSet->setQueryAllRecords(false);
    dataSet->setSession(session());
    dataSet->setSql(sql);
    const ZylDOAHourglass hourglass(true);
    dataSet->open();
    return dataSet;
}

// The list is added to, not cleared. Column 1 is read only with withObjects, so otherwise one
// column is enough. Rows ("A", 7) and ("B", NULL) with defaultObject -1 add A with 7 and B with
// -1, and the result is 2.
int TZYLDOADBServices::SelectIntoStrings(const QString& sql, TStringList* list, bool withObjects,
                                         int defaultObject) {
    ZYL_ASSERT(list);
    const auto query = OpenQuery(sql, true);
    int rows = 0;
    for (; !query->eof(); query->next(), ++rows) {
        if (withObjects)
            list->addObject(query->fieldAsString(0),
                            qint64(query->fieldIsNull(1) ? defaultObject : ZylVariantToInteger(query->field(1))));
        else
            list->add(query->fieldAsString(0));
    }
    return rows;
}

// Works on the whole session, so it also commits what others sharing the session have done.
void TZYLDOADBServices::Commit() { session()->commit(); }

void TZYLDOADBServices::Rollback() { session()->rollback(); }

void TZYLDOADBServices::Savepoint(const QString& name) { session()->savepoint(name); }

void TZYLDOADBServices::RollbackToSavepoint(const QString& name) { session()->rollbackToSavepoint(name); }

// The server upper-cases the bound name, so "dba" finds a role listed as "DBA".
bool TZYLDOADBServices::HasRole(const QString& role) {
    return !executeQuery(QStringLiteral("select role from session_roles where role = upper(:role)"), true,
                         QStringLiteral("role"), role)
                ->eof();
}

QString TZYLDOADBServices::GetEnabledRoles() {
    const auto query = OpenQuery(QStringLiteral("select role from session_roles"), true);
    QStringList roles;
    for (; !query->eof(); query->next())
        roles << query->fieldAsString(0);
    return roles.join(QStringLiteral(", "));
}

// The clone owns the session made here and deletes it with itself.
zyl::Ref<IZylDBServices> TZYLDOADBServices::CloneConnection() {
    return CreateClone(session(), true, new Session);
}

QString TZYLDOADBServices::GetLogonUsername() { return session()->logonUsername(); }

QString TZYLDOADBServices::GetLogonPassword() { return session()->logonPassword(); }

QString TZYLDOADBServices::GetLogonDatabase() { return session()->logonDatabase(); }

void TZYLDOADBServices::ShowLogonDialog() {
    platform::Session* own = session();
    // A new logon ends the transaction: the user's pending work must be settled first.
    if (own->isConnected() && own->inTransaction())
        throw platform::Exception(QStringLiteral("Lagre eller angre endringane før du loggar på på nytt."));
    // The window always shows and logs on a session of its own, so Cancel (or a logon
    // that fails) leaves this one as it was.
    platform::Session trial;
    // The trial session starts with the present logon, so the dialog can offer it.
    trial.setLogonUsername(own->logonUsername());
    trial.setLogonPassword(own->logonPassword());
    trial.setLogonDatabase(own->logonDatabase());
    platform::LogonDialog dialog;
    dialog.setSession(&trial);
    dialog.setOptions(dialog.options() & ~platform::LogonDialog::AutoLogon);
    if (!dialog.execute() || !trial.isConnected())
        return;
    // Logging off loses the roles and the schema, so the trial session holds them meanwhile. They
    // are copied while this session is still connected and come back after the new logon.
    if (own->isConnected())
        CopySessionRolesAndSchema(own, &trial);
    // The session keeps its identity; it is logged on anew with the new logon and gets
    // back the roles and schema it had.
    own->logOff();
    own->setLogonUsername(trial.logonUsername());
    own->setLogonPassword(trial.logonPassword());
    own->setLogonDatabase(trial.logonDatabase());
    own->logOn();
    CopySessionRolesAndSchema(&trial, own);
    RefreshMonitoredSession(own);
}

// A missing session answers false here instead of failing the assertion in session(), and an
// exception counts as no connection.
bool TZYLDOADBServices::CheckConnection() {
    if (!session_)
        return false;
    try {
        return session_->checkConnection();
    } catch (...) {
        return false;
    }
}

void TZYLDOADBServices::SetConnected(bool connected) {
    session()->setConnected(connected);
    RefreshMonitoredSession(session_);
}

void TZYLDOADBServices::SetCurrentSchema(const QString& schema) {
    const ZylDOAHourglass hourglass(true);
    SetSessionCurrentSchema(session(), schema);
}

// current_schema() is NULL when no schema of the search path exists; the result is then an empty
// string.
QString TZYLDOADBServices::GetCurrentSchema() {
    return SelectString(QStringLiteral("select upper(current_schema())"), QString());
}

// A backend's process id is positive, so -1 can stand for a missing value.
int TZYLDOADBServices::GetSessionID() {
    const int id = SelectInteger(QStringLiteral("select pg_backend_pid()"), -1);
    if (id == -1)
        ZylInternalError(QStringLiteral("Klarte ikke finne session ID"), ClassName() + QStringLiteral(".GetSessionID"));
    return id;
}

// nextval advances the sequence for good: a later rollback does not give the number back.
int TZYLDOADBServices::GetNextSequenceValue(const QString& sequenceName) {
    // The name is bound: it reaches the server as a value, never as SQL text.
    const auto query = executeQuery(QStringLiteral("select nextval(:name)"), true, QStringLiteral("name"), sequenceName);
    // No row, NULL and a real -1 all lead to the error below.
    const int value = query->eof() || query->fieldIsNull(0) ? -1 : ZylVariantToInteger(query->field(0));
    if (value == -1)
        ZylInternalError(QStringLiteral("Klarte ikke finne verdi for sekvens: ") + sequenceName,
                         ClassName() + QStringLiteral(".GetNextSequenceValue"));
    return value;
}

// Unlike session(), this may return null.
Session* TZYLDOADBServices::GetSession() { return session_; }

TZylOracleQueryHolder::TZylOracleQueryHolder(std::unique_ptr<Query> query) : query_(std::move(query)) {}

TZylOracleQueryHolder::~TZylOracleQueryHolder() = default;

bool TZylOracleQueryHolder::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylOracleQueryHolder>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
}

// The holder keeps ownership, so the pointer is valid only as long as the holder lives.
Query* TZylOracleQueryHolder::GetQuery() { return query_.get(); }
