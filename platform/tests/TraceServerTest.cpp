// The trace protocol: frames that arrive in pieces are taken whole, and the trace
// window's server answers the version question with 2 and passes the rest on.
#include "platform/TraceProtocol.h"
#include "platform/TraceServer.h"
#include "tests/support/Patience.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

namespace {

namespace trace = platform::trace;

// Joins two frames and hands the reader the first third of the bytes, which ends inside the longer
// first frame. The reader must then give nothing, and must later give both messages one by one.
TEST(TraceProtocol, FrameArrivingInPiecesIsReadOnlyWhenWhole) {
    const QByteArray frame = trace::encodeMessage("Warning", QStringLiteral("Blått æøå"))
                             + trace::encodeMessage("xEnd", QString());
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const qsizetype half = frame.size() / 3;
    buffer.write(frame.left(half));
    buffer.seek(0);
    EXPECT_FALSE(trace::readMessage(buffer).has_value());

    // A QBuffer has one position for reading and writing, so the rest is appended at the end and
    // the reader put back where the failed read left it. Had that read eaten the partial bytes,
    // the first frame could not be decoded now.
    const qint64 readPos = buffer.pos();
    buffer.seek(buffer.size());
    buffer.write(frame.mid(half));
    buffer.seek(readPos);
    const auto first = trace::readMessage(buffer);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->method, "Warning");
    EXPECT_EQ(first->text, QStringLiteral("Blått æøå"));
    const auto second = trace::readMessage(buffer);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->method, "xEnd");
    EXPECT_FALSE(trace::readMessage(buffer).has_value());
}

TEST(TraceServer, AnswersVersionTwoAndPassesLinesOn) {
    const QString name = QStringLiteral("zyl-trace-server-test-%1").arg(QCoreApplication::applicationPid());
    QThread thread;
    auto* server = new trace::TraceServer;
    server->moveToThread(&thread);
    QMutex mutex;
    QStringList received;
    // The direct connection runs the lambda in the thread that emits, not the test's, so the mutex
    // guards the list until that thread has ended.
    QObject::connect(
        server, &trace::TraceServer::messageReceived, server,
        [&](const QString& method, const QString& text) {
            QMutexLocker lock(&mutex);
            received.append(method + "|" + text);
        },
        Qt::DirectConnection);
    QObject::connect(&thread, &QThread::finished, server, &QObject::deleteLater);
    thread.start();
    bool listening = false;
    // Listening starts in the server's own thread. The call waits for the result, so writing to a
    // local by reference works; made from that same thread it would deadlock.
    QMetaObject::invokeMethod(server, [&] { listening = server->listen(name); }, Qt::BlockingQueuedConnection);
    ASSERT_TRUE(listening);

    QLocalSocket client;
    client.connectToServer(name);
    ASSERT_TRUE(client.waitForConnected(testsupport::kPatienceMs));
    client.write(trace::encodeMessage("Print", "one") + trace::encodeMessage(trace::kVersionQuery, QString()));
    std::optional<int> version;
    while (!version && client.waitForReadyRead(testsupport::kPatienceMs))
        version = trace::readAnswer(client);
    EXPECT_EQ(version, 2);
    client.write(trace::encodeMessage("xBegin", "block"));
    client.waitForBytesWritten(testsupport::kPatienceMs);
    // The lock ends with the loop body, before the sleep, so the server can append between polls.
    for (QDeadlineTimer deadline(testsupport::kPatienceMs); !deadline.hasExpired(); QThread::msleep(10)) {
        QMutexLocker lock(&mutex);
        if (received.size() == 2)
            break;
    }
    client.disconnectFromServer();
    thread.quit();
    thread.wait();
    EXPECT_EQ(received, QStringList({"Print|one", "xBegin|block"}));
}

} // namespace
