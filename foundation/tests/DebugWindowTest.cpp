// The trace client against a trace server of the test's own, run on its own thread
// so the client's synchronous version question is answered.
#include "foundation/L1DebugWindow.h"
#include "tests/support/RecordingTraceServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

using testsupport::RecordingServer;

std::string joined(const QStringList& lines) { return lines.join(" / ").toStdString(); }

class DisplayName {
public:
    explicit DisplayName(const QString& name) : previous_(QGuiApplication::applicationDisplayName()) {
        QGuiApplication::setApplicationDisplayName(name);
    }
    ~DisplayName() { QGuiApplication::setApplicationDisplayName(previous_); }

private:
    QString previous_;
};

TEST(DebugWindow, WithoutListenerEveryCallReturnsAtOnce) {
    TL1DebugWindow client(QStringLiteral("zyl-trace-test-nobody-%1").arg(QCoreApplication::applicationPid()));
    EXPECT_FALSE(client.Active());
    client.Print("x");
    client.Warning("x");
    client.xBegin("x");
    client.xEnd("x");
    EXPECT_EQ(client.GetMajorVersion(), 0);
}

TEST(DebugWindow, OldOrSilentWindowGetsTheVersionWarningThenNothing) {
    for (const int version : {1, -1}) {
        SCOPED_TRACE(version);
        RecordingServer server(version);
        TL1DebugWindow client(server.name());
        EXPECT_FALSE(client.Active());
        client.Print("later");
        const QString text = "This version requires major version 2 of DebugWindow (or newer version).";
        EXPECT_EQ(joined(server.received(4)),
                  joined({"Print|Service running...", "GetMajorVersionNr|", "Print|" + text,
                          "Warning|" + text + "   [Application unspecified]"}));
    }
}

TEST(DebugWindow, TracesLinesWarningsBlocksUnlessSuspended) {
    DisplayName title("Tolvek");
    RecordingServer server(2);
    TL1DebugWindow client(server.name());
    ASSERT_TRUE(client.Active());
    EXPECT_EQ(client.ApplicationName(), "Tolvek");
    client.xBegin("Laster");
    client.Warning("Pass på");
    client.Suspend();
    client.Suspend();
    client.Print("skjult 1");
    client.Resume();
    client.Print("skjult 2");
    client.Resume();
    client.Resume();  // one too many: must not let a later Suspend go unheeded
    client.Suspend();
    client.Print("skjult 3");
    client.Resume();
    client.xEnd("Laster");
    EXPECT_EQ(joined(server.received(5)),
              joined({"Print|Service running...", "GetMajorVersionNr|", "xBegin|Laster",
                      "Warning|Pass på   [Tolvek]", "xEnd|Laster"}));
}

TEST(DebugWindow, WindowClosedMidSessionEndsTracingQuietly) {
    RecordingServer server(2);
    TL1DebugWindow client(server.name());
    ASSERT_TRUE(client.Active());
    server.dropConnection();
    EXPECT_NO_THROW({
        for (int i = 0; i < 3; ++i) {
            client.xBegin("blokk");
            client.Print("linje");
            client.xEnd("blokk");
        }
    });
    EXPECT_EQ(client.GetMajorVersion(), 0);
}

// Tracing belongs to the main thread: a client made or called on a worker neither
// connects nor sends, and the program's client is not made there either (its
// socket would belong to that thread).
TEST(DebugWindow, OtherThreadsNeitherConnectNorTrace) {
    RecordingServer server(2);
    const QByteArray previousName = qgetenv("ZYL_TRACE_SOCKET");
    qputenv("ZYL_TRACE_SOCKET", server.name().toUtf8());
    std::thread worker([&] {
        TL1DebugWindow own(server.name());
        EXPECT_FALSE(own.Active());
        own.Print("fra tråd");
        TL1DebugWindow& program = L1DebugWindow();
        EXPECT_FALSE(program.Active());
        program.Print("fra tråd");
        program.xBegin("fra tråd");
    });
    worker.join();
    qputenv("ZYL_TRACE_SOCKET", previousName);

    TL1DebugWindow client(server.name());
    client.Print("fra hovedtråden");
    EXPECT_EQ(joined(server.received(3)),
              joined({"Print|Service running...", "GetMajorVersionNr|", "Print|fra hovedtråden"}));
}

// The program's client made anew reaches a trace window started after it, and is made
// again under the program's own name once that window's scope ends.
TEST(DebugWindow, TheProgramsClientReconnectsToAWindowStartedLater) {
    const QByteArray previousName = qgetenv("ZYL_TRACE_SOCKET");
    qputenv("ZYL_TRACE_SOCKET", QStringLiteral("zyl-trace-test-none-%1").arg(QCoreApplication::applicationPid()).toUtf8());
    L1ReconnectDebugWindow();
    EXPECT_FALSE(L1DebugWindow().Active());
    RecordingServer server(2);
    {
        testsupport::ProgramTraceTo traced(server);
        ASSERT_TRUE(L1DebugWindow().Active());
        L1DebugWindow().Print("no");
        EXPECT_EQ(joined(server.received(3)), joined({"Print|Service running...", "GetMajorVersionNr|", "Print|no"}));
    }
    EXPECT_FALSE(L1DebugWindow().Active());
    qputenv("ZYL_TRACE_SOCKET", previousName);
}

} // namespace
