/*
 * Keeps one alert presenter for the whole process behind a mutex; callers get a reference of their
 * own.
 */
#include "foundation/ZylAlertPresenter.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& presenterLock() {
    static std::mutex lock;
    return lock;
}

zyl::Ref<IZylAlertPresenter>& currentPresenter() {
    static zyl::Ref<IZylAlertPresenter> presenter;
    return presenter;
}

} // namespace

void ZylSetAlertPresenter(const zyl::Ref<IZylAlertPresenter>& presenter) {
    // Outlives the locked block, so the previous presenter's reference is let go only after the
    // mutex is free.
    zyl::Ref<IZylAlertPresenter> old;
    {
        std::lock_guard lock(presenterLock());
        old = std::exchange(currentPresenter(), presenter);
    }
}

zyl::Ref<IZylAlertPresenter> ZylAlertPresenter() {
    std::lock_guard lock(presenterLock());
    return currentPresenter();
}
