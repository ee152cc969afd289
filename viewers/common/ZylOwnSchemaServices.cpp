/*
 * Chooses between the browser's session and a separate clone for a table in another schema; the
 * caller holds the clone in own and passes it in again on each call.
 */
#include "viewers/common/ZylOwnSchemaServices.h"

#include "foundation/ZYL_DOABasis.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"

zyl::Ref<IZylDBServices> UpdateOwnSchemaServices(const zyl::Ref<IZylDBServices>& browserServices,
                                                 TZylMetaData_Table* table, zyl::Ref<IZylDBServices>& own)
{
    if (!browserServices)
        return {};
    const auto oracle = zyl::queryInterface<IZylOracleDBServices>(browserServices);
    // Services that are not Oracle's, a missing table, an empty schema and the session's current
    // schema all lead back to the browser's services.
    if (!oracle || !table || table->Schema().isEmpty()
        || oracle->GetCurrentSchema().compare(table->Schema(), Qt::CaseInsensitive) == 0) {
        own.reset();
        return browserServices;
    }
    // A clone once made is returned as it stands, without a new look at the schema; only the
    // branch above empties it.
    if (own)
        return own;
    own = browserServices->CloneConnection();
    zyl::queryInterface<IZylOracleDBServices>(own)->SetCurrentSchema(table->Schema());
    EnableRolesForMetaTable(own.get(), table);
    // A row another session holds gives an error, never a frozen window.
    LimitLockWaits(own.get());
    return own;
}
