/*
 * Adds the handler when the application exists and looks the application up again at destruction,
 * so a handler whose application was released in between is simply dropped.
 */
#include "shell/Units/ZYLF_UViewerIdleHandler.h"

#include "shell/Units/ZYLF_UViewerDefinitions.h"

TZylViewerIdleHandler::TZylViewerIdleHandler(const TZylIdleEvent& handler) : handler_(handler) {
    if (const zyl::Ref<IZylApplication> application = ZylViewerApplication()) {
        application->AddIdleHandler(handler_);
        registered_ = true;
    }
}

TZylViewerIdleHandler::~TZylViewerIdleHandler() {
    if (!registered_)
        return;
    if (const zyl::Ref<IZylApplication> application = ZylViewerApplication())
        application->RemoveIdleHandler(handler_);
}
