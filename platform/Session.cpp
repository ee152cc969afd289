#include "platform/Session.h"

#include "platform/BindParser.h"
#include "platform/DatabaseError.h"
#include "platform/PgConnect.h"
#include "platform/PgConnectAhead.h"
#include "platform/PgParameters.h"
#include "platform/PgPipeline.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>

namespace platform {

namespace {

// The count of rows changed in user tables (zyl_metadata.changed_rows), and the question
// whether statements since the last answer wrote (zyl_metadata.changed_rows_if_written:
// the newest transaction id handed out so far, and the count once any id was handed out
// after the one the client passes; a statement that writes takes a new one). Both
// prepared once per connection. The question is asked when someone needs the answer, once
// for every statement since the last, not after each. Its routine is called only while
// the transaction has an id: a plan that reads pg_class, even one never run, costs its
// executor start and locks. `offset 0` keeps the routine called once for both columns.
const char kPrepareCounters[] =
    "prepare zyl_changed_rows as select zyl_metadata.changed_rows(); "
    "prepare zyl_changed_rows_if_written(xid) as select (q.r).newest, (q.r).changed "
    "from (select case when pg_current_xact_id_if_assigned() is null then null "
    "else zyl_metadata.changed_rows_if_written($1) end r offset 0) q; "
    "prepare zyl_table_write_locks as select zyl_metadata.holds_table_write_locks()";
const char kCounterQuery[] = "execute zyl_changed_rows";
const char kQuestion[] = "zyl_changed_rows_if_written";

// The guard's own commands, prepared once per connection by name in the protocol (SQL
// "prepare" takes no transaction commands): the server then skips parsing them.
const struct { const char* name; const char* sql; } kGuardCommands[] = {
    {"zyl_begin", "begin"},
    {"zyl_savepoint", "savepoint zyl_statement"},
    {"zyl_release", "release savepoint zyl_statement"},
};
// The question's `seen` that forces the count: after a rollback the rows it undid still count.
const char kForcedCount[] = "0";

// The session settings that survive a rollback, as Oracle session settings do.
const char* const kKeptSettings[] = {"search_path", "zyl.enabled_roles", "application_name", "zyl.nls_language",
                                     "lock_timeout"};

// The program's words for a connection the server ended, before the server's own text.
const char kConnectionLost[] = "Forbindelsen til databasen ble brutt.";
const char kWorkLost[] = "Forbindelsen til databasen ble brutt. Endringar som ikkje var lagra, er tapte.";
const char kRenewFailed[] = "Forbindelsen til databasen ble brutt, og ny pålogging lyktes ikke. "
                            "Programmet prøver igjen neste gang databasen trengs.";

DatabaseError connectionError(const char* words, const QString& serverText) {
    QString text = QString::fromUtf8(words);
    if (!serverText.isEmpty()) text += QStringLiteral("\n\n") + serverText;
    return DatabaseError(text, QStringLiteral("08006"));
}

bool succeeded(const PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY;
}

void ignoreNotice(void*, const char*) {}

// What every connection of a session needs before its first statement: its encoding,
// the changed-rows counts and the guard's commands. Raises DatabaseError.
void setUpConnection(PGconn* conn) {
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    PQsetClientEncoding(conn, "UTF8");
    const PgResult counters(PQexec(conn, kPrepareCounters));
    if (counters.isNull() || PQstatus(conn) != CONNECTION_OK) throw DatabaseError::fromConnection(conn);
    if (!succeeded(counters.raw())) throw DatabaseError::fromResult(counters.raw());
    for (const auto& command : kGuardCommands) {
        const PgResult prepared(PQprepare(conn, command.name, command.sql, 0, nullptr));
        if (prepared.isNull()) throw DatabaseError::fromConnection(conn);
        if (!succeeded(prepared.raw())) throw DatabaseError::fromResult(prepared.raw());
    }
}

// A new server process pays for its first count of changed rows (the routine compiled,
// pg_class read into its caches: 12 to 20 ms) at the session's first block; a connection
// opened ahead pays it on its own thread, while the program has other work to do.
void setUpConnectionAhead(PGconn* conn) {
    setUpConnection(conn);
    PQclear(PQexec(conn, kCounterQuery));
}

// The attempt made before any session, until the first session that connects ahead takes it.
std::mutex firstAttemptMutex;
std::unique_ptr<ConnectAhead> firstAttempt;

// A command that reports rows it inserted, updated or deleted has written.
bool wroteRows(const PGresult* r) {
    const QByteArray tag(PQcmdStatus(const_cast<PGresult*>(r)));
    const bool writing = tag.startsWith("INSERT ") || tag.startsWith("UPDATE ") || tag.startsWith("DELETE ")
                         || tag.startsWith("MERGE ");
    return writing && QByteArray(PQcmdTuples(const_cast<PGresult*>(r))).toLongLong() > 0;
}

// The busy cursor, shown only on the GUI thread and stacked by Qt.
class WaitCursor {
public:
    explicit WaitCursor(bool wanted)
        : shown_(wanted && qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                 && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        if (shown_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (shown_) QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown_;
};

QString checkedSavepointName(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!identifier.match(name).hasMatch())
        throw Exception(QStringLiteral("Ugyldig navn på lagringspunkt: \"%1\"").arg(name));
    return name.toLower();
}

} // namespace

// Marks the time a user statement is on its way or runs, the only time a cancel may be
// sent. A cancel asked for before the statement's savepoint stands is kept and sent
// once it does. The mark ends only once a cancel being sent has returned from
// PQcancel: the server has then signalled the backend, and a backend that waits for
// its next command drops the signal, so it cannot stop a command sent afterwards.
class Session::Running {
public:
    // `savepointStands`: false while the statement savepoint is still on its way.
    Running(Session& session, bool savepointStands) : session_(session) {
        std::lock_guard lock(session_.cancelMutex_);
        session_.onItsWay_ = true;
        session_.running_ = savepointStands;
        // A Stop kept since refuseIfStopKept() looked: the cancel goes once the savepoint stands.
        if (!savepointStands && std::exchange(session_.stopKept_, false)) session_.cancelAsked_ = true;
    }
    void savepointStands() {
        std::lock_guard lock(session_.cancelMutex_);
        session_.running_ = true;
        if (std::exchange(session_.cancelAsked_, false)) session_.sendCancel();
    }
    ~Running() {
        std::lock_guard lock(session_.cancelMutex_);
        session_.onItsWay_ = session_.running_ = session_.cancelAsked_ = false;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    Session& session_;
};

// The results of a statement run under the statement savepoint, or of one that opened
// the block and so needs none: its failure ends the block, which held nothing before it.
struct Session::Guarded {
    bool opened = false;    // the statement opened the block
    bool followed = false;  // a second statement was sent after the first
    PgResult begun;
    PgResult baseline;
    PgResult statement;
    PgResult followUp;
    PgResult released;
    PgStatementCache::Plan plan;   // how the statement went: unnamed, prepared, or by name
};

Session::Session(QObject* parent) : QObject(parent), idleTimer_(new QTimer(this)) {
    idleTimer_->setInterval(readsIdleMs_ / 2);
    connect(idleTimer_, &QTimer::timeout, this, &Session::checkIdleBlock);
}

Session::~Session() {
    std::lock_guard lock(mutex_);
    closeConnection();
}

// ---------------------------------------------------------------- logon

std::shared_future<void> Session::connectAhead(std::shared_future<void> after) {
    std::lock_guard lock(mutex_);
    if (conn_) return {};
    {
        std::lock_guard first(firstAttemptMutex);
        connectAhead_ = std::move(firstAttempt);
    }
    // The connection is set up on its thread too: the logon that takes it has no round trip left.
    if (!connectAhead_)
        connectAhead_ = std::make_unique<ConnectAhead>(logonUsername_, logonPassword_, logonDatabase_,
                                                       setUpConnectionAhead, std::move(after));
    return connectAhead_->loggedOn();
}

void Session::connectAheadOfSessions(const QString& username, const QString& password, const QString& database) {
    std::lock_guard first(firstAttemptMutex);
    firstAttempt = std::make_unique<ConnectAhead>(username, password, database, setUpConnectionAhead);
}

void Session::logOn() {
    std::lock_guard lock(mutex_);
    if (conn_) {
        noticeClosedConnection();
        if (PQstatus(conn_) == CONNECTION_OK) return;
        loseConnection(workOpen());   // a dead connection: log on anew
    }
    const bool renewing = lost_;
    if (beforeLogOn) beforeLogOn(this);
    if (const std::unique_ptr<ConnectAhead> ahead = std::move(connectAhead_))
        conn_ = ahead->take(logonUsername_, logonPassword_, logonDatabase_);
    const bool setUpAhead = conn_ != nullptr;
    if (!conn_) conn_ = openConnection(logonUsername_, logonPassword_, logonDatabase_);
    backendPid_ = PQbackendPID(conn_);
    setCancel(PQgetCancel(conn_));
    try {
        if (!setUpAhead) setUpConnection(conn_);
    } catch (...) {
        closeConnection();
        throw;
    }
    ++serial_;
    lost_ = false;
    if (afterLogOn) afterLogOn(this);
    // What the lost connection had set as the last block ended: schema, roles, names.
    if (renewing) restoreSettings(keptSettings_);
    if (onChange) onChange(this);
    if (renewing) emit connectionRenewed();
}

void Session::logOff() {
    std::lock_guard lock(mutex_);
    const bool wasLost = std::exchange(lost_, false);
    keptSettings_.clear();
    if (!conn_) {
        if (wasLost && onChange) onChange(this);
        return;
    }
    closeConnection();
    if (onChange) onChange(this);
}

void Session::closeConnection() {
    if (!conn_) return;
    // The server would roll back too; saying so ends the work at once.
    if (PQstatus(conn_) == CONNECTION_OK && blockOpen()) PQclear(PQexec(conn_, "rollback"));
    setCancel(nullptr);
    PQfinish(conn_);
    conn_ = nullptr;
    backendPid_ = 0;
    pending_ = unasked_ = false;
    baseline_ = 0;
    newestId_ = QByteArrayLiteral("0");
    savepoints_.clear();
    cursorsToClose_.clear();
    statementCache_.forgetAll();
}

void Session::setConnected(bool connected) {
    if (connected) logOn();
    else logOff();
}

bool Session::isConnected() const { return conn_ != nullptr || lost_; }

bool Session::lostWithWork(unsigned serial) {
    std::lock_guard lock(mutex_);
    dropDeadConnection();
    return lostWithWork_.contains(serial);
}

DatabaseError Session::lostWorkError(const QString& serverText) { return connectionError(kWorkLost, serverText); }

// Work the connection holds: changes, savepoints, a transaction id (row locks take one),
// or statements that may have written (unless the idle check has since found the block
// without a transaction id).
bool Session::workOpen() const {
    if (pending_ || !savepoints_.isEmpty() || newestId_ != "0") return true;
    return unasked_ && !(idleAsked_ && !idleHasId_ && statements_ == idleSeen_);
}

// The dead connection goes; the next use logs on anew, with a connection opened ahead
// meanwhile. The error tells whether work went with it.
DatabaseError Session::loseConnection(bool work) {
    const QString serverText = DatabaseError::fromConnection(conn_).message();
    if (work) lostWithWork_.append(serial_);
    closeConnection();
    lost_ = true;
    connectAhead();
    return connectionError(work ? kWorkLost : kConnectionLost, serverText);
}

// Closes a connection the server ended. Its work, when it held any, is raised here,
// once; without work the caller goes on (true: the connection went).
bool Session::dropDeadConnection() {
    if (!conn_) return false;
    noticeClosedConnection();
    if (PQstatus(conn_) == CONNECTION_OK) return false;
    const bool work = workOpen();
    const DatabaseError lost = loseConnection(work);
    if (work) throw lost;
    return true;
}

// A call that finds the connection gone while it runs raises the loss in the program's
// words; the statement is never sent again: the next call connects anew.
template <class Work>
auto Session::live(Work&& work) -> decltype(work()) {
    requireConnection();
    const bool hadWork = workOpen();
    try {
        return work();
    } catch (const DatabaseError&) {
        if (!conn_ || PQstatus(conn_) == CONNECTION_OK) throw;
        throw loseConnection(hadWork);
    }
}

bool Session::checkConnection() {
    std::lock_guard lock(mutex_);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return false;
    PGresult* r = PQexec(conn_, "select 1");
    const bool ok = r && PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return ok && PQstatus(conn_) == CONNECTION_OK;
}

void Session::setCancel(PGcancel* cancel) {
    std::lock_guard lock(cancelMutex_);
    if (cancel_) PQfreeCancel(cancel_);
    cancel_ = cancel;
}

void Session::breakExecution() {
    std::lock_guard lock(cancelMutex_);
    if (running_) sendCancel();
    else if (onItsWay_) cancelAsked_ = true;
    else if (inStopSpan_) stopKept_ = true;
}

// Checked before anything of a statement is sent, so that a refused statement leaves
// nothing behind on the connection.
void Session::refuseIfStopKept() {
    std::lock_guard lock(cancelMutex_);
    if (std::exchange(stopKept_, false))
        throw DatabaseError(QStringLiteral("Operasjon avbrutt av brukaren"), QStringLiteral("57014"));
}

Session::StopSpan::StopSpan(Session& session) : session_(session) {
    std::lock_guard lock(session_.cancelMutex_);
    session_.inStopSpan_ = true;
    session_.stopKept_ = false;
}

Session::StopSpan::~StopSpan() {
    std::lock_guard lock(session_.cancelMutex_);
    session_.inStopSpan_ = session_.stopKept_ = false;
}

void Session::sendCancel() {
    if (!cancel_) return;
    char error[256];
    PQcancel(cancel_, error, sizeof error);
}

void Session::requireConnection() {
    dropDeadConnection();
    if (conn_) return;
    if (!lost_) throw DatabaseError(QStringLiteral("Ikke logget på databasen"), QStringLiteral("08003"));
    try {
        logOn();
    } catch (const DatabaseError& e) {
        throw connectionError(kRenewFailed, e.message());
    }
}

bool Session::blockOpen() const { return conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE; }

// ---------------------------------------------------------------- running statements

PgResult Session::exec(const QString& sql) {
    PgResult r(PQexec(conn_, sql.toUtf8().constData()));
    if (r.isNull() || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError::fromConnection(conn_);
    if (!succeeded(r.raw())) throw DatabaseError::fromResult(r.raw());
    return r;
}

// Back to the statement savepoint, which then goes.
void Session::undoStatement() {
    exec(QStringLiteral("rollback to savepoint zyl_statement; release savepoint zyl_statement"));
}

// A NULL count: nothing was written since the last one. The newest id handed out is
// kept for the next question.
void Session::takeNewest(const PgResult& answer) {
    if (!answer.valueIsNull(0, 0)) newestId_ = answer.text(0, 0).toLatin1();
}

void Session::takeBaseline(const PgResult& count) {
    takeNewest(count);
    if (!count.valueIsNull(0, 1)) baseline_ = count.value(0, 1).toLongLong();
}

void Session::openBlockIfNone() {
    if (blockOpen()) return;
    // The server's counts may still hold earlier transactions' rows that it has not
    // yet reported, so the count at the start is the zero point.
    baseline_ = exec(QStringLiteral("begin; ") + QLatin1String(kCounterQuery)).value(0, 0).toLongLong();
    blockOpened();
}

// A new block holds no work and no savepoints yet, and is watched for idling.
void Session::blockOpened() {
    cursorsToClose_.clear();
    pending_ = unasked_ = false;
    newestId_ = QByteArrayLiteral("0");
    savepoints_.clear();
    armIdleCheck();
}

void Session::setStatementLog(std::function<void(const SentStatement&)> log) {
    std::lock_guard lock(mutex_);
    statementLog_ = std::move(log);
}

void Session::logSent(const QByteArray& sql, const PgParameters* params, bool withPrevious, bool describeOnly) {
    if (statementLog_)
        statementLog_({sql, params ? params->sent() : std::vector<EncodedValue>(), withPrevious, describeOnly});
}

// Sends one statement outside the guard (at top level for a caller, or settings restored).
// Untyped parameters the server cannot place ("select :x", ":x is null") are sent
// again as text.
PgResult Session::run(const QString& sql, const QList<BoundValue>& params, bool forCaller) {
    PgParameters parameters(params);
    const QByteArray text = sql.toUtf8();
    auto send = [&] {
        if (forCaller) logSent(text, &parameters, false);
        return PgResult(PQexecParams(conn_, text.constData(), parameters.count(), parameters.types(),
                                     parameters.values(), parameters.lengths(), parameters.formats(), 0));
    };
    PgResult r = send();
    if (parameters.retypeAfter(r.raw())) r = send();
    return r;
}

// The statement savepoint, the statement (and the one that follows it, when given) and
// the release, in one round trip. Only once the savepoint stands may a cancel be sent,
// and only until the statement's result is in: a cancel that still lands on the release
// fails it inside the savepoint, and settle() undoes the statement. A statement that
// opens the block goes without savepoint and release (begin, the count that is the
// block's zero point, the statement): a failure, a cancel's included, rolls back a block
// that held nothing else, so the cancel may go at once and the result comes in one piece.
Session::Guarded Session::sendGuarded(const QByteArray& sql, const PgParameters& params, bool setSavepoint,
                                      const QByteArray& followUp) {
    refuseIfStopKept();
    Guarded g;
    g.opened = setSavepoint && !blockOpen();
    if (g.opened) blockOpened();
    const bool savepoint = setSavepoint && !g.opened;
    PgPipeline pipeline(conn_);
    if (g.opened) {
        pipeline.addPrepared("zyl_begin");
        pipeline.addPrepared("zyl_changed_rows");
    }
    // Cursors left to close go first, under a savepoint of their own, and with them the
    // session's own deallocates of statements it prepared: when a cursor is gone already,
    // the cursors are closed one by one and the statement is sent again.
    const QStringList closing = savepoint ? std::exchange(cursorsToClose_, {}) : QStringList();
    const QList<QByteArray> deallocating = savepoint ? statementCache_.takeEvicted() : QList<QByteArray>();
    const qsizetype leftovers = closing.size() + deallocating.size();
    if (leftovers > 0) {
        pipeline.addPrepared("zyl_savepoint");
        for (const QString& name : closing) {
            const QByteArray close = (QStringLiteral("close ") + name).toUtf8();
            pipeline.add(close.constData());
            logSent(close, nullptr, &name != &closing.first());
        }
        for (const QByteArray& name : deallocating) pipeline.add(("deallocate " + name).constData());
        pipeline.addPrepared("zyl_release");
    }
    if (savepoint) {
        pipeline.addPrepared("zyl_savepoint");
        pipeline.flushRequest();
    }
    g.plan = statementCache_.planFor(sql, params.types(), params.count());
    if (g.plan.prepare) pipeline.prepare(g.plan.name, sql, params);
    if (g.plan.name.isEmpty()) pipeline.add(sql, params);
    else pipeline.addPrepared(g.plan.name, params);
    logSent(sql, &params, !closing.isEmpty());
    if (!followUp.isEmpty()) {
        pipeline.add(followUp.constData());
        logSent(followUp, nullptr, true);
    }
    if (!g.opened) pipeline.addPrepared("zyl_release");
    std::optional<Running> running(std::in_place, *this, !setSavepoint);
    pipeline.send();
    if (leftovers > 0) {
        bool closed = true;
        for (qsizetype i = 0; i < leftovers + 2; ++i) {
            const PgResult r = pipeline.next();
            if (r.isNull() || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError::fromConnection(conn_);
            closed = closed && succeeded(r.raw());
        }
        if (!closed) {
            running.reset();
            pipeline.finish();
            undoStatement();
            // A statement the server lost needs no deallocate; one it still has stays until the
            // connection ends.
            cursorsToClose_ = closing;
            closeCursorsNow();
            return sendGuarded(sql, params, setSavepoint, followUp);
        }
    }
    if (g.opened) {
        running->savepointStands();   // nothing to wait for
        g.begun = pipeline.next();
        g.baseline = pipeline.next();
    }
    if (savepoint) {
        const PgResult r = pipeline.next();
        if (r.isNull() || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError::fromConnection(conn_);
        if (!succeeded(r.raw())) throw DatabaseError::fromResult(r.raw());
        running->savepointStands();
    }
    PgResult preparing = g.plan.prepare ? pipeline.next() : PgResult();
    g.statement = pipeline.next();
    if (g.plan.prepare) {
        // A text the server cannot parse fails at its prepare; the run after it is aborted.
        if (!preparing.isNull() && succeeded(preparing.raw())) statementCache_.prepared(g.plan);
        else g.statement = std::move(preparing);
    }
    g.followed = !followUp.isEmpty();
    if (g.followed) g.followUp = pipeline.next();
    running.reset();
    if (!g.opened) g.released = pipeline.next();
    pipeline.finish();
    return g;
}

PgResult Session::runGuarded(const QString& sql, const QList<BoundValue>& params, const QString& followUp) {
    PgParameters parameters(params);   // a value that does not fit raises before anything is sent
    const QByteArray text = sql.toUtf8();
    const QByteArray then = followUp.toUtf8();
    Guarded g = sendGuarded(text, parameters, true, then);
    if (parameters.retypeAfter(g.statement.raw()) || preparationLost(g)) {
        if (g.opened) {
            endBlock("rollback");
            g = sendGuarded(text, parameters, true, then);
        } else {
            exec(QStringLiteral("rollback to savepoint zyl_statement"));
            g = sendGuarded(text, parameters, false, then);
        }
    }
    return settle(std::move(g));
}

// Several statements go by the simple protocol, which a pipeline does not take: the
// savepoint first, so that a cancel can only stop the text, then the release.
PgResult Session::runScriptGuarded(const QString& script) {
    refuseIfStopKept();
    openBlockIfNone();
    closeCursorsNow();
    exec(QStringLiteral("savepoint zyl_statement"));
    Guarded g;
    const QByteArray text = script.toUtf8();
    logSent(text, nullptr, false);
    {
        Running running(*this, true);
        g.statement = PgResult(PQexec(conn_, text.constData()));
    }
    if (!g.statement.isNull() && succeeded(g.statement.raw()))
        g.released = PgResult(PQexecPrepared(conn_, "zyl_release", 0, nullptr, nullptr, nullptr, 0));
    return settle(std::move(g));
}

// Keeps the flag and hands back the statement's result; or, when the statement or the
// release failed (a cancel that came late fails the release), rolls back to the
// statement savepoint (or the block the statement opened) and raises the error.
PgResult Session::settle(Guarded g) {
    const PgResult* failed = nullptr;
    const bool followed = g.followed;
    for (const PgResult* r : {&g.begun, &g.baseline, &g.statement, &g.followUp, &g.released}) {
        if ((r == &g.followUp && !followed) || ((r == &g.begun || r == &g.baseline) && !g.opened)
            || (r == &g.released && g.opened))
            continue;
        if (r->isNull() || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError::fromConnection(conn_);
        if (!succeeded(r->raw())) {
            failed = r;
            break;
        }
    }
    if (!failed) {
        // The server's counts may still hold earlier transactions' rows that it has not
        // yet reported, so the count at the block's start is the zero point.
        if (g.opened) baseline_ = g.baseline.value(0, 0).toLongLong();
        if (wroteRows(g.statement.raw()) || (followed && wroteRows(g.followUp.raw()))) pending_ = true;
        else if (!pending_) unasked_ = true;
        return std::move(followed ? g.followUp : g.statement);
    }
    const DatabaseError error = DatabaseError::fromResult(failed->raw());
    if (g.opened) {
        endBlock("rollback");
        throw error;
    }
    undoStatement();
    settleAfterUndo();
    throw error;
}

// What a rollback undid still counts on the server, so the count is taken as the new
// zero point, but only once the unasked statements before it are known to have written
// nothing. When ids were handed out since the last answer and the count grew, the count
// cannot tell their rows from the undone ones; a lock that writing a table takes, still
// held, tells that they wrote (the rolled-back statement's locks went with it).
void Session::settleAfterUndo() {
    if (pending_) return;
    if (std::exchange(unasked_, false) && countGrewSinceAnswer()
        && askGuarded("zyl_table_write_locks").value(0, 0).toBool()) {
        pending_ = true;
        return;
    }
    takeBaseline(askGuarded(kQuestion, kForcedCount));
}

void Session::settlePending() {
    if (pending_ || !std::exchange(unasked_, false) || !blockOpen()) return;
    pending_ = countGrewSinceAnswer();
}

// The question for the statements since the last answer: whether the count of changed
// rows grew past the zero point.
bool Session::countGrewSinceAnswer() {
    const PgResult answer = askGuarded(kQuestion, newestId_);
    takeNewest(answer);
    return !answer.valueIsNull(0, 1) && answer.value(0, 1).toLongLong() > baseline_;
}

// One of the session's own prepared questions, under the statement savepoint: one that
// fails (a statement timeout, say) must not abort the user's block. Raises DatabaseError.
PgResult Session::askGuarded(const char* prepared, const QByteArray& parameter) {
    PgResult results[3];
    {
        PgPipeline pipeline(conn_);
        pipeline.addPrepared("zyl_savepoint");
        if (parameter.isNull()) pipeline.addPrepared(prepared);
        else pipeline.addPrepared(prepared, parameter);
        pipeline.addPrepared("zyl_release");
        pipeline.send();
        for (PgResult& r : results) {
            r = pipeline.next();
            if (r.isNull() || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError::fromConnection(conn_);
        }
        pipeline.finish();
    }
    for (const PgResult& r : results) {
        if (succeeded(r.raw())) continue;
        const DatabaseError error = DatabaseError::fromResult(r.raw());
        if (&r != &results[0]) undoStatement();
        throw error;
    }
    return std::move(results[1]);
}

PgResult Session::execute(const QString& sql, const QList<BoundValue>& params) {
    std::lock_guard lock(mutex_);
    return live([&] {
        ++statements_;
        if (routeTransactionStatement(sql)) return PgResult();
        WaitCursor cursor(sqlWaitCursor_);
        return runGuarded(sql, params);
    });
}

PgResult Session::executeThen(const QString& sql, const QList<BoundValue>& params, const QString& followUp) {
    std::lock_guard lock(mutex_);
    return live([&] {
        statements_ += 2;
        WaitCursor cursor(sqlWaitCursor_);
        return runGuarded(sql, params, followUp);
    });
}

PgResult Session::executeScript(const QString& script) {
    std::lock_guard lock(mutex_);
    return live([&] {
        ++statements_;
        WaitCursor cursor(sqlWaitCursor_);
        return runScriptGuarded(script);
    });
}

PgResult Session::executeUnguarded(const QString& sql, const QList<BoundValue>& params) {
    std::lock_guard lock(mutex_);
    return live([&] { return runUnguarded(sql, params); });
}

PgResult Session::runUnguarded(const QString& sql, const QList<BoundValue>& params) {
    ++statements_;
    if (blockOpen()) return runGuarded(sql, params);
    refuseIfStopKept();
    PgResult r;
    {
        Running running(*this, true);   // nothing of the session's own runs with it
        r = run(sql, params, true);
    }
    if (r.isNull() || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError::fromConnection(conn_);
    if (!succeeded(r.raw())) throw DatabaseError::fromResult(r.raw());
    return r;
}

// Parse and describe of the unnamed statement, nothing executed. In an open block the
// statement savepoint stands around it: a text the server refuses would otherwise
// abort the user's work.
PgResult Session::describe(const QString& sql, const QList<BoundValue>& params) {
    std::lock_guard lock(mutex_);
    return live([&] { return describeUnnamed(sql, params); });
}

PgResult Session::describeUnnamed(const QString& sql, const QList<BoundValue>& params) {
    ++statements_;
    refuseIfStopKept();
    const bool guarded = blockOpen();
    if (guarded) {
        closeCursorsNow();
        exec(QStringLiteral("savepoint zyl_statement"));
    }
    PgParameters parameters(params);
    const QByteArray text = sql.toUtf8();
    PgResult prepared;
    PgResult described;
    {
        Running running(*this, true);
        auto prepare = [&] {
            logSent(text, &parameters, false, true);
            return PgResult(PQprepare(conn_, "", text.constData(), parameters.count(), parameters.types()));
        };
        prepared = prepare();
        if (parameters.retypeAfter(prepared.raw())) prepared = prepare();
        if (!prepared.isNull() && succeeded(prepared.raw())) described = PgResult(PQdescribePrepared(conn_, ""));
    }
    const PgResult& last = described.isNull() && !prepared.isNull() && !succeeded(prepared.raw()) ? prepared : described;
    if (last.isNull() || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError::fromConnection(conn_);
    if (!succeeded(last.raw())) {
        const DatabaseError error = DatabaseError::fromResult(last.raw());
        if (guarded) undoStatement();
        throw error;
    }
    if (guarded) exec(QStringLiteral("release savepoint zyl_statement"));
    return described;
}

PgResult Session::executeAtTopLevel(const QStringList& statements) {
    std::lock_guard lock(mutex_);
    return live([&] { return runAtTopLevel(statements); });
}

PgResult Session::runAtTopLevel(const QStringList& statements) {
    if (inTransaction())
        throw Exception(QStringLiteral("Kan ikke kjøre en blokk som selv gjør commit mens sesjonen har "
                                       "endringer som ikke er lagret"));
    if (blockOpen()) endBlock("commit");
    WaitCursor cursor(sqlWaitCursor_);
    PgResult last;
    for (const QString& statement : statements) {
        refuseIfStopKept();
        const QByteArray text = statement.toUtf8();
        logSent(text, nullptr, false);
        {
            Running running(*this, true);
            last = PgResult(PQexec(conn_, text.constData()));
        }
        if (last.isNull() || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError::fromConnection(conn_);
        if (!succeeded(last.raw())) {
            const DatabaseError error = DatabaseError::fromResult(last.raw());
            if (blockOpen()) PQclear(PQexec(conn_, "rollback"));
            throw error;
        }
    }
    return last;
}

// Transaction control written as SQL text must reach the session's own bookkeeping
// (and must not run inside a statement savepoint).
bool Session::routeTransactionStatement(const QString& sql) {
    const QString word = firstWord(sql);
    if (word != u"commit" && word != u"rollback" && word != u"savepoint") return false;
    static const QRegularExpression shape(
        QStringLiteral("^\\s*(commit|rollback|savepoint)(?:\\s+work)?(?:\\s+(to)(?:\\s+savepoint)?)?"
                       "(?:\\s+([A-Za-z_][A-Za-z0-9_]*))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(sql);
    if (!m.hasMatch()) return false;
    const QString command = m.captured(1).toLower();
    const QString name = m.captured(3);
    if (command == u"commit" && name.isEmpty()) commit();
    else if (command == u"savepoint" && !name.isEmpty()) savepoint(name);
    else if (command == u"rollback" && m.captured(2).isEmpty() && name.isEmpty()) rollback();
    else if (command == u"rollback" && !name.isEmpty()) rollbackToSavepoint(name);
    else return false;
    return true;
}

// ---------------------------------------------------------------- transactions

void Session::endBlock(const char* command) {
    // A holdable cursor still open at a commit would be computed to its end first.
    if (PQtransactionStatus(conn_) == PQTRANS_INTRANS) closeCursorsNow();
    cursorsToClose_.clear();
    pending_ = unasked_ = false;
    baseline_ = 0;
    newestId_ = QByteArrayLiteral("0");
    savepoints_.clear();
    if (qstrcmp(command, "commit") != 0) {
        exec(QString::fromLatin1(command));
        return;
    }
    // The settings as committed, in the commit's round trip, for a connection that may
    // have to replace this one.
    keptSettings_ = settingsOf(exec(QStringLiteral("commit; ") + settingsQuery()));
}

void Session::closeCursor(const QString& name) {
    std::lock_guard lock(mutex_);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return;
    const QString quoted = quoteIdentifier(name);
    if (PQtransactionStatus(conn_) == PQTRANS_INTRANS) {
        cursorsToClose_.append(quoted);
        return;
    }
    try {
        executeUnguarded(QStringLiteral("close ") + quoted);
    } catch (const DatabaseError&) {
        // Already gone with a rollback or a lost connection: nothing to close.
    }
}

// Each on its own, so that one already gone keeps none of the others open.
void Session::closeCursorsNow() {
    for (const QString& name : std::exchange(cursorsToClose_, {})) {
        try {
            runGuarded(QStringLiteral("close ") + name, {});
        } catch (const DatabaseError&) {
            if (PQstatus(conn_) != CONNECTION_OK) throw;
        }
    }
}

// A statement run by name that the server could not run as prepared (deallocated by the
// user's SQL, or its table changed the shape of its result) is sent again unnamed.
bool Session::preparationLost(const Guarded& g) {
    return !g.statement.isNull()
           && statementCache_.forgetIfLost(g.plan, PQresultErrorField(g.statement.raw(), PG_DIAG_SQLSTATE));
}

void Session::commit() {
    std::lock_guard lock(mutex_);
    if (!conn_) return;
    live([&] {
        if (!blockOpen()) return;
        logSent(QByteArrayLiteral("commit"), nullptr, false);
        endBlock("commit");
    });
}

void Session::rollback() {
    std::lock_guard lock(mutex_);
    if (!conn_) return;
    live([&] {
        if (!blockOpen()) return;
        const QStringList kept = settingsSnapshot();
        logSent(QByteArrayLiteral("rollback"), nullptr, false);
        endBlock("rollback");
        restoreSettings(kept);
        if (!kept.isEmpty()) keptSettings_ = kept;
    });
}

void Session::savepoint(const QString& name) {
    const QString id = checkedSavepointName(name);
    std::lock_guard lock(mutex_);
    live([&] { setSavepoint(id); });
}

void Session::setSavepoint(const QString& id) {
    openBlockIfNone();
    const QString command = QStringLiteral("savepoint ") + quoteIdentifier(id);
    logSent(command.toUtf8(), nullptr, false);
    settlePending();   // a rollback to it restores the flag as it stands now
    exec(command);
    savepoints_.append({id, pending_});
}

void Session::rollbackToSavepoint(const QString& name) {
    const QString id = checkedSavepointName(name);
    std::lock_guard lock(mutex_);
    live([&] { undoToSavepoint(id); });
}

void Session::undoToSavepoint(const QString& id) {
    const QStringList kept = settingsSnapshot();
    openBlockIfNone();
    settlePending();   // what the rollback keeps was written before it
    // Guarded like any statement: an unknown name must not abort the transaction.
    exec(QStringLiteral("savepoint zyl_statement"));
    const QByteArray command = (QStringLiteral("rollback to savepoint ") + quoteIdentifier(id)).toUtf8();
    logSent(command, nullptr, false);
    PgResult r(PQexec(conn_, command.constData()));
    if (r.isNull() || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError::fromConnection(conn_);
    if (!succeeded(r.raw())) {
        const DatabaseError error = DatabaseError::fromResult(r.raw());
        undoStatement();
        throw error;
    }
    // The savepoint stays; those set after it are gone.
    for (qsizetype i = savepoints_.size() - 1; i >= 0; --i) {
        if (savepoints_[i].name != id) continue;
        pending_ = savepoints_[i].pending;
        savepoints_.resize(i + 1);
        break;
    }
    if (!pending_) takeBaseline(askGuarded(kQuestion, kForcedCount));
    restoreSettings(kept);
}

// A question, not a use: a connection lost without work is not replaced here.
bool Session::inTransaction() {
    std::lock_guard lock(mutex_);
    if (dropDeadConnection() || !conn_) return false;
    return live([&] {
        settlePending();
        return blockOpen() && pending_;
    });
}

// A server that ended the session has sent its last message and closed the socket.
// Reading what is there tells so without a round trip: the first read takes the
// message, the second meets the end of the stream. A socket with nothing to read (no
// message, no end) is asked once, not read twice: this runs before every statement.
void Session::noticeClosedConnection() {
    if (PQstatus(conn_) != CONNECTION_OK) return;
    pollfd socket{PQsocket(conn_), POLLIN, 0};
    if (::poll(&socket, 1, 0) == 0) return;
    for (int i = 0; i < 2 && PQstatus(conn_) == CONNECTION_OK; ++i) PQconsumeInput(conn_);
}

QString Session::settingsQuery() {
    QString sql = QStringLiteral("select ");
    for (const char* name : kKeptSettings)
        sql += QStringLiteral("current_setting('%1', true), ").arg(QLatin1String(name));
    sql.chop(2);
    return sql;
}

QStringList Session::settingsSnapshot() {
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) return {};
    return settingsOf(exec(settingsQuery()));
}

QStringList Session::settingsOf(const PgResult& r) {
    QStringList values;
    for (int c = 0; c < r.columnCount(); ++c)
        values.append(r.valueIsNull(0, c) ? QString() : r.text(0, c));
    return values;
}

void Session::restoreSettings(const QStringList& snapshot) {
    QStringList calls;
    QList<BoundValue> params;
    for (qsizetype i = 0; i < snapshot.size(); ++i) {
        if (snapshot[i].isNull()) continue;
        params.append({snapshot[i], otString});
        calls.append(QStringLiteral("set_config('%1', $%2::text, false)")
                         .arg(QLatin1String(kKeptSettings[i])).arg(params.size()));
    }
    if (calls.isEmpty()) return;
    PgResult r = run(QStringLiteral("select ") + calls.join(u", "), params, false);
    if (r.isNull() || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError::fromConnection(conn_);
    if (!succeeded(r.raw())) throw DatabaseError::fromResult(r.raw());
}

// ---------------------------------------------------------------- quoting

QString Session::quoteLiteral(const QString& text) {
    std::lock_guard lock(mutex_);
    requireConnection();
    const QByteArray utf8 = text.toUtf8();
    char* quoted = PQescapeLiteral(conn_, utf8.constData(), size_t(utf8.size()));
    if (!quoted) throw DatabaseError::fromConnection(conn_);
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

QString Session::quoteIdentifier(const QString& name) {
    std::lock_guard lock(mutex_);
    requireConnection();
    const QByteArray utf8 = name.toUtf8();
    char* quoted = PQescapeIdentifier(conn_, utf8.constData(), size_t(utf8.size()));
    if (!quoted) throw DatabaseError::fromConnection(conn_);
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

} // namespace platform
