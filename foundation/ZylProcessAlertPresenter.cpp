#include "foundation/ZylProcessAlertPresenter.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZylPrivateFile.h"
#include "foundation/ZYL_Errors.h"
#include "platform/alertbox/AlertBoxProtocol.h"

#include <QProcess>

// This C library's header declares its functions without C linkage.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

TZylProcessAlertPresenter::TZylProcessAlertPresenter(const QString& source) : source_(source) {}

bool TZylProcessAlertPresenter::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylAlertPresenter>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
}

// Under lock_.
QString TZylProcessAlertPresenter::program() {
    if (program_.isEmpty())
        program_ = ZylWritePrivateExecutable(source_, QStringLiteral("zylalertbox"));
    return program_;
}

TZylAlertAnswer TZylProcessAlertPresenter::Present(TZylAlertKind kind, const QString& caption, const QString& text) {
    const bool blocking = kind == TZylAlertKind::Blocking;
    const TZylAlertAnswer none = blocking ? TZylAlertAnswer::Retry : TZylAlertAnswer::OK;
    QProcess box;
    int pidfd = -1;
    {
        std::lock_guard lock(lock_);
        if (aborted_)
            return none;
        try {
            box.setProgram(program());
        } catch (const Exception& e) {
            L1DebugWindow().Warning(e.message());
            return none;
        }
        box.setArguments({blocking ? alertbox::blockingKind() : alertbox::broadcastKind(), caption, text});
        // The signal comes when the thread that started the box ends: the listener
        // threads live as long as the program's monitor.
        box.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        box.setProcessChannelMode(QProcess::ForwardedChannels);
        box.start();
        if (!box.waitForStarted(-1)) {
            L1DebugWindow().Warning(QStringLiteral("Kan ikke vise varselet [%1]: %2").arg(caption, box.errorString()));
            return none;
        }
        // A descriptor, not the number: once the box is reaped its number may name
        // another process, which Abort must not signal.
        pidfd = ::pidfd_open(pid_t(box.processId()), 0);
        if (pidfd >= 0)
            running_.push_back(pidfd);
    }
    box.waitForFinished(-1);
    if (pidfd >= 0) {
        std::lock_guard lock(lock_);
        running_.erase(std::find(running_.begin(), running_.end(), pidfd));
        ::close(pidfd);
    }
    if (box.exitStatus() != QProcess::NormalExit)
        return none;
    switch (box.exitCode()) {
    case alertbox::kExitCancel:
        return blocking ? TZylAlertAnswer::Cancel : none;
    case alertbox::kExitOK:
    case alertbox::kExitRetry:
    default:
        return none;
    }
}

void TZylProcessAlertPresenter::Abort() {
    std::lock_guard lock(lock_);
    aborted_ = true;
    for (const int pidfd : running_)
        ::pidfd_send_signal(pidfd, SIGTERM, nullptr, 0);
}
