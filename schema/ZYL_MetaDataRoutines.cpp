// Routines of the metadata unit that act on a session or a dataset for one table.

#include "schema/ZYL_MetaData.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/Field.h"

#include <functional>

namespace {

// Calls apply for every dataset field whose name the table knows, with its metadata.
void forEachKnownField(platform::DataSet* dataset, TZylMetaData_Table* table,
                       const std::function<void(platform::Field*, TZylMetaData_Field*)>& apply)
{
    ZYL_ASSERT(dataset);
    ZYL_ASSERT(table);
    for (int i = 0; i < dataset->fieldCount(); ++i) {
        platform::Field* field = dataset->field(i);
        if (TZylMetaData_Field* metaField = table->FindFieldByName(field->fieldName()))
            apply(field, metaField);
    }
}

} // namespace

void EnableRolesForMetaTable(IZylDBServices* services, TZylMetaData_Table* table)
{
    ZYL_ASSERT(services);
    ZYL_ASSERT(table);
    services->ExecSQL(QStringLiteral("SELECT zyl_role_admin.enable_roles_for_meta_table(%1)").arg(table->TableID()), true);
    L1DebugWindow().Print(services->SelectString(QStringLiteral("SELECT zyl_role_admin.get_enabled_roles()"), {}));
}

void ApplyRequiredFlags(platform::DataSet* dataset, TZylMetaData_Table* table)
{
    forEachKnownField(dataset, table, [](platform::Field* field, TZylMetaData_Field* metaField) {
        field->setRequired(metaField->GetMandatory());
    });
}

// No data-aware control follows a label change as it happens, so there are no
// controls to hold still while the labels are set.
void ApplyDisplayLabels(platform::DataSet* dataset, TZylMetaData_Table* table)
{
    forEachKnownField(dataset, table, [](platform::Field* field, TZylMetaData_Field* metaField) {
        field->setDisplayLabel(metaField->GetDisplayName());
    });
}
