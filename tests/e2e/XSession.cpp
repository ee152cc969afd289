#include "tests/e2e/XSession.h"

#include "tests/e2e/Polling.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace e2e {

namespace {

constexpr int kStartMs = testsupport::kPatienceMs;

QProcessEnvironment environmentFor(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

// A server given its number takes the display's lock file (/tmp/.X<n>-lock) before it
// touches the display's sockets, and fails while a live server holds it; one left to
// choose its number (-displayfd) takes no lock, and when another server of that number
// ends, each removes the other's socket file and the survivor stops answering after
// its next reset. So a number is taken only where no lock, socket file or abstract
// socket of another server is seen, by a server of our own with its lock, and a number
// something else holds is left, files and all. The numbers start above those that
// servers choosing their own (from 0) and xvfb-run -a (from 99) take first.
constexpr int kFirstDisplay = 140;
constexpr int kLastDisplay = 400;

QString lockFileOf(int number) { return QStringLiteral("/tmp/.X%1-lock").arg(number); }
QString socketFileOf(int number) { return QStringLiteral("/tmp/.X11-unix/X%1").arg(number); }

bool abstractSocketListens(int number) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = socketFileOf(number).toLatin1();
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    const bool listens = ::connect(s, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(s);
    return listens;
}

bool displayLooksFree(int number) {
    return !QFileInfo::exists(lockFileOf(number)) && !QFileInfo::exists(socketFileOf(number))
           && !abstractSocketListens(number);
}

// The pid the display's lock file names, 0 when there is none.
qint64 lockHolder(int number) {
    QFile lock(lockFileOf(number));
    return lock.open(QIODevice::ReadOnly) ? lock.readAll().trimmed().toLongLong() : 0;
}

// What xprop printed about the display's root window; null when it did not answer.
QByteArray rootProperties(const QString& display, const QStringList& arguments) {
    QProcess xprop;
    xprop.setProcessEnvironment(environmentFor(display));
    xprop.start(QStringLiteral("xprop"), QStringList{QStringLiteral("-root")} + arguments);
    if (!xprop.waitForFinished(5000) || xprop.exitStatus() != QProcess::NormalExit || xprop.exitCode() != 0)
        return {};
    QByteArray out = xprop.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

bool answers(const QString& display) {
    return !rootProperties(display, {QStringLiteral("-len"), QStringLiteral("0")}).isNull();
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

XSession::XSession(bool windowManager) {
    for (const char* tool : {"Xvfb", "xdotool", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            throw std::runtime_error(std::string(tool) + " is not installed (tools/setup-machine installs it)");
    startServer();
    if (!windowManager)
        return;
    windowManager_.setProgram(QStringLiteral("openbox"));
    windowManager_.setArguments({QStringLiteral("--sm-disable")});
    windowManager_.setProcessEnvironment(environmentFor(display_));
    windowManager_.setStandardOutputFile(QProcess::nullDevice());
    // The manager is running when it has named its check window on the root. One started
    // beside another program's may end at once without a word: it is started again.
    const bool managed = pollUntil(kStartMs, [&] {
        if (windowManager_.state() == QProcess::NotRunning)
            windowManager_.start();
        return rootProperties(display_, {QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains("window id");
    });
    if (!managed) {
        const std::string errors = windowManager_.readAllStandardError().toStdString();
        shutDown();
        throw std::runtime_error("openbox did not start: " + errors);
    }
}

XSession::~XSession() { shutDown(); }

void XSession::shutDown() {
    stop(windowManager_);
    stopServer(number_);
}

void XSession::stopServer(int number) {
    const qint64 pid = server_.processId();
    stop(server_);
    // A server killed before it cleaned up leaves its files; while the lock still names
    // it, no other server has taken the number since.
    if (pid > 0 && lockHolder(number) == pid) {
        QFile::remove(socketFileOf(number));
        QFile::remove(lockFileOf(number));
    }
}

void XSession::startServer() {
    QString errors;
    for (int number = kFirstDisplay; number <= kLastDisplay; ++number) {
        if (!displayLooksFree(number))
            continue;
        // -nopn: a server that cannot have every socket of the number gives up instead of
        // sharing it.
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QLatin1Char(':') + QString::number(number), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                              QStringLiteral("-nopn")});
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.start();
        if (!server_.waitForStarted(kStartMs))
            throw std::runtime_error("Xvfb did not start: " + server_.errorString().toStdString());
        const QString display = QLatin1Char(':') + QString::number(number);
        // Ours once its lock names it, and ready once it answers; a server that lost the
        // number to another ends at once.
        const bool ready = pollUntil(kStartMs, [&] {
            return server_.state() == QProcess::NotRunning
                   || (lockHolder(number) == server_.processId() && answers(display));
        });
        if (ready && server_.state() == QProcess::Running) {
            number_ = number;
            display_ = display;
            return;
        }
        stopServer(number);
        errors = QString::fromLocal8Bit(server_.readAllStandardError());
    }
    throw std::runtime_error("Xvfb found no free display: " + errors.toStdString());
}

bool XSession::xdotool(const QStringList& arguments, int timeoutMs) const {
    QProcess process;
    process.setProcessEnvironment(environmentFor(display_));
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void XSession::click(const QRect& target) const {
    const QPoint at = target.center();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

void XSession::move(const QRect& target) const {
    const QPoint at = target.center();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y())});
}

void XSession::doubleClick(const QRect& target) const {
    const QPoint at = target.center();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
}

void XSession::key(const QString& keys) const {
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), keys});
}

void XSession::type(const QString& text) const {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
}

bool XSession::waitForWindow(const QString& titlePattern, int timeoutMs) const {
    // A search fails at once when a window it looks at closes under it (the splash
    // screen's, say), so it is asked again until the deadline.
    return pollUntil(timeoutMs, [&] {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern},
                       timeoutMs);
    });
}

bool XSession::screenshot(const QString& path) const {
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        return false;
    QProcess import;
    import.setProcessEnvironment(environmentFor(display_));
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    return import.waitForFinished(30000) && import.exitCode() == 0;
}

} // namespace e2e
