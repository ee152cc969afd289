#pragma once
// The server package of the generic operations on reference tables. One wrapper per
// process; the meta controller gives it its package at activation.

#include <QPointer>
#include <QString>
#include <QVariant>

namespace platform {
class Package;
}

class TPackage_PAKKA {
public:
    // The wrapper of the process.
    static TPackage_PAKKA& Instance();

    platform::Package* OraclePackage() const;
    void SetOraclePackage(platform::Package* package);

    // Merges the rows sourceIds ("#" after each) of the table into destinationId. Does
    // not commit.
    void MergeEntities(const QString& schema, const QVariant& tableId, const QVariant& sourceIds,
                       const QVariant& destinationId);

private:
    TPackage_PAKKA() = default;

    QPointer<platform::Package> package_;
};
