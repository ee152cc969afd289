#pragma once
// The program's register of its sessions. Services tell it about every session they
// serve and about every change of a session's logon or connected state.

namespace platform {
class Session;
}

// Adds a session to the register.
void MonitorSession(platform::Session* session);
// Takes a session out of the register and adds it again, so that the register sees
// its current logon and connection state.
void RefreshMonitoredSession(platform::Session* session);
