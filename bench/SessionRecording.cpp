/*
 * Appends what the session logs to sent; the callback captures this, so the destructor must clear
 * it.
 */
#include "bench/SessionRecording.h"

#include "platform/Session.h"

namespace bench {

SessionRecording::SessionRecording(platform::Session& session) : session_(session) {
    session_.setStatementLog([this](const platform::SentStatement& statement) { sent.push_back(statement); });
}

SessionRecording::~SessionRecording() { session_.setStatementLog({}); }

} // namespace bench
