#pragma once
// One connection to the database, the program's stand-in for an Oracle session.
//
// It keeps the Oracle behaviour the rest of the program is written against:
// - an implicit transaction: a transaction block opens before the first statement
//   and stays open until commit() or rollback(); a block that only read is ended
//   once the session has been idle a while, so no reader stays "idle in transaction";
// - statement-level rollback: every statement runs under an internal savepoint, so a
//   failed statement undoes only itself and the transaction stays usable (a single
//   statement and its savepoint go to the server in one round trip; a statement that
//   opens the block needs none: its failure ends a block that held nothing else);
// - inTransaction() answers "changes are pending", not "a block is open" (the server
//   is asked when the answer is wanted, once for every statement since it was last asked);
// - current schema, enabled roles, application name, language and lock timeout
//   survive rollback() and rollbackToSavepoint(), as session settings do in Oracle;
// - breakExecution() cancels the running statement from any thread without waiting
//   for the session; it never stops the session's own commands around the statement;
// - every call serialises on the session's own lock, so threads may share a session;
// - a connection the server ended is replaced at the session's next use. When it held
//   work of the callers, that use raises once instead and the work stays lost: nothing
//   of it is sent again on the new connection.

#include "platform/BoundValue.h"
#include "platform/PgResult.h"
#include "platform/PgStatementCache.h"
#include "platform/SentStatement.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

typedef struct pg_conn PGconn;
typedef struct pg_cancel PGcancel;
class QTimer;

