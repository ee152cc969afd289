#include "tests/e2e/XSession.h"

#include "tests/e2e/Polling.h"

#include <QStandardPaths>

#include <stdexcept>

namespace e2e {

namespace {

constexpr int kStartMs = 30000;

QProcessEnvironment environmentFor(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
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
    // Xvfb picks a free display itself and writes its number to the given descriptor.
    server_.setProgram(QStringLiteral("Xvfb"));
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    QByteArray number;
    const bool started = pollUntil(kStartMs, [&] {
        server_.waitForReadyRead(100);
        number += server_.readAllStandardOutput();
        return number.contains('\n') || server_.state() == QProcess::NotRunning;
    });
    if (!started || !number.contains('\n'))
        throw std::runtime_error("Xvfb did not start: " + server_.readAllStandardError().toStdString());
    display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    if (!windowManager)
        return;
    windowManager_.setProgram(QStringLiteral("openbox"));
    windowManager_.setArguments({QStringLiteral("--sm-disable")});
    windowManager_.setProcessEnvironment(environmentFor(display_));
    windowManager_.setStandardOutputFile(QProcess::nullDevice());
    windowManager_.start();
    // The manager is running when it has named its check window on the root.
    const bool managed = pollUntil(kStartMs, [&] {
        QProcess xprop;
        xprop.setProcessEnvironment(environmentFor(display_));
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        xprop.waitForFinished(5000);
        return xprop.readAllStandardOutput().contains("window id");
    });
    if (!managed)
        throw std::runtime_error("openbox did not start: " + windowManager_.readAllStandardError().toStdString());
}

XSession::~XSession() {
    stop(windowManager_);
    stop(server_);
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
