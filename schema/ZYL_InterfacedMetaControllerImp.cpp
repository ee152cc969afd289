/*
 * Carries calls made through IZYLMetaControllerEx on to a TZYL_MetaController, so that callers
 * need no knowledge of that class. Create returns an object that wraps nothing yet, so
 * SetMetaController has to come before the first forwarded call. The forwarding methods fetch
 * their target through controller(), which checks it anew on each call.
 */
#include "schema/ZYL_InterfacedMetaControllerImp.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaController.h"

zyl::Ref<IZYLMetaControllerEx> TZYLInterfacedMetaController::Create()
{
    return zyl::Ref<IZYLMetaControllerEx>(new TZYLInterfacedMetaController);
}

TZYLInterfacedMetaController::~TZYLInterfacedMetaController() = default;

bool TZYLInterfacedMetaController::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZYLMetaControllerEx>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

// The member is a QPointer, which turns null by itself when the controller is destroyed. The
// assertion therefore catches a controller that has gone as well as one that was never set.
TZYL_MetaController* TZYLInterfacedMetaController::controller() const
{
    ZYL_ASSERT_MSG(controller_, QStringLiteral("Ingen MetaController tilordna"));
    return controller_;
}

bool TZYLInterfacedMetaController::GetActive()
{
    return controller()->Active();
}

void TZYLInterfacedMetaController::SetActive(bool active)
{
    controller()->SetActive(active);
}

TZYLGUIController* TZYLInterfacedMetaController::GetGUIController()
{
    return controller()->GUIController();
}

void TZYLInterfacedMetaController::SetGUIController(TZYLGUIController* guiController)
{
    controller()->SetGUIController(guiController);
}

TImageList* TZYLInterfacedMetaController::GetImages()
{
    ZYL_ASSERT_MSG(false, QStringLiteral("Egenskapen skal ikke brukes. Kontakt programleverandør for oppgradert versjon"));
    return nullptr;
}

TImageList* TZYLInterfacedMetaController::GetSmallImages()
{
    return controller()->GetSmallImages();
}

TImageList* TZYLInterfacedMetaController::GetLargeImages()
{
    return controller()->GetLargeImages();
}

void TZYLInterfacedMetaController::BrowseTable(const zyl::Ref<IZylBrowseTableArguments>& arguments)
{
    controller()->BrowseTable(arguments);
}

void TZYLInterfacedMetaController::BrowseTableByName(const QString& name, const QString& schema)
{
    controller()->BrowseTableByName(name, schema);
}

void TZYLInterfacedMetaController::BrowseObject(TZylMetaData_Table* table, const QString& objectId,
                                                const zyl::Ref<IZYLObjectViewerArgument>& argument)
{
    controller()->BrowseObject(table, objectId, argument);
}

void TZYLInterfacedMetaController::ShowList(const zyl::Ref<IZylDBList>& list)
{
    controller()->ShowDBList(list);
}

// Reads the member directly instead of through controller(), so a caller can ask whether a
// controller is set: with none the answer is null, not a failed assertion.
TZYL_MetaController* TZYLInterfacedMetaController::GetMetaController()
{
    return controller_;
}

void TZYLInterfacedMetaController::SetMetaController(TZYL_MetaController* metaController)
{
    controller_ = metaController;
}
