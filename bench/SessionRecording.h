#pragma once
// What a session sends for a piece of work, taken from its statement log while the
// recording lives.

#include "platform/SentStatement.h"

#include <vector>

namespace platform {
class Session;
}

namespace bench {

class SessionRecording {
public:
    explicit SessionRecording(platform::Session& session);
    ~SessionRecording();   // the session logs no more
    SessionRecording(const SessionRecording&) = delete;
    SessionRecording& operator=(const SessionRecording&) = delete;

    std::vector<platform::SentStatement> sent;

private:
    platform::Session& session_;
};

} // namespace bench
