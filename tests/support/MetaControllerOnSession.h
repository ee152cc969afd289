#pragma once
// An active meta controller of an application over a session, wired as the main data
// module wires it (package, GUI controller, query system); freed with the object.

#include "platform/Package.h"
#include "platform/Session.h"
#include "schema/ZYL_AdvancedStringSearch.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_QuerySystem_Imp.h"

#include <QObject>

#include <memory>

namespace testsupport {

class MetaControllerOnSession {
public:
    MetaControllerOnSession(platform::Session* session, int applicationId) : owner_(std::make_unique<QObject>()) {
        ZylInitializeQuerySystem();
        ZylRegisterAdvancedStringSearch();
        auto* package = new platform::Package(owner_.get());
        package->setSession(session);
        controller = new TZYL_DOAMetaController(owner_.get());
        auto* gui = new TZYLStandardGUIController(owner_.get());
        controller->SetApplicationID(applicationId);
        controller->SetSession(session);
        controller->SetGenericOperationsPackage(package);
        controller->SetGUIController(gui);
        gui->SetMetaController(controller);
        controller->SetActive(true);
    }

    TZYL_DOAMetaController* controller = nullptr;

private:
    std::unique_ptr<QObject> owner_;
};

} // namespace testsupport
