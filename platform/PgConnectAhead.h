#pragma once
// A connection opened on a thread of its own while the caller goes on with other work:
// a start that knows its logon from the command line waits for its connections side by
// side instead of one after another. A session holds its attempt (Session::connectAhead)
// and its next logOn() takes the connection when the logon fields are still those it was
// opened with; otherwise, or when the attempt failed, the logon makes its own attempt,
// which reports its own error. An attempt never taken is closed when it goes. Logons to
// one server take their turns (each starts a server process), so an attempt may wait for
// another's logon first: the one the caller needs soonest is not slowed by the rest.

#include <QString>

#include <functional>
#include <future>

typedef struct pg_conn PGconn;

namespace platform {

class ConnectAhead {
public:
    // setUp, when given, runs on the same thread once connected (the connection's own
    // settings and prepared commands); an attempt whose set-up throws counts as failed.
    // after, when valid, is waited for before logging on.
    ConnectAhead(const QString& username, const QString& password, const QString& database,
                 std::function<void(PGconn*)> setUp = {}, std::shared_future<void> after = {});
    ~ConnectAhead();
    ConnectAhead(const ConnectAhead&) = delete;
    ConnectAhead& operator=(const ConnectAhead&) = delete;

    // Waits for the attempt; the connection when it succeeded for this very logon, else
    // nullptr (and a connection made for another logon is closed).
    PGconn* take(const QString& username, const QString& password, const QString& database);
    // Ready once the logon is done, whether it succeeded or not; the set-up may still run.
    std::shared_future<void> loggedOn() const { return loggedOn_; }

private:
    const QString username_;
    const QString password_;
    const QString database_;
    // Set by the attempt's thread, which has ended before these go: opening_ is waited for
    // by take() and the destructor, and goes first.
    std::promise<void> loggedOnPromise_;
    const std::shared_future<void> loggedOn_ = loggedOnPromise_.get_future().share();
    std::future<PGconn*> opening_;
};

} // namespace platform
