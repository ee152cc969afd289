// Routines of the metadata unit that act on a session or a dataset for one table.

#include "schema/ZYL_MetaData.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"

void EnableRolesForMetaTable(IZylDBServices* services, TZylMetaData_Table* table)
{
    ZYL_ASSERT(services);
    ZYL_ASSERT(table);
    services->ExecSQL(QStringLiteral("SELECT zyl_role_admin.enable_roles_for_meta_table(%1)").arg(table->TableID()), true);
    L1DebugWindow().Print(services->SelectString(QStringLiteral("SELECT zyl_role_admin.get_enabled_roles()"), {}));
}
