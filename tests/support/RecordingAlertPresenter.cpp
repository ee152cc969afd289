/*
 * Each box asked for is stored under one mutex and answered at once from a first-in, first-out
 * queue, so a test queues its answers before it sets off the boxes. Recording a box wakes any
 * waiting test through the condition variable, and the readers hand out copies taken under the
 * same mutex.
 */
#include "tests/support/RecordingAlertPresenter.h"

#include <chrono>

namespace testsupport {

bool RecordingAlertPresenter::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylAlertPresenter>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
}

TZylAlertAnswer RecordingAlertPresenter::Present(TZylAlertKind kind, const QString& caption, const QString& text) {
    TZylAlertAnswer answer = kind == TZylAlertKind::Blocking ? TZylAlertAnswer::Retry : TZylAlertAnswer::OK;
    {
        std::lock_guard lock(lock_);
        alerts_.append({kind, caption, text});
        if (!answers_.isEmpty())
            answer = answers_.takeFirst();
    }
    // Notified after the block has released the mutex, so a woken waiter can take it at once.
    recorded_.notify_all();
    return answer;
}

void RecordingAlertPresenter::clear() {
    std::lock_guard lock(lock_);
    alerts_.clear();
    answers_.clear();
}

void RecordingAlertPresenter::answerNext(TZylAlertAnswer answer) {
    std::lock_guard lock(lock_);
    answers_.append(answer);
}

QList<RecordedAlert> RecordingAlertPresenter::alerts() const {
    std::lock_guard lock(lock_);
    return alerts_;
}

QList<RecordedAlert> RecordingAlertPresenter::alertsWith(const QString& part) const {
    QList<RecordedAlert> found;
    // alerts() takes the mutex itself and returns a copy; holding lock_ here as well would
    // deadlock, as std::mutex is not recursive.
    for (const RecordedAlert& alert : alerts())
        if (alert.text.contains(part))
            found.append(alert);
    return found;
}

bool RecordingAlertPresenter::waitForAlerts(const QString& part, int count, int timeoutMs) const {
    std::unique_lock lock(lock_);
    // The condition is tested before the first wait, so boxes recorded earlier count too.
    return recorded_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        int found = 0;
        for (const RecordedAlert& alert : alerts_)
            found += alert.text.contains(part) ? 1 : 0;
        return found >= count;
    });
}

RecordingAlertPresenter& alertPresenter() {
    // Counted by the presenter store as well; this reference keeps it for the program's life.
    static zyl::Ref<RecordingAlertPresenter> presenter(new RecordingAlertPresenter);
    return *presenter;
}

} // namespace testsupport
