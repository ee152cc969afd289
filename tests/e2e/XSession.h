#pragma once
// An X server of the test's own (Xvfb on a display number no other server holds, with
// its lock file), with or without a window manager, and real input into it through xdotool.

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

namespace e2e {

class XSession {
public:
    // Starts Xvfb at 1600x1000x24 and, when asked, openbox; throws std::runtime_error
    // naming what did not start.
    explicit XSession(bool windowManager);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    QString display() const { return display_; }

    void click(const QRect& target) const;
    // The pointer to the target's centre, nothing clicked.
    void move(const QRect& target) const;
    void doubleClick(const QRect& target) const;
    void key(const QString& keys) const;
    void type(const QString& text) const;
    // Waits (bounded) for a visible window whose title matches the pattern.
    bool waitForWindow(const QString& titlePattern, int timeoutMs) const;
    // A picture of the whole screen; false when no screenshot tool is installed.
    bool screenshot(const QString& path) const;

private:
    void startServer();
    // Stops the manager and the server; removes what a killed server of ours left.
    void shutDown();
    void stopServer(int number);
    bool xdotool(const QStringList& arguments, int timeoutMs = 30000) const;

    int number_ = 0;
    QString display_;
    QProcess server_;
    QProcess windowManager_;
};

} // namespace e2e
