/*
 * Hands database calls on to the services object it was made with, so that its user works through
 * that object's connection and transaction. The constructor asks the shared object once for the
 * Oracle and the DOA interface, and queryInterface offers each of them only if it was found. Calls
 * of the common interface go straight to shared_; the others pass through oracle() or doa(), which
 * check the reference first. Arguments are passed on unchanged except in HasPendingChanges.
 */
#include "foundation/ZylSharedSessionDBServices.h"

#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/Query.h"

// Both further interfaces are optional: a shared object that lacks one leaves that reference
// empty, and only shared_ itself is required.
TZylSharedSessionDBServices::TZylSharedSessionDBServices(const zyl::Ref<IZylDBServices>& shared)
    : shared_(shared), oracle_(zyl::queryInterface<IZylOracleDBServices>(shared)),
      doa_(zyl::queryInterface<IZylOracleDOADBServices>(shared)) {
    ZYL_ASSERT(shared_);
}

bool TZylSharedSessionDBServices::queryInterface(const zyl::Guid& iid, void** out) {
    // This class implements both interfaces whatever the shared object can do. Without this test a
    // caller would be given an interface whose calls could only end in an internal error, instead
    // of learning from the query that it is not there.
    if ((iid == IZylOracleDBServices::IID && !oracle_) || (iid == IZylOracleDOADBServices::IID && !doa_))
        return false;
    return zyl::answerInterfaces<IZylDBServices, IZylOracleDBServices, IZylOracleDOADBServices>(this, iid, out)
           || zyl::InterfacedObject::queryInterface(iid, out);
}

// Covers calls that did not come through queryInterface, such as those made on the class itself.
// The pointer is borrowed from oracle_, so callers must not keep it beyond the life of this
// object.
IZylOracleDBServices* TZylSharedSessionDBServices::oracle() const {
    if (!oracle_)
        ZylInternalError(QStringLiteral("The shared services have no schema"),
                         QStringLiteral("TZylSharedSessionDBServices"));
    return oracle_.get();
}

// Tested apart from oracle_, since a shared object may offer one of the two interfaces and not the
// other.
IZylOracleDOADBServices* TZylSharedSessionDBServices::doa() const {
    if (!doa_)
        ZylInternalError(QStringLiteral("The shared services have no session"),
                         QStringLiteral("TZylSharedSessionDBServices"));
    return doa_.get();
}

void TZylSharedSessionDBServices::CancelEdits(QObject* owner) { shared_->CancelEdits(owner); }

void TZylSharedSessionDBServices::PostEdits(QObject* owner) { shared_->PostEdits(owner); }

void TZylSharedSessionDBServices::ExecSQL(const QString& sql, bool showHourglass) { shared_->ExecSQL(sql, showHourglass); }

int TZylSharedSessionDBServices::ExecSQLRowsProcessed(const QString& sql) { return shared_->ExecSQLRowsProcessed(sql); }

QWidget* TZylSharedSessionDBServices::RunInBackground(const zyl::Ref<IZylDBBackgroundThread>& work) {
    return shared_->RunInBackground(work);
}

QWidget* TZylSharedSessionDBServices::RunSQLInBackground(const QByteArray& sql, const QByteArray& caption,
                                                         const QByteArray& description) {
    return shared_->RunSQLInBackground(sql, caption, description);
}

// The caller's flag is ignored: passing true gives the same result as passing false.
bool TZylSharedSessionDBServices::HasPendingChanges(QObject* owner, bool) {
    // The transaction belongs to the window that shares its session: asking about it
    // here would let the viewer commit or roll back that window's work.
    return shared_->HasPendingChanges(owner, false);
}

void TZylSharedSessionDBServices::AssignConnectionToAll(QObject* component) { shared_->AssignConnectionToAll(component); }

void TZylSharedSessionDBServices::AssignConnectionTo(QObject* component) { shared_->AssignConnectionTo(component); }

