#pragma once
// The thread a session's searches run on: started with the session's first search and
// kept until the session goes, so that a search costs one wake-up of a waiting thread
// rather than a thread's start and end. Jobs run one after another, in the order given.

#include <QObject>

#include <functional>
#include <thread>

namespace platform {
class Session;
}

// Runs the job on the session's worker, made on first use. The worker ends (after its
// current job) when the session is destroyed.
void ZylRunOnSearchWorker(platform::Session* session, std::function<void()> job);

// The id of the session's worker thread; a default id while the session has none.
std::thread::id ZylSearchWorkerId(platform::Session* session);