namespace platform {

class ConnectAhead;
class DataSet;
class DatabaseError;
class PgParameters;

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject* parent = nullptr);
    ~Session() override;   // logs off (rolling back) first

    // --- logon ---
    void setLogonUsername(const QString& v) { logonUsername_ = v; }
    QString logonUsername() const { return logonUsername_; }
    void setLogonPassword(const QString& v) { logonPassword_ = v; }
    QString logonPassword() const { return logonPassword_; }
    // A service name of the service file, or a libpq conninfo when it contains "=".
    void setLogonDatabase(const QString& v) { logonDatabase_ = v; }
    QString logonDatabase() const { return logonDatabase_; }

    // Handlers, assignable and copyable (a clone copies them): before and after a
    // logon, and after every change of the connected state.
    std::function<void(Session*)> beforeLogOn;
    std::function<void(Session*)> afterLogOn;
    std::function<void(Session*)> onChange;

    // Opens the connection for the logon fields as they are now on a thread of its own
    // (platform/PgConnectAhead.h), after the logon `after` stands for when that is valid;
    // the next logOn() takes it. Gives what stands for this logon being done; nothing
    // (not valid) when connected.
    std::shared_future<void> connectAhead(std::shared_future<void> after = {});
    // A logon known before any session is made (the program's command line) starts here on
    // a thread of its own. The first session that connects ahead takes this attempt instead
    // of making one; its logon gets the connection when the logon fields are the same.
    static void connectAheadOfSessions(const QString& username, const QString& password, const QString& database);
    // Raises DatabaseError with the server's (or libpq's) message. On a session whose
    // connection was lost it connects anew.
    void logOn();
    void logOff();   // rolls back pending work first
    void setConnected(bool connected);
    // Logged on: also while a lost connection waits to be replaced at the next use.
    bool isConnected() const;
    // Whether the server still answers; never reconnects, never raises.
    bool checkConnection();
    // The server process id of this connection (0 when not connected).
    int backendPid() const { return backendPid_; }
    // Numbers the connections the session has had: each logon, also the one that replaces
    // a lost connection, takes the next.
    unsigned connectionSerial() const { return serial_; }
    // Whether the connection of that number was lost while it held work of the callers
    // (changes, savepoints, or statements not known to have only read).
    bool lostWithWork(unsigned serial);
    // The error of work that went with its connection, in the program's words with the
    // server's text after.
    static DatabaseError lostWorkError(const QString& serverText = {});

    // --- transactions ---
    void commit();
    void rollback();
    // Savepoint names are identifiers; anything else raises Exception.
    void savepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);
    bool inTransaction();

    // An open block that has written nothing (the server gave it no transaction id)
    // and holds no savepoint of the caller's is committed once the session has been
    // idle for `reads` ms, or for `cursors` ms when cursors declared in it still have
    // rows to read (the commit computes their rest). The check runs on the session's
    // thread from its event loop, only when no other thread is using the session.
    void setIdleCommitDelays(int reads, int cursors);

    // Cancels the running statement (it fails with error code 1013). Thread-safe,
    // never waits for the session's lock; does nothing when no statement runs, except
    // inside a stop span.
    void breakExecution();

    // Work of several statements that one Stop ends whole (a search declares its cursor,
    // then reads its first block): while the span lasts, a Stop that falls between two
    // statements is kept, and the next statement fails as cancelled without being sent
    // (the ones after it, such as closing a cursor, run).
    class StopSpan {
    public:
        explicit StopSpan(Session& session);
        ~StopSpan();
        StopSpan(const StopSpan&) = delete;
        StopSpan& operator=(const StopSpan&) = delete;

    private:
        Session& session_;
    };

    // Writes the cached updates of the datasets under a savepoint; with commit on,
    // commits them. Defined with the dataset.
    void applyUpdates(const QList<DataSet*>& dataSets, bool commit);

    // Kept for the callers that set it; every session serialises its calls anyway.
    void setThreadSafe(bool v) { threadSafe_ = v; }
    bool threadSafe() const { return threadSafe_; }

    // Shows the busy cursor while a statement runs on the GUI thread.
    void setSqlWaitCursor(bool v) { sqlWaitCursor_ = v; }
    bool sqlWaitCursor() const { return sqlWaitCursor_; }

    // --- the low-level entry of queries, datasets and packages ---
    // Runs one statement with `$1..$n` parameters inside the implicit transaction,
    // guarded by a statement savepoint. "commit", "rollback [to [savepoint] x]" and
    // "savepoint x" given as text go to the methods above.
    PgResult execute(const QString& sql, const QList<BoundValue>& params = {});
    // Several statements in one text (no parameters), guarded as one; the result of
    // the last.
    PgResult executeScript(const QString& script);
    // A statement and one more without parameters (a cursor declared and its first rows
    // fetched) in one round trip, guarded as one; the result of the second. Neither may
    // be a transaction statement.
    PgResult executeThen(const QString& sql, const QList<BoundValue>& params, const QString& followUp);
    // Runs without opening the implicit transaction (cursor fetches after commit);
    // inside an open transaction it is still guarded, since a failure there would
    // otherwise abort the user's work.
    PgResult executeUnguarded(const QString& sql, const QList<BoundValue>& params = {});
    // The columns (names and types, no rows) a statement would give, without running it;
    // a refused text raises and leaves the open block's work as it was.
    PgResult describe(const QString& sql, const QList<BoundValue>& params = {});
    // Runs each statement at top level, outside any transaction block (for blocks
    // that commit themselves). Refused while changes are pending; an open block
    // without changes is ended first. Returns the last statement's result.
    PgResult executeAtTopLevel(const QStringList& statements);

    // Closes a cursor declared on the session; never raises (a cursor already gone with a
    // rollback or a lost connection needs no closing). While a block is open the close
    // waits for the session's next statement and goes in its round trip, or goes before
    // the block ends; else it goes at once.
    void closeCursor(const QString& name);

    // How many statements callers have asked of the session (execute, executeThen,
    // executeScript, executeUnguarded), for tests and the bench that count what a piece of work sends.
    unsigned long long statementCount() const { return statements_; }
    // Hands every statement sent for the callers to `log`, in the order sent, with its
    // parameters as they travelled (the bench's twins replay what a piece of work sent);
    // an empty function hands none. Called under the session's lock.
    void setStatementLog(std::function<void(const SentStatement&)> log);

    // The only quoting functions: a literal or identifier escaped by libpq.
    QString quoteLiteral(const QString& text);
    QString quoteIdentifier(const QString& name);

    // The session's lock, for callers that must keep several calls together
    // (recursive: the calls above take it again).
    std::recursive_mutex& mutex() { return mutex_; }

signals:
    // A lost connection was replaced at the session's next use. Emitted on the thread of
    // that use with the session's lock held: receivers connect queued.
    void connectionRenewed();