int TZylSharedSessionDBServices::SelectInteger(const QString& sql, int defaultValue) {
    return shared_->SelectInteger(sql, defaultValue);
}

QString TZylSharedSessionDBServices::SelectString(const QString& sql, const QString& defaultValue) {
    return shared_->SelectString(sql, defaultValue);
}

QVariant TZylSharedSessionDBServices::SelectVariant(const QString& sql, const QVariant& defaultValue) {
    return shared_->SelectVariant(sql, defaultValue);
}

QVariant TZylSharedSessionDBServices::SelectRow(const QString& sql) { return shared_->SelectRow(sql); }

// The data set belongs to the caller; nothing here keeps hold of it.
std::unique_ptr<platform::DataSet> TZylSharedSessionDBServices::OpenDataSet(const QString& sql) {
    return shared_->OpenDataSet(sql);
}

int TZylSharedSessionDBServices::SelectIntoStrings(const QString& sql, TStringList* list, bool withObjects,
                                                   int defaultObject) {
    return shared_->SelectIntoStrings(sql, list, withObjects, defaultObject);
}

// Unlike the question in HasPendingChanges, an explicit commit or rollback is not held back: it
// goes to the shared object and so also ends the work of the window that shares its session.
void TZylSharedSessionDBServices::Commit() { shared_->Commit(); }

void TZylSharedSessionDBServices::Rollback() { shared_->Rollback(); }

// Names are passed on as they stand, so both users of the session draw on the same set. In Oracle,
// setting a savepoint name a second time in a transaction moves the savepoint, so a name the other
// user has already set must not be reused here.
void TZylSharedSessionDBServices::Savepoint(const QString& name) { shared_->Savepoint(name); }

void TZylSharedSessionDBServices::RollbackToSavepoint(const QString& name) { shared_->RollbackToSavepoint(name); }

bool TZylSharedSessionDBServices::HasRole(const QString& role) { return shared_->HasRole(role); }

QString TZylSharedSessionDBServices::GetEnabledRoles() { return shared_->GetEnabledRoles(); }

// The result comes straight from the shared object and is not wrapped in this class, so the flag
// rule of HasPendingChanges is not applied to it here.
zyl::Ref<IZylDBServices> TZylSharedSessionDBServices::CloneConnection() { return shared_->CloneConnection(); }

QString TZylSharedSessionDBServices::GetLogonUsername() { return shared_->GetLogonUsername(); }

QString TZylSharedSessionDBServices::GetLogonPassword() { return shared_->GetLogonPassword(); }

QString TZylSharedSessionDBServices::GetLogonDatabase() { return shared_->GetLogonDatabase(); }

void TZylSharedSessionDBServices::ShowLogonDialog() { shared_->ShowLogonDialog(); }

bool TZylSharedSessionDBServices::CheckConnection() { return shared_->CheckConnection(); }

// This class has no connection of its own, so the change applies to the shared object and to
// whoever else works through it.
void TZylSharedSessionDBServices::SetConnected(bool connected) { shared_->SetConnected(connected); }

// The schema too is set on the shared object, not kept for this user alone.
void TZylSharedSessionDBServices::SetCurrentSchema(const QString& schema) { oracle()->SetCurrentSchema(schema); }

QString TZylSharedSessionDBServices::GetCurrentSchema() { return oracle()->GetCurrentSchema(); }

int TZylSharedSessionDBServices::GetSessionID() { return oracle()->GetSessionID(); }

int TZylSharedSessionDBServices::GetNextSequenceValue(const QString& sequenceName) {
    return oracle()->GetNextSequenceValue(sequenceName);
}

platform::Session* TZylSharedSessionDBServices::GetSession() { return doa()->GetSession(); }

std::unique_ptr<platform::Query> TZylSharedSessionDBServices::OpenQuery(const QString& sql, bool showHourglass) {
    return doa()->OpenQuery(sql, showHourglass);
}
