#include "platform/SessionWorker.h"

#include "platform/Session.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// A child of its session, so that it ends with it: the destructor lets the running job
// finish and joins.
class SessionWorker final : public QObject {
    Q_OBJECT
public:
    // Given to the session's thread first, since only there may it become its child.
    explicit SessionWorker(Session* session) : thread_([this] { serve(); }) {
        moveToThread(session->thread());
        setParent(session);
    }

    ~SessionWorker() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    std::thread::id id() const { return thread_.get_id(); }

private:
    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;   // last: started once the members above exist
};

SessionWorker* workerOf(Session* session) {
    return session->findChild<SessionWorker*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void runOnSessionWorker(Session* session, std::function<void()> job) {
    SessionWorker* worker = workerOf(session);
    if (!worker)
        worker = new SessionWorker(session);
    worker->post(std::move(job));
}

std::thread::id sessionWorkerId(Session* session) {
    const SessionWorker* worker = workerOf(session);
    return worker ? worker->id() : std::thread::id();
}

} // namespace platform

#include "SessionWorker.moc"
