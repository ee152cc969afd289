/*
 * Opens a database connection on a thread of its own, to be handed over or closed later. The
 * constructor starts the thread, which waits for an earlier logon if given one, logs on, signals
 * that and then runs the set-up. take() or the destructor waits for the outcome and collects it.
 */
#include "platform/PgConnectAhead.h"

#include "platform/PgConnect.h"

#include <libpq-fe.h>

namespace platform {

ConnectAhead::ConnectAhead(const QString& username, const QString& password, const QString& database,
                           std::function<void(PGconn*)> setUp, std::shared_future<void> after)
    : username_(username), password_(password), database_(database),
      opening_(std::async(std::launch::async, [username, password, database, setUp = std::move(setUp),
                                               after = std::move(after), loggedOn = &loggedOnPromise_]() -> PGconn* {
          if (after.valid())
              after.wait();
          PGconn* conn = nullptr;
          try {
              conn = openConnection(username, password, database);
          } catch (...) {
              // The logon's own attempt tells the user why.
          }
          // Signalled after a failure too, or an attempt waiting for this logon would hang; and
          // before the set-up, which need not hold the other one up.
          loggedOn->set_value();
          if (!conn)
              return nullptr;
          try {
              if (setUp)
                  setUp(conn);
              return conn;
          } catch (...) {
              PQfinish(conn);
              return nullptr;
          }
      })) {}

ConnectAhead::~ConnectAhead() {
    // After take() the future is no longer valid, so a connection already handed out is not closed
    // here.
    if (opening_.valid())
        if (PGconn* conn = opening_.get())
            PQfinish(conn);
}

PGconn* ConnectAhead::take(const QString& username, const QString& password, const QString& database) {
    PGconn* conn = opening_.get();
    const bool sameLogon = username == username_ && password == password_ && database == database_;
    if (conn && (!sameLogon || PQstatus(conn) != CONNECTION_OK)) {
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

} // namespace platform
