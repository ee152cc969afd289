#pragma once
// The older database layer the meta controller and the field-layout store still use:
// a database connection (the database services plus a factory of query datasets)
// and four routines that run SQL on a bare session.

#include "foundation/ZYL_DOABasis.h"

#include <QString>

#include <memory>

namespace platform {
class DataSet;
class Query;
class Session;
}

// A dataset with its SQL, owned by the object that hands it out.
class IL1QueryDataset : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{A8763121-90EE-11D2-AB74-0060977396E7}")
    // Without leading and trailing blanks and line breaks.
    virtual QString GetSQL() = 0;
    virtual void SetSQL(const QString& sql) = 0;
    // Still owned by the query dataset.
    virtual platform::DataSet* GetDataset() = 0;
    // Always refused: the dataset belongs to the object.
    virtual void SetDataset(platform::DataSet* dataset) = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
};

class IZYLDatabaseConnection : public virtual IZylDBServices {
public:
    ZYL_INTERFACE_ID("{1AF51542-A648-11D3-8737-00500440EA8A}")
    virtual zyl::Ref<IL1QueryDataset> CreateQueryDataset() = 0;
    virtual platform::Session* GetSession() = 0;
};

// The connection's second identity: the same operations under an older GUID.
class IZYLDatabaseConnection2 : public IZYLDatabaseConnection {
public:
    ZYL_INTERFACE_ID("{F27B0823-E556-11D4-881E-00500440EA8A}")
};

class TZYLDatabaseConnection : public TZYLDOADBServices, public IZYLDatabaseConnection2 {
public:
    TZYLDatabaseConnection(platform::Session* session, bool ownsSession);

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    QString ClassName() const override { return QStringLiteral("TZYLDatabaseConnection"); }

    zyl::Ref<IL1QueryDataset> CreateQueryDataset() override;
    // The connection interface declares its own GetSession; the services have it.
    platform::Session* GetSession() override { return TZYLDOADBServices::GetSession(); }

protected:
    ~TZYLDatabaseConnection() override = default;
};

class TL1BaseDOAQueryDataset : public zyl::InterfacedObject, public IL1QueryDataset {
public:
    // The session must be given.
    explicit TL1BaseDOAQueryDataset(platform::Session* session);

    bool queryInterface(const zyl::Guid& iid, void** out) override;
    // The class name the refusal of SetDataset names.
    virtual QString ClassName() const { return QStringLiteral("TL1BaseDOAQueryDataset"); }

    QString GetSQL() override;
    void SetSQL(const QString& sql) override;
    platform::DataSet* GetDataset() override { return dataset_.get(); }
    void SetDataset(platform::DataSet* dataset) override;
    void Open() override;
    void Close() override;

protected:
    ~TL1BaseDOAQueryDataset() override;

private:
    std::unique_ptr<platform::DataSet> dataset_;
};

class TL1DOAQueryDataset : public TL1BaseDOAQueryDataset {
public:
    using TL1BaseDOAQueryDataset::TL1BaseDOAQueryDataset;
    QString ClassName() const override { return QStringLiteral("TL1DOAQueryDataset"); }
};

// An executed query on the session under the wait cursor; the caller owns it.
std::unique_ptr<platform::Query> L1OpenQuery(platform::Session* session, const QString& sql);
// Runs one statement under the wait cursor.
void L1ExecSQL(platform::Session* session, const QString& sql);
// The first column of the first row as text; empty when there is no row.
QString L1SelectString(platform::Session* session, const QString& sql);
// The next value of the sequence, whose name is bound, not spliced into the SQL.
int L1GetNextSequenceValue(platform::Session* session, const QString& sequenceName);
