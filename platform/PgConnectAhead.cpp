#include "platform/PgConnectAhead.h"

#include "platform/PgConnect.h"

#include <libpq-fe.h>

namespace platform {

ConnectAhead::ConnectAhead(const QString& username, const QString& password, const QString& database,
                           std::function<void(PGconn*)> setUp, std::shared_future<void> after)
    : ConnectAhead(username, password, database, std::move(setUp), std::move(after),
                   std::make_shared<std::promise<void>>()) {}

ConnectAhead::ConnectAhead(const QString& username, const QString& password, const QString& database,
                           std::function<void(PGconn*)> setUp, std::shared_future<void> after,
                           std::shared_ptr<std::promise<void>> loggedOn)
    : username_(username), password_(password), database_(database), loggedOn_(loggedOn->get_future().share()),
      opening_(std::async(std::launch::async, [username, password, database, setUp = std::move(setUp),
                                               after = std::move(after), loggedOn = std::move(loggedOn)]() -> PGconn* {
          if (after.valid())
              after.wait();
          PGconn* conn = nullptr;
          try {
              conn = openConnection(username, password, database);
              loggedOn->set_value();
              if (setUp)
                  setUp(conn);
              return conn;
          } catch (...) {
              if (!conn)
                  loggedOn->set_value();
              PQfinish(conn);
              return nullptr;   // the logon's own attempt tells the user why
          }
      })) {}

ConnectAhead::~ConnectAhead() {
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
