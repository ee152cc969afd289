/*
 * Queues device listing and scans to an event loop on one worker thread and sends the results back
 * as signals. During an acquisition the worker stops after each fed page until goOn(), stop() or
 * cancel() wakes it; the answer is guarded by the mutex, the cancel flag is atomic.
 */
#include "platform/ScanWorker.h"

#include <QThread>

namespace platform {

// The runner has no parent, since an object with one cannot be moved to another thread.
ScanWorker::ScanWorker(QObject* parent) : QObject(parent), thread_(new QThread(this)), runner_(new QObject) {
    qRegisterMetaType<QList<platform::sane::DeviceInfo>>();
    thread_->setObjectName(QStringLiteral("ScanWorker"));
    runner_->moveToThread(thread_);
    connect(thread_, &QThread::finished, runner_, &QObject::deleteLater);
    // Cleared here, on the main thread, when the answer arrives: busy() never says "free"
    // while a finished is still on its way.
    connect(this, &ScanWorker::finished, this, [this] { busy_ = false; });
    thread_->start();
}

ScanWorker::~ScanWorker() {
    // Wakes a worker waiting for an answer; otherwise wait() would block for ever.
    cancel();
    thread_->quit();
    thread_->wait();
}

void ScanWorker::discover() {
    QMetaObject::invokeMethod(runner_, [this] {
        try {
            const QList<sane::DeviceInfo> found = sane::devices();
            emit devicesFound(found, sane::defaultDeviceIndex(found), QString());
        } catch (const Exception& e) {
            emit devicesFound({}, -1, e.message());
        }
    }, Qt::QueuedConnection);
}

void ScanWorker::acquire(std::shared_ptr<sane::Device> device, bool feeder) {
    {
        // An answer left from an earlier acquisition must not release this one's first page.
        const std::lock_guard guard(lock_);
        answer_ = Answer::None;
    }
    cancelled_ = false;
    busy_ = true;
    QMetaObject::invokeMethod(runner_, [this, device, feeder] { run(device, feeder); }, Qt::QueuedConnection);
}

void ScanWorker::run(const std::shared_ptr<sane::Device>& device, bool feeder) {
    int status = sane::StatusGood;
    QString text;
    int pages = 0;
    while (!cancelled_) {
        sane::ScanResult result =
            device->scanImage([this](qint64 read, qint64 expected) { emit progress(read, expected); },
                              [this] { return cancelled_.load(); });
        if (cancelled_ || result.status == sane::StatusCancelled) {
            status = sane::StatusCancelled;
            break;
        }
        // With 3 cards, the fourth start finds no documents: status stays good and pages is 3.
        if (result.status == sane::StatusNoDocs && feeder && pages > 0)
            break;
        if (!result.ok()) {
            status = result.status;
            text = result.text;
            break;
        }
        emit pageScanned(result.image, ++pages);
        if (!feeder)
            break;
        const Answer answer = waitForAnswer();
        if (cancelled_)
            status = sane::StatusCancelled;
        if (answer != Answer::GoOn)
            break;
    }
    // A cancel that came late also overrides a failure already noted.
    if (cancelled_)
        status = sane::StatusCancelled, text.clear();
    // Closes the scan, left open after a good page, before finished lets the owner set options
    // again.
    device->cancel();
    emit finished(status, text, pages);
}

ScanWorker::Answer ScanWorker::waitForAnswer() {
    std::unique_lock guard(lock_);
    // An answer given before the wait began is seen at once.
    answered_.wait(guard, [this] { return answer_ != Answer::None || cancelled_; });
    const Answer answer = answer_;
    // Used up, so the next page needs its own answer.
    answer_ = Answer::None;
    return answer;
}

void ScanWorker::goOn() {
    const std::lock_guard guard(lock_);
    answer_ = Answer::GoOn;
    answered_.notify_all();
}

void ScanWorker::stop() {
    const std::lock_guard guard(lock_);
    answer_ = Answer::Stop;
    answered_.notify_all();
}

void ScanWorker::cancel() {
    // Under the lock, the flag cannot change between the worker's check and its sleep, which would
    // lose the wake-up.
    const std::lock_guard guard(lock_);
    cancelled_ = true;
    answered_.notify_all();
}

} // namespace platform
