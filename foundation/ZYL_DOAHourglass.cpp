/*
 * Takes a hold on the GUI thread if asked; otherwise wait_ is null.
 */
#include "foundation/ZYL_DOAHourglass.h"

#include "platform/ScreenCursor.h"

ZylDOAHourglass::ZylDOAHourglass(bool show)
    : wait_(show && platform::isGuiThread() ? TZylWaitManager::Wait() : zyl::Ref<IZylWait>()) {}
