#pragma once
// Every running client drives the server's detection of blocked sessions: every 3 s,
// from 3 s after its first database was added, it calls
// zyl_session_info.signal_blocked_sessions for each logon database, on a connection and
// thread of its own, and commits. The server runs it at most every 2 s
// whatever the number of clients, signals a wait once it has lasted the minimum wait and
// the same wait again only after the repeat interval; the two are read from the settings
// at every call.

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The settings key and its two values, in seconds (defaults 5 and 30).
QString ZylSessionMonitorSettingsKey();
QString ZylBlockedMinimumWaitValue();
QString ZylBlockedRepeatIntervalValue();

class TZylBlockedSessionDetector {
public:
    TZylBlockedSessionDetector() = default;
    ~TZylBlockedSessionDetector();   // stops
    TZylBlockedSessionDetector(const TZylBlockedSessionDetector&) = delete;
    TZylBlockedSessionDetector& operator=(const TZylBlockedSessionDetector&) = delete;

    // Runs the detection for this database too, reached with this logon; the first
    // database starts the thread. A database added before is left as it is.
    void AddDatabase(const QString& database, const QString& username, const QString& password);
    // Ends the thread and its connections; waits at most for a running call.
    void Stop();

private:
    struct Target {
        QString database;
        QString username;
        QString password;
    };
    void run();

    std::mutex lock_;   // guards the three below
    std::condition_variable wake_;
    bool stop_ = false;
    std::vector<Target> targets_;
    std::thread thread_;
};
