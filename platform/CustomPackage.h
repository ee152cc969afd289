#pragma once
// Base of the wrapper classes over a server package: each subclass runs its own
// blocks and statements through the query it owns.

#include <QObject>
#include <QString>

namespace platform {

class Query;
class Session;

class CustomPackage : public QObject {
    Q_OBJECT
public:
    explicit CustomPackage(QObject* parent = nullptr);
    ~CustomPackage() override;

    void setSession(Session* session);
    Session* session() const;
    void setPackageName(const QString& name) { packageName_ = name; }
    QString packageName() const { return packageName_; }

protected:
    // The owned query, on this package's session.
    Query* query() const { return query_; }

private:
    Query* query_;
    QString packageName_;
};

} // namespace platform
