// The server's detection of blocked sessions with many clients connected and some of
// them waiting on one lock: one full run of zyl_session_info.signal_blocked_sessions
// (it signals every wait, with no minimum and no repeat interval) and one call that its
// 2-s throttle returns at once (what nearly every client's call meets), beside the bare
// pg_locks query that finds the same waits.
#include "bench/BenchDatabase.h"
#include "tests/support/TestDatabase.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Connections {
    std::vector<PGconn*> all;
    ~Connections() {
        for (PGconn* conn : all)
            PQfinish(conn);
    }
    PGconn* open() {
        PGconn* conn = PQconnectdb(testsupport::conninfo().toUtf8().constData());
        all.push_back(conn);
        if (PQstatus(conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn));
        return conn;
    }
};

// The client connections a crowd may take: what is asked, or fewer when the server has
// fewer slots free (beside the superuser's reserve, other programs' connections and the
// backends of an earlier case still ending), leaving ten for whatever else connects.
int connectionsAllowed(int wanted) {
    const auto r = bench::bareExec(
        bench::idleBareConnection(),
        "select current_setting('max_connections')::integer - current_setting('superuser_reserved_connections')::integer "
        "- (select count(*) from pg_stat_activity where backend_type = 'client backend')::integer");
    return std::min(wanted, std::atoi(PQgetvalue(r.get(), 0, 0)) - 10);
}

// `connections` client connections in all (fewer where the server allows fewer); a
// holder keeps an advisory lock that `waiting` of them wait for until the crowd is freed.
class Crowd {
public:
    Crowd(int wanted, int waiting) : connections(connectionsAllowed(wanted)) {
        if (connections <= waiting)
            throw std::runtime_error("the server has too few connection slots free for the waiting sessions");
        const std::string key = std::to_string(QCoreApplication::applicationPid() * 1000 + 741);
        PGconn* holder = conns_.open();
        bench::bareExec(holder, ("select pg_advisory_lock(" + key + ")").c_str());
        for (int i = 0; i < waiting; ++i) {
            PGconn* waiter = conns_.open();
            if (!PQsendQuery(waiter, ("select pg_advisory_lock(" + key + ")").c_str()))
                throw std::runtime_error(PQerrorMessage(waiter));
        }
        for (int i = waiting + 1; i < connections; ++i)
            conns_.open();
        // Waits until every waiter is in the server's lock queue.
        const std::string count = "select count(*) from pg_locks where locktype = 'advisory' and not granted "
                                  "and objid = " + std::to_string(std::stoll(key) & 0xFFFFFFFF);
        for (int tries = 0; tries < 600; ++tries) {
            const auto r = bench::bareExec(bench::idleBareConnection(), count.c_str());
            if (std::stoi(PQgetvalue(r.get(), 0, 0)) >= waiting)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        throw std::runtime_error("the waiters never queued for the lock");
    }

    const int connections;   // in the server's count: the holder, the waiters, the idle ones

private:
    Connections conns_;
};

const char kSignal[] = "select zyl_session_info.signal_blocked_sessions('0 seconds', '0 seconds')";
// What the routine reads before it decides: the waits with a blocker in this database.
const char kBareLocks[] =
    "select distinct l.pid, l.waitstart from pg_locks l join pg_stat_activity a on a.pid = l.pid "
    "where not l.granted and a.datname = current_database() and a.backend_type = 'client backend' "
    "and cardinality(pg_blocking_pids(l.pid)) > 0";

// Full runs only: a call the throttle turned away (another client ran it within 2 s)
// is not timed and is made again once those 2 s are over.
void SignalBlockedSessionsFullRun(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        const Crowd crowd(int(state.range(0)), int(state.range(1)));
        state.counters["connections"] = crowd.connections;
        PGconn* conn = bench::idleBareConnection();
        for (auto _ : state) {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2100));
                const auto start = std::chrono::steady_clock::now();
                const auto r = bench::bareExec(conn, kSignal);
                const auto end = std::chrono::steady_clock::now();
                if (PQgetisnull(r.get(), 0, 0))
                    continue;
                state.SetIterationTime(std::chrono::duration<double>(end - start).count());
                const std::string sent = PQgetvalue(r.get(), 0, 0);
                state.counters["signalled"] = double(std::count(sent.begin(), sent.end(), '#') / 2);
                break;
            }
        }
    });
}

void SignalBlockedSessionsThrottled(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        const Crowd crowd(int(state.range(0)), int(state.range(1)));
        state.counters["connections"] = crowd.connections;
        PGconn* conn = bench::idleBareConnection();
        bench::bareExec(conn, kSignal);
        for (auto _ : state) {
            const auto r = bench::bareExec(conn, kSignal);
            benchmark::DoNotOptimize(PQgetisnull(r.get(), 0, 0));
        }
    });
}

void SignalBlockedSessionsBarePgLocks(benchmark::State& state) {
    bench::reportingErrors(state, [&] {
        const Crowd crowd(int(state.range(0)), int(state.range(1)));
        state.counters["connections"] = crowd.connections;
        PGconn* conn = bench::idleBareConnection();
        for (auto _ : state) {
            const auto r = bench::bareExec(conn, kBareLocks);
            if (PQntuples(r.get()) < state.range(1))
                throw std::runtime_error("the bare query missed waits");
        }
    });
}

// The instance takes 200 connections, three of them kept for the superuser, and the
// benchmark's own two sessions count too: 180 is as close to 200 as it allows when
// nothing else is connected; the counter `connections` says how many a run had.
BENCHMARK(SignalBlockedSessionsFullRun)->Args({180, 20})->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(SignalBlockedSessionsThrottled)->Args({180, 20})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SignalBlockedSessionsBarePgLocks)->Args({180, 20})->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
