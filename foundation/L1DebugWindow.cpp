/*
 * Sends trace text over a local socket to a listening window and keeps one client for the whole
 * program. The constructor connects, sends a first line and asks for the version, and from that
 * settles active_. After that the public calls pass through tracing() before they reach send(),
 * which clears active_ once the socket is no longer connected. A client does not connect a second
 * time: L1ReconnectDebugWindow puts a new one in its place, whose suspension count starts at 0
 * again.
 */
#include "foundation/L1DebugWindow.h"

#include "platform/TraceProtocol.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QThread>

namespace {

// The wait blocks the main thread, so this bounds the delay that making a client adds when
// connecting takes long.
constexpr int kConnectTimeoutMs = 300;
constexpr int kAnswerTimeoutMs = 2000;

// False also while no application object exists, so a client made that early gets no socket and
// stays inactive.
bool onMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

TL1DebugWindow::TL1DebugWindow(const QString& socketName)
    : applicationName_(QStringLiteral("Application unspecified")) {
    // A socket belongs to the thread that made it, and tracing to the main thread.
    if (!onMainThread())
        return;
    socket_ = std::make_unique<QLocalSocket>();
    socket_->connectToServer(socketName.isEmpty() ? platform::trace::socketName() : socketName);
    if (socket_->waitForConnected(kConnectTimeoutMs)) {
        // Goes straight to send() because Print() drops its text while active_ is still false.
        send("Print", QStringLiteral("Service running..."));
        active_ = socket_->state() == QLocalSocket::ConnectedState;
        // active_ has to be set before this call, since GetMajorVersion() returns 0 unless tracing
        // is on. A window that gives no answer also yields 0 and is turned away like one of major
        // version 1.
        if (active_ && GetMajorVersion() < 2) {
            const QString text = QStringLiteral("This version requires major version 2 of DebugWindow (or newer version).");
            Print(text);
            Warning(text);
            active_ = false;
        }
    }
    // Set last, so the warning above still carries "Application unspecified". A client made off
    // the main thread returns earlier and keeps that text.
    applicationName_ = QGuiApplication::applicationDisplayName();
}

TL1DebugWindow::~TL1DebugWindow() = default;

bool TL1DebugWindow::tracing() const {
    return active_ && suspended_ == 0 && onMainThread();
}

// Needs a socket, which a client made off the main thread lacks; callers check tracing() first, or
// have just connected.
void TL1DebugWindow::send(const char* method, const QString& text) {
    socket_->write(platform::trace::encodeMessage(QString::fromLatin1(method), text));
    socket_->flush();
    // A window closed under us ends tracing quietly: the user's work goes on.
    if (socket_->state() != QLocalSocket::ConnectedState)
        active_ = false;
}

void TL1DebugWindow::Print(const QString& text) {
    if (tracing())
        send("Print", text);
}

void TL1DebugWindow::Warning(const QString& text) {
    if (tracing())
        send("Warning", text + QStringLiteral("   [") + applicationName_ + QLatin1Char(']'));
}

void TL1DebugWindow::xBegin(const QString& text) {
    if (tracing())
        send("xBegin", text);
}

void TL1DebugWindow::xEnd(const QString& text) {
    if (tracing())
        send("xEnd", text);
}

void TL1DebugWindow::Suspend() {
    if (onMainThread())
        ++suspended_;
}

void TL1DebugWindow::Resume() {
    if (onMainThread() && suspended_ > 0)
        --suspended_;
}

int TL1DebugWindow::GetMajorVersion() {
    if (!tracing())
        return 0;
    send(platform::trace::kVersionQuery, QString());
    // Data that does not yet yield a version sends the loop round again, and each round may wait
    // the full 2000 ms. A timeout or a lost connection ends it with 0.
    while (active_ && socket_->waitForReadyRead(kAnswerTimeoutMs))
        if (const std::optional<int> version = platform::trace::readAnswer(*socket_))
            return *version;
    return 0;
}

namespace {

std::unique_ptr<TL1DebugWindow>& programClient() {
    static std::unique_ptr<TL1DebugWindow> client;
    return client;
}

void makeProgramClient(const QString& socketName) {
    std::unique_ptr<TL1DebugWindow>& client = programClient();
    if (!client)
        // Goes with the application, whose event machinery its socket uses.
        qAddPostRoutine([] { programClient().reset(); });
    // The new client has made its connection attempt before the assignment destroys the old one.
    // The cleanup routine above is registered only when no client exists, so reconnecting does not
    // add another.
    client = std::make_unique<TL1DebugWindow>(socketName);
}

} // namespace

TL1DebugWindow& L1DebugWindow() {
    // Other threads trace nothing: they get a client that never connects, so the
    // program's own client is still made, and connected, on the main thread.
    if (!onMainThread()) {
        static TL1DebugWindow offMainThread;
        return offMainThread;
    }
    if (!programClient())
        makeProgramClient({});
    return *programClient();
}

void L1ReconnectDebugWindow(const QString& socketName) {
    if (onMainThread())
        makeProgramClient(socketName);
}
