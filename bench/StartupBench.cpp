// Start-up as the user waits for it: the built program started offscreen with the logon on
// its command line and its settings in a directory of the run's own, timed from the start
// until both its sessions show their names on the server; then ended by its pid. Beside it
// two bare connections logged on and named. A third case starts the program with a trace
// window of the bench's own and prints when each trace block of the start-up began and
// ended, the phases the README gives. Two more twins start a process of their own as the
// program is started (bench/barestart): the two logons bare, and after Qt's application.
#include "bench/BenchDatabase.h"
#include "tests/support/RecordingTraceServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

const char kSessionNames[] = "('Zylvard - Hovudsesjon', 'Zylvard - Listesesjon')";

QString buildDir()
{
    return qEnvironmentVariable("ZYL_BUILD_DIR", QCoreApplication::applicationDirPath() + "/..");
}

QString programPath()
{
    return buildDir() + QStringLiteral("/zylvard");
}

// The server's clock, so the sessions of the program just started are told from older ones.
std::string serverNow(PGconn* conn)
{
    const bench::BareResult r = bench::bareExec(conn, "select extract(epoch from clock_timestamp())::text");
    return PQgetvalue(r.get(), 0, 0);
}

int namedSessionsSince(PGconn* conn, const std::string& since)
{
    const std::string sql = std::string("select count(*) from pg_stat_activity where usename = 'demo' and "
                                        "backend_start >= to_timestamp($1::float8) and application_name in ")
                            + kSessionNames;
    const char* values[] = {since.c_str()};
    const bench::BareResult r = bench::bareExecParams(conn, sql.c_str(), 1, values);
    return std::stoi(PQgetvalue(r.get(), 0, 0));
}

// The program with the demo logon, offscreen, its settings and trace socket its own.
class TracedProgram {
public:
    explicit TracedProgram(const QString& traceSocket)
    {
        if (!settings_.isValid())
            throw std::runtime_error("no directory for the program's settings");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
        environment.insert(QStringLiteral("ZYL_TRACE_SOCKET"), traceSocket);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~TracedProgram() { end(); }

    void start() { start(programPath(), {QStringLiteral("-u"), QStringLiteral("demo/demo@") + testsupport::serviceName()}); }
    void start(const QString& path, const QStringList& arguments)
    {
        process_.start(path, arguments);
        if (!process_.waitForStarted())
            throw std::runtime_error("the program did not start: " + process_.errorString().toStdString());
    }
    // Waits for both named sessions; the program ending first is an error. A question each
    // millisecond: asked every 0.2 ms, the bench's own work took 15-20 ms of processor time
    // in each start of the program, on the cores the program runs on.
    void waitForNamedSessions(PGconn* observer, const std::string& since)
    {
        while (namedSessionsSince(observer, since) < 2) {
            if (process_.state() != QProcess::Running)
                throw std::runtime_error("the program ended before naming its sessions");
            QThread::usleep(1000);
        }
    }
    void end()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished();
    }

private:
    QTemporaryDir settings_;
    QProcess process_;
};

// Waits until the sessions of an ended program have left the server.
void waitUntilGone(PGconn* observer, const std::string& since)
{
    QElapsedTimer waited;
    waited.start();
    while (namedSessionsSince(observer, since) > 0) {
        if (waited.elapsed() > 30000)
            throw std::runtime_error("the ended program's sessions stay on the server");
        QThread::msleep(5);
    }
}

// Each start timed from the exec until both sessions are named on the server, then ended.
// Without a path, the program with the demo logon.
void timeStartsUntilNamed(benchmark::State& state, const QString& path = {}, const QStringList& arguments = {})
{
    bench::reportingErrors(state, [&] {
        PGconn* observer = bench::idleBareConnection();
        // No trace window listens there: the program traces nothing.
        const QString noTrace = QStringLiteral("zyl-bench-no-trace-%1").arg(QCoreApplication::applicationPid());
        for (auto _ : state) {
            const std::string since = serverNow(observer);
            TracedProgram program(noTrace);
            QElapsedTimer timer;
            timer.start();
            if (path.isEmpty())
                program.start();
            else
                program.start(path, arguments);
            program.waitForNamedSessions(observer, since);
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
            program.end();
            waitUntilGone(observer, since);
        }
    });
}

