#include "platform/PgConnectAhead.h"

#include "platform/PgConnect.h"
#include "platform/Session.h"

#include <libpq-fe.h>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

namespace {

struct Logon {
    QString username;
    QString password;
    QString database;

    static Logon of(const Session& session) {
        return {session.logonUsername(), session.logonPassword(), session.logonDatabase()};
    }
    bool operator==(const Logon&) const = default;
};

class Attempt {
public:
    explicit Attempt(const Logon& logon)
        : logon_(logon), opening_(std::async(std::launch::async, [logon]() -> PGconn* {
              try {
                  return openConnection(logon.username, logon.password, logon.database);
              } catch (...) {
                  return nullptr;   // the logon's own attempt tells the user why
              }
          })) {}
    ~Attempt() {
        if (opening_.valid())
            if (PGconn* conn = opening_.get())
                PQfinish(conn);
    }
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    PGconn* take(const Logon& logon) {
        PGconn* conn = opening_.get();
        if (conn && (logon != logon_ || PQstatus(conn) != CONNECTION_OK)) {
            PQfinish(conn);
            return nullptr;
        }
        return conn;
    }

private:
    const Logon logon_;
    std::future<PGconn*> opening_;
};

std::mutex attemptsMutex;
std::map<const Session*, std::unique_ptr<Attempt>> attempts;

std::unique_ptr<Attempt> removeAttempt(const Session& session) {
    std::lock_guard lock(attemptsMutex);
    const auto found = attempts.find(&session);
    if (found == attempts.end())
        return {};
    std::unique_ptr<Attempt> attempt = std::move(found->second);
    attempts.erase(found);
    return attempt;
}

} // namespace

void connectAhead(const Session& session) {
    if (session.isConnected())
        return;
    auto attempt = std::make_unique<Attempt>(Logon::of(session));
    // An earlier attempt for the session goes (waited for and closed outside the lock).
    std::unique_ptr<Attempt> earlier;
    {
        std::lock_guard lock(attemptsMutex);
        earlier = std::exchange(attempts[&session], std::move(attempt));
    }
}

PGconn* takeConnectionAhead(const Session& session) {
    const std::unique_ptr<Attempt> attempt = removeAttempt(session);
    return attempt ? attempt->take(Logon::of(session)) : nullptr;
}

void dropConnectionAhead(const Session& session) {
    removeAttempt(session);
}

} // namespace platform
