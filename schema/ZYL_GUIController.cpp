/*
 * Routes each GUI request to whoever can serve it: a callback set by the application, or the
 * browse implementation registered for the process. The callbacks are looked at on every call, so
 * they can be set or replaced at any time after construction.
 */
#include "schema/ZYL_GUIController.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"

// The event wins over the registered implementation, which is not even looked up when a handler is
// set. The meta controller is checked first in both cases.
void TZYLStandardGUIController::BrowseTable(const zyl::Ref<IZylBrowseTableArguments>& arguments)
{
    ZYL_ASSERT(arguments);
    CheckMetaController();
    if (OnBrowseTable)
        OnBrowseTable(arguments);
    else if (const zyl::Ref<IZylBrowseImplementation> implementation = ZylBrowseImplementation())
        implementation->BrowseTable(MetaController(), arguments);
}

// Lists have no event of their own, so OnBrowseTable is not consulted here.
void TZYLStandardGUIController::ShowList(const zyl::Ref<IZylDBList>& list)
{
    if (const zyl::Ref<IZylBrowseImplementation> implementation = ZylBrowseImplementation())
        implementation->BrowseList(MetaController(), list);
    else
        ZylShowMessage(QStringLiteral("Kunne ikke vise lista: ") + list->GetName()
                       + QStringLiteral("\r\n\r\nDu må inkludere ZYL_StandardBrowseImplementation i prosjektet ditt!"));
}

// The handler delivers its viewer through the reference parameter; without a handler, or when it
// leaves the parameter alone, the result is an empty reference that callers must expect.
zyl::Ref<IZYLObjectViewer> TZYLStandardGUIController::CreateViewer(TZylMetaData_Table* table,
                                                                   TObjectViewerState state)
{
    ZYL_ASSERT(table);
    zyl::Ref<IZYLObjectViewer> viewer;
    if (OnCreateViewer)
        OnCreateViewer(table, state, viewer);
    return viewer;
}
