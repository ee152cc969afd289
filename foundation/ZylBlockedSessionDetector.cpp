#include "foundation/ZylBlockedSessionDetector.h"

#include "foundation/ZylSettings.h"
#include "platform/DatabaseError.h"
#include "platform/PgConnect.h"
#include "platform/RawConnection.h"

#include <QCoreApplication>
#include <QSettings>

#include <libpq-fe.h>

#include <chrono>
#include <map>

namespace {

constexpr std::chrono::seconds kPeriod{3};

double secondsSetting(const QString& value, double fallback) {
    bool ok = false;
    const double seconds = ZylOpenSettings(ZylSessionMonitorSettingsKey())->value(value, fallback).toDouble(&ok);
    return ok && seconds >= 0 ? seconds : fallback;
}

} // namespace

QString ZylSessionMonitorSettingsKey() { return QStringLiteral("\\Software\\ZYL\\SessionMonitor"); }
QString ZylBlockedMinimumWaitValue() { return QStringLiteral("BlockedMinimumWait"); }
QString ZylBlockedRepeatIntervalValue() { return QStringLiteral("BlockedRepeatInterval"); }

TZylBlockedSessionDetector::~TZylBlockedSessionDetector() { Stop(); }

void TZylBlockedSessionDetector::AddDatabase(const QString& database, const QString& username,
                                             const QString& password) {
    std::lock_guard lock(lock_);
    if (stop_)
        return;
    for (const Target& target : targets_)
        if (target.database == database)
            return;
    targets_.push_back({database, username, password});
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    wake_.notify_all();
}

void TZylBlockedSessionDetector::Stop() {
    {
        std::lock_guard lock(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TZylBlockedSessionDetector::run() {
    std::map<QString, PGconn*> connections;
    // Read once: the settings are not reopened every round.
    const QStringList thresholds{
        QString::number(secondsSetting(ZylBlockedMinimumWaitValue(), 5)),
        QString::number(secondsSetting(ZylBlockedRepeatIntervalValue(), 30)),
    };
    std::unique_lock lock(lock_);
    // The first round waits one period too: a wait is signalled only once it has lasted
    // the minimum wait, so nothing is lost, and the program's start is not shared with a
    // logon of this thread's own.
    wake_.wait_for(lock, kPeriod, [this] { return stop_; });
    while (!stop_) {
        const std::vector<Target> targets = targets_;
        lock.unlock();
        for (const Target& target : targets) {
            PGconn*& conn = connections[target.database];
            try {
                if (!conn || PQstatus(conn) != CONNECTION_OK) {
                    PQfinish(conn);
                    conn = nullptr;
                    conn = platform::openConnection(target.username, target.password, target.database);
                }
                // A statement of its own commits at once.
                platform::runOnConnection(conn,
                                          QStringLiteral("select zyl_session_info.signal_blocked_sessions("
                                                         "make_interval(secs => $1::double precision), "
                                                         "make_interval(secs => $2::double precision))"),
                                          thresholds);
            } catch (const platform::DatabaseError&) {
                // The server is away or the routine missing: the next round tries again on
                // a new connection, and the program goes on without the alerts meanwhile.
                PQfinish(conn);
                conn = nullptr;
            }
        }
        lock.lock();
        wake_.wait_for(lock, kPeriod, [this] { return stop_; });
    }
    lock.unlock();
    for (auto& [database, conn] : connections)
        PQfinish(conn);
}
