#pragma once
// Finding scanners and scanning on one worker thread of the window's own, so the GUI never
// waits for SANE.
//
// Contract:
// - discover() answers with exactly one devicesFound (the list, the default's index, and
//   SANE's text when listing failed).
// - acquire() answers with pageScanned for every picture and then exactly one finished,
//   also when it was cancelled or failed. From a feeder it scans until the feeder is empty
//   (SANE_STATUS_NO_DOCS after a page is the normal end, before the first a failure); from
//   a flatbed one picture. After each page it waits for goOn() or stop(), so a card the
//   feeder took is never dropped while the main thread stores the one before.
// - cancel() stops at the scan's next read: an atomic flag the worker asks between SANE's
//   calls, so only the worker's thread calls SANE during a scan (platform/Sane.h says why);
//   finished then has status cancelled and no text.
// - Options are set on the main thread between acquisitions only (busy() false).
// - The destructor cancels and waits for the thread; a window that wants finished itself
//   cancels and waits for it before it closes.

#include "platform/Sane.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QThread;

namespace platform {

class ScanWorker : public QObject {
    Q_OBJECT
public:
    explicit ScanWorker(QObject* parent = nullptr);
    ~ScanWorker() override;

    void discover();
    void acquire(std::shared_ptr<sane::Device> device, bool feeder);
    void goOn();
    void stop();
    void cancel();
    // An acquisition runs (from acquire() until its finished arrives here).
    bool busy() const { return busy_; }

signals:
    void devicesFound(const QList<platform::sane::DeviceInfo>& devices, int defaultIndex, const QString& error);
    void pageScanned(const QImage& image, int number);
    // How far the frame being read has come (queued from the worker's thread): bytes
    // read and the frame's expected bytes, 0 when the device does not know.
    void progress(qint64 read, qint64 expected);
    // status: a sane::Status; text: SANE's text on a failure, empty when good or cancelled.
    void finished(int status, const QString& text, int pages);

private:
    enum class Answer { None, GoOn, Stop };
    void run(const std::shared_ptr<sane::Device>& device, bool feeder);
    Answer waitForAnswer();

    QThread* thread_;
    QObject* runner_; // lives on the thread; requests are queued to it
    std::mutex lock_;
    std::condition_variable answered_;
    Answer answer_ = Answer::None;
    std::atomic<bool> cancelled_{false};
    bool busy_ = false;
};

} // namespace platform
