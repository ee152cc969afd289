#include "platform/WakePipe.h"

#include "platform/Exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

WakePipe::WakePipe() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        throw Exception(QStringLiteral("Kunne ikke opprette vekkerør: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    readFd_ = fds[0];
    writeFd_ = fds[1];
}

WakePipe::~WakePipe() {
    ::close(readFd_);
    ::close(writeFd_);
}

void WakePipe::wake() {
    const char byte = 1;
    // A full pipe already holds a pending wake, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(writeFd_, &byte, 1);
}

void WakePipe::drain() {
    char buffer[64];
    while (::read(readFd_, buffer, sizeof buffer) > 0) {
    }
}

bool WakePipe::waitForSocket(int socket) {
    return wait(socket, -1) == Outcome::Readable;
}

bool WakePipe::sleep(int milliseconds) {
    return wait(-1, milliseconds) == Outcome::TimedOut;
}

WakePipe::Outcome WakePipe::wait(int socket, int timeoutMs) {
    // poll() skips the entry of a negative descriptor.
    pollfd fds[2] = {{readFd_, POLLIN, 0}, {socket, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throw Exception(QStringLiteral("Venting på databasen feilet: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (fds[0].revents != 0)
            return Outcome::Woken;
        // Errors and hang-ups count as readable: libpq reports them on the next read.
        return ready == 0 ? Outcome::TimedOut : Outcome::Readable;
    }
}

} // namespace platform