void StartupToSessionsNamed(benchmark::State& state)
{
    timeStartsUntilNamed(state);
}

void StartupProcessTwoConnections(benchmark::State& state, const char* program)
{
    timeStartsUntilNamed(state, buildDir() + QStringLiteral("/bench/") + QString::fromLatin1(program),
                         {testsupport::conninfo(QStringLiteral("demo"))});
}

void StartupLibpqTwoConnections(benchmark::State& state)
{
    bench::reportingErrors(state, [&] {
        const QByteArray conninfo = testsupport::conninfo(QStringLiteral("demo")).toUtf8();
        for (auto _ : state) {
            QElapsedTimer timer;
            timer.start();
            PGconn* connections[2] = {PQconnectdb(conninfo.constData()), PQconnectdb(conninfo.constData())};
            const char* names[] = {"set application_name = 'Zylvard - Hovudsesjon'",
                                   "set application_name = 'Zylvard - Listesesjon'"};
            for (int i = 0; i < 2; ++i) {
                if (PQstatus(connections[i]) != CONNECTION_OK)
                    throw std::runtime_error(PQerrorMessage(connections[i]));
                bench::bareExec(connections[i], names[i]);
            }
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
            for (PGconn* c : connections)
                PQfinish(c);
        }
    });
}

// One traced start-up: every trace block down to the given depth with the time it began
// and ended after the start, written to standard error; counters for the outermost ones.
void StartupPhases(benchmark::State& state)
{
    bench::reportingErrors(state, [&] {
        PGconn* observer = bench::idleBareConnection();
        const int depth = int(state.range(0));
        for (auto _ : state) {
            testsupport::RecordingServer trace(2);
            const std::string since = serverNow(observer);
            TracedProgram program(trace.name());
            const qint64 start = trace.now();
            program.start();
            program.waitForNamedSessions(observer, since);
            const qint64 namedNs = trace.now() - start;
            const QStringList messages = trace.received(0);
            QList<qint64> arrivals = trace.arrivals();
            for (qint64& at : arrivals)
                at -= start;
            program.end();
            waitUntilGone(observer, since);

            struct Block { QString text; qint64 begin; qint64 end; qsizetype depth; };
            QList<Block> open;
            QList<Block> shown;
            for (int i = 0; i < messages.size(); ++i) {
                const qsizetype bar = messages[i].indexOf(u'|');
                const QString method = messages[i].left(bar);
                if (method == u"xBegin") {
                    open.append({messages[i].mid(bar + 1), arrivals[i], 0, open.size()});
                } else if (method == u"xEnd" && !open.isEmpty()) {
                    Block block = open.takeLast();
                    block.end = arrivals[i];
                    if (block.depth < depth)
                        shown.append(block);
                    if (block.depth == 0)
                        state.counters[block.text.left(30).toStdString()] = double(block.end - block.begin) / 1e6;
                }
            }
            std::stable_sort(shown.begin(), shown.end(), [](const Block& a, const Block& b) { return a.begin < b.begin; });
            std::fprintf(stderr, "%10s %10s  %s\n", "begin ms", "end ms", "block");
            for (const Block& block : shown)
                std::fprintf(stderr, "%10.1f %10.1f  %s%s\n", double(block.begin) / 1e6, double(block.end) / 1e6,
                             QString(block.depth * 2, u' ').toUtf8().constData(), block.text.toUtf8().constData());
            state.counters["named_ms"] = double(namedNs) / 1e6;
            state.counters["first_trace_ms"] = arrivals.isEmpty() ? -1 : double(arrivals.first()) / 1e6;
        }
    });
}

} // namespace

BENCHMARK(StartupToSessionsNamed)->Name("Startup/ToSessionsNamed")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StartupLibpqTwoConnections)
    ->Name("Startup/LibpqTwoConnections")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(StartupProcessTwoConnections, libpq, "zyl_bench_bare_start")
    ->Name("Startup/LibpqProcessTwoConnections")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(StartupProcessTwoConnections, qt, "zyl_bench_bare_start_qt")
    ->Name("Startup/QtLibpqProcessTwoConnections")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(StartupPhases)->Name("Startup/Phases")->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);
