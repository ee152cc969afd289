#pragma once
// The thread a session's background work runs on (searches, queries run in a thread):
// made with the session's first such job and kept until the session goes, so that a job
// costs one wake-up of a waiting thread rather than a thread's start and end. Jobs run
// one after another, in the order given; the session's lock serialises them anyway.

#include <functional>
#include <thread>

namespace platform {

class Session;

// Runs the job on the session's worker, made on first use. The worker ends (after its
// current job) when the session is destroyed.
void runOnSessionWorker(Session* session, std::function<void()> job);

// The id of the session's worker thread; a default id while the session has none.
std::thread::id sessionWorkerId(Session* session);

} // namespace platform
