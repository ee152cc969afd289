/*
 * Forwards merge requests to the server through one process-wide wrapper, which must be given its
 * package before MergeEntities is called.
 */
#include "schema/ZYL_Package_MetaData_Pakke.h"

#include "foundation/ZYL_Errors.h"
#include "platform/Package.h"

TPackage_PAKKA& TPackage_PAKKA::Instance()
{
    static TPackage_PAKKA wrapper;
    return wrapper;
}

platform::Package* TPackage_PAKKA::OraclePackage() const
{
    return package_;
}

void TPackage_PAKKA::SetOraclePackage(platform::Package* package)
{
    package_ = package;
}

void TPackage_PAKKA::MergeEntities(const QString& schema, const QVariant& tableId, const QVariant& sourceIds,
                                   const QVariant& destinationId)
{
    // The QPointer turns null when the package object is destroyed, so this also catches a call
    // made after that.
    ZYL_ASSERT_MSG(package_, QStringLiteral("The OraclePackage property was not set, please assign a DOA "
                                            "OraclePacakge component to this property."));
    package_->callProcedure(QStringLiteral("MERGE_ENTITIES"),
                            QVariantList{schema, tableId, sourceIds.toString(), destinationId.toString()});
}
