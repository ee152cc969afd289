#pragma once
// Services that work on another services' session, for a viewer embedded in a window
// whose session it shares (and so sees that window's uncommitted rows). Every call goes
// to the other services, with one difference: the open transaction is the window's
// work, not the viewer's, so HasPendingChanges counts only the viewer's own datasets.
// The Oracle and session interfaces are answered when the other services answer them.

#include "foundation/ZYL_DOABasis.h"

class TZylSharedSessionDBServices final : public zyl::InterfacedObject, public IZylOracleDOADBServices {
public:
    explicit TZylSharedSessionDBServices(const zyl::Ref<IZylDBServices>& shared);

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    void CancelEdits(QObject* owner) override;
    void PostEdits(QObject* owner) override;
    void ExecSQL(const QString& sql, bool showHourglass) override;
    int ExecSQLRowsProcessed(const QString& sql) override;
    QWidget* RunInBackground(const zyl::Ref<IZylDBBackgroundThread>& work) override;
    QWidget* RunSQLInBackground(const QByteArray& sql, const QByteArray& caption,
                                const QByteArray& description) override;
    bool HasPendingChanges(QObject* owner, bool checkTransaction) override;
    void AssignConnectionToAll(QObject* component) override;
    void AssignConnectionTo(QObject* component) override;
    int SelectInteger(const QString& sql, int defaultValue) override;
    QString SelectString(const QString& sql, const QString& defaultValue) override;
    QVariant SelectVariant(const QString& sql, const QVariant& defaultValue) override;
    QVariant SelectRow(const QString& sql) override;
    std::unique_ptr<platform::DataSet> OpenDataSet(const QString& sql) override;
    int SelectIntoStrings(const QString& sql, TStringList* list, bool withObjects, int defaultObject) override;
    void Commit() override;
    void Rollback() override;
    void Savepoint(const QString& name) override;
    void RollbackToSavepoint(const QString& name) override;
    bool HasRole(const QString& role) override;
    QString GetEnabledRoles() override;
    zyl::Ref<IZylDBServices> CloneConnection() override;
    QString GetLogonUsername() override;
    QString GetLogonPassword() override;
    QString GetLogonDatabase() override;
    void ShowLogonDialog() override;
    bool CheckConnection() override;
    void SetConnected(bool connected) override;

    void SetCurrentSchema(const QString& schema) override;
    QString GetCurrentSchema() override;
    int GetSessionID() override;
    int GetNextSequenceValue(const QString& sequenceName) override;

    platform::Session* GetSession() override;
    std::unique_ptr<platform::Query> OpenQuery(const QString& sql, bool showHourglass) override;

private:
    IZylOracleDBServices* oracle() const;
    IZylOracleDOADBServices* doa() const;

    zyl::Ref<IZylDBServices> shared_;
    zyl::Ref<IZylOracleDBServices> oracle_;
    zyl::Ref<IZylOracleDOADBServices> doa_;
};
