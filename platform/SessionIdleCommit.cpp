// The end of blocks that only read, once the session has been idle a while: a block
// left open pins the server's oldest visible transaction (VACUUM cannot clean behind
// it), and servers that set idle_in_transaction_session_timeout end such sessions.
#include "platform/DatabaseError.h"
#include "platform/Session.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>
#include <libpq-fe.h>

namespace platform {

namespace {

// Whether the block got a transaction id, and whether cursors declared in it are
// open (a dataset closes its cursor once it has read every row, or when it closes;
// cursors that outlived an earlier commit were declared before the block began).
const char kIdleBlockQuery[] =
    "select pg_current_xact_id_if_assigned() is not null, "
    "exists (select from pg_cursors where creation_time >= transaction_timestamp())";

} // namespace

void Session::setIdleCommitDelays(int reads, int cursors) {
    std::lock_guard lock(mutex_);
    readsIdleMs_ = qMax(1, reads);
    cursorsIdleMs_ = qMax(readsIdleMs_, cursors);
    // Polled at half the short delay: a block ends between one and one and a half
    // delays after the session's last statement.
    const int interval = qMax(1, readsIdleMs_ / 2);
    if (QThread::currentThread() == thread()) idleTimer_->setInterval(interval);
    else QMetaObject::invokeMethod(idleTimer_, [t = idleTimer_, interval] { t->setInterval(interval); }, Qt::QueuedConnection);
}

// Called under the session's lock when a block opens. A thread without an event
// loop never runs the check; its blocks stay open until the caller ends them.
void Session::armIdleCheck() {
    if (idleArmed_ || !QAbstractEventDispatcher::instance(thread())) return;
    idleArmed_ = true;
    idleSeen_ = statements_;
    idleAsked_ = false;
    idleSince_.start();
    if (QThread::currentThread() == thread()) {
        idleTimer_->start();
    } else {
        QMetaObject::invokeMethod(idleTimer_, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    }
}

void Session::checkIdleBlock() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;   // another thread is using the session
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) != PQTRANS_INTRANS) {
        if (!blockOpen()) {
            idleTimer_->stop();
            idleArmed_ = false;
        }
        return;
    }
    if (statements_ != idleSeen_) {
        idleSeen_ = statements_;
        idleSince_.start();
        idleAsked_ = false;
        return;
    }
    const qint64 idle = idleSince_.elapsed();
    if (idle < readsIdleMs_ || pending_ || !savepoints_.isEmpty()) return;
    try {
        closeCursorsNow();   // closed datasets' cursors must not keep the block open
        if (!idleAsked_) {
            const PgResult r = exec(QString::fromLatin1(kIdleBlockQuery));
            idleAsked_ = true;
            idleHasId_ = r.value(0, 0).toBool();
            idleHasCursors_ = r.value(0, 1).toBool();
        }
        if (idleHasId_ || (idleHasCursors_ && idle < cursorsIdleMs_)) return;
        endBlock("commit");
    } catch (const DatabaseError&) {
        return;   // a lost connection: the caller's next call reports it
    }
    idleTimer_->stop();
    idleArmed_ = false;
}

} // namespace platform
