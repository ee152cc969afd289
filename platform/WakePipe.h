#pragma once
// A self-pipe that wakes a thread blocked in poll(): the listener threads wait on
// their connection's socket and on this pipe, so stopping them never waits for a
// message to arrive.

namespace platform {

class WakePipe {
public:
    WakePipe();   // raises Exception when the system has no descriptors left
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    // Callable from any thread; a wake stays pending until drain().
    void wake();
    void drain();

    // Blocks until `socket` is readable (true) or wake() was called (false).
    bool waitForSocket(int socket);
    // Pauses for the time given; false when wake() cut it short.
    bool sleep(int milliseconds);

private:
    enum class Outcome { Readable, Woken, TimedOut };
    Outcome wait(int socket, int timeoutMs);

    int readFd_ = -1;
    int writeFd_ = -1;
};

} // namespace platform