private:
    struct SavepointMark { QString name; bool pending; };
    struct Guarded;
    class Running;

    void requireConnection();
    bool dropDeadConnection();
    bool workOpen() const;
    DatabaseError loseConnection(bool work);
    template <class Work> auto live(Work&& work) -> decltype(work());
    void openBlockIfNone();
    void blockOpened();
    bool blockOpen() const;
    PgResult run(const QString& sql, const QList<BoundValue>& params, bool forCaller);
    PgResult runUnguarded(const QString& sql, const QList<BoundValue>& params);
    PgResult describeUnnamed(const QString& sql, const QList<BoundValue>& params);
    PgResult runAtTopLevel(const QStringList& statements);
    void setSavepoint(const QString& id);
    void undoToSavepoint(const QString& id);
    void logSent(const QByteArray& sql, const PgParameters* params, bool withPrevious, bool describeOnly = false);
    PgResult runGuarded(const QString& sql, const QList<BoundValue>& params, const QString& followUp = {});
    PgResult runScriptGuarded(const QString& script);
    Guarded sendGuarded(const QByteArray& sql, const PgParameters& params, bool setSavepoint,
                        const QByteArray& followUp = {});
    PgResult settle(Guarded guarded);
    void settleAfterUndo();
    void settlePending();
    bool countGrewSinceAnswer();
    void undoStatement();
    PgResult askGuarded(const char* prepared, const QByteArray& parameter = {});
    PgResult exec(const QString& sql);
    void takeNewest(const PgResult& answer);
    void takeBaseline(const PgResult& count);
    void noticeClosedConnection();
    bool routeTransactionStatement(const QString& sql);
    QStringList settingsSnapshot();
    static QString settingsQuery();
    static QStringList settingsOf(const PgResult& r);
    void restoreSettings(const QStringList& snapshot);
    void endBlock(const char* command);
    void closeCursorsNow();
    bool preparationLost(const Guarded& g);
    void closeConnection();
    void setCancel(PGcancel* cancel);
    void sendCancel();
    void refuseIfStopKept();
    void armIdleCheck();
    void checkIdleBlock();

    QString logonUsername_;
    QString logonPassword_;
    QString logonDatabase_;
    bool threadSafe_ = false;
    bool sqlWaitCursor_ = false;
    int backendPid_ = 0;
    unsigned serial_ = 0;
    // The connection was lost; the next use logs on anew.
    bool lost_ = false;
    QList<unsigned> lostWithWork_;
    // The kept settings as the last block ended, for a connection that replaces a lost one.
    QStringList keptSettings_;

    PGconn* conn_ = nullptr;
    std::unique_ptr<ConnectAhead> connectAhead_;   // until logOn() takes it or the session goes
    std::recursive_mutex mutex_;
    // Guards the six below, so that no cancel is still on its way once a statement
    // is over; breakExecution never waits on mutex_.
    std::mutex cancelMutex_;
    PGcancel* cancel_ = nullptr;
    bool onItsWay_ = false;      // a user statement is sent, its savepoint may not stand yet
    bool running_ = false;       // ... and its savepoint stands: a cancel may go
    bool cancelAsked_ = false;   // a cancel waits for the savepoint
    bool inStopSpan_ = false;    // a StopSpan lasts
    bool stopKept_ = false;      // ... and a Stop fell between its statements


    // Whether the open block holds changes. While it does not, `baseline_` is the
    // server's count of changed rows that is no pending work (the server keeps
    // counting rows of earlier transactions and rows a savepoint rollback undid);
    // a count above it means the block has written.
    bool pending_ = false;
    // ... and statements ran since the question whether they wrote was last answered.
    bool unasked_ = false;
    long long baseline_ = 0;
    // The newest transaction id the count's question saw ("0": none yet). Only a
    // statement that took a newer one can have written.
    QByteArray newestId_ = QByteArrayLiteral("0");
    QList<SavepointMark> savepoints_;
    // Cursors whose close waits for the next statement of the open block.
    QStringList cursorsToClose_;
    PgStatementCache statementCache_;

    // The idle check: statements counted on the statement path (nothing else is done
    // there), compared by a timer on the session's thread while a block is open.
    QTimer* idleTimer_;
    bool idleArmed_ = false;
    unsigned long long statements_ = 0;
    std::function<void(const SentStatement&)> statementLog_;
    unsigned long long idleSeen_ = 0;
    QElapsedTimer idleSince_;
    bool idleAsked_ = false;      // the server was asked about this idle spell
    bool idleHasId_ = false;      // the block has a transaction id
    bool idleHasCursors_ = false; // cursors declared in the block are open
    int readsIdleMs_ = 1000;
    int cursorsIdleMs_ = 60000;
};

} // namespace platform
