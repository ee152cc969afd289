/*
 * Directs browse requests to the forms that show them and keeps no state between calls. A table is
 * sent on by its kind number; a list goes to the object window, provided it names a table.
 */
#include "shell/Units/Zyl_StandardBrowseImplementation.h"

#include "foundation/ZYL_Errors.h"
#include "schema/F_ReferanseTabellRedigering.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Forms/ZYLF_FObjektRedigering.h"

bool TZYLStandardBrowseImplementation::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylBrowseImplementation>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

void TZYLStandardBrowseImplementation::BrowseTable(TZYL_MetaController* metaController,
                                                   const zyl::Ref<IZylBrowseTableArguments>& arguments)
{
    ZYL_ASSERT(metaController);
    ZYL_ASSERT(arguments);
    ZYL_ASSERT(arguments->GetTable());
    // Kind 0 goes to the object window and kind 1 to the reference editor; another kind returns
    // without a window or an error.
    switch (arguments->GetTable()->TableKind()) {
    case 0:
        TfrmObjektRedigering::BrowseTable(metaController, arguments);
        break;
    case 1:
        ShowReferenceTableEditor(metaController, arguments);
        break;
    default:
        break;
    }
}

void TZYLStandardBrowseImplementation::BrowseList(TZYL_MetaController* metaController, const zyl::Ref<IZylDBList>& list)
{
    ZYL_ASSERT(list);
    // Table id 0 marks a list without one common table, refused before a window opens.
    if (list->GetTableID() == 0)
        throw platform::Exception(QStringLiteral("Heterogene lister er ikke støttet ennå"));
    TfrmObjektRedigering::BrowseList(metaController, list);
}
