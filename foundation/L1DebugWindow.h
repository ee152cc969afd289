#pragma once
// The client of the trace window: trace lines, warnings and nested blocks go to the
// trace window program when one listens for this user; otherwise every call returns
// at once and nothing is shown. Tracing is on while the window answered with major
// version 2 or later and tracing is not suspended. Main thread only: calls from
// other threads do nothing.

#include <QString>
#include <memory>

class QLocalSocket;

class TL1DebugWindow {
public:
    // One connection attempt, under the program's trace socket name unless given;
    // none off the main thread.
    explicit TL1DebugWindow(const QString& socketName = {});
    ~TL1DebugWindow();
    TL1DebugWindow(const TL1DebugWindow&) = delete;
    TL1DebugWindow& operator=(const TL1DebugWindow&) = delete;

    void Print(const QString& text);
    // Sends the text followed by "   [" + ApplicationName + "]".
    void Warning(const QString& text);
    // Open and close a nested block; callers pass the same text to both.
    void xBegin(const QString& text);
    void xEnd(const QString& text);
    // Suspend and resume nest; resuming more often than suspending changes nothing.
    void Suspend();
    void Resume();
    // The window's major version; 0 while tracing is off or when it does not answer.
    int GetMajorVersion();

    bool Active() const { return active_; }
    const QString& ApplicationName() const { return applicationName_; }

private:
    bool tracing() const;
    void send(const char* method, const QString& text);

    std::unique_ptr<QLocalSocket> socket_;
    bool active_ = false;
    int suspended_ = 0;
    QString applicationName_;
};

// The trace client of the program, made on first use.
TL1DebugWindow& L1DebugWindow();
// Makes the program's trace client anew, with one connection attempt under the socket
// name (the program's own when empty): a trace window started later gets the lines from
// then on. Main thread only; elsewhere nothing changes.
void L1ReconnectDebugWindow(const QString& socketName = {});
