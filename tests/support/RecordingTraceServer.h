#pragma once
// A trace window of a test's own: it listens under a name of its own on its own thread,
// so the trace client's synchronous version question is answered, and records every
// message as "method|text" with the time it arrived (the client flushes each message).

#include "foundation/L1DebugWindow.h"
#include "platform/TraceProtocol.h"
#include "tests/support/Patience.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace testsupport {

namespace trace = platform::trace;

// Records what arrives and answers the version question with the given number (a
// negative one: never answers).
class RecordingServer {
public:
    explicit RecordingServer(int version)
        : name_(QStringLiteral("zyl-trace-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial)) {
        server_ = new QLocalServer;
        server_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, server_, &QObject::deleteLater);
        QObject::connect(server_, &QLocalServer::newConnection, server_, [this, version] {
            QLocalSocket* socket = server_->nextPendingConnection();
            socket_ = socket;
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, version] {
                while (const auto message = trace::readMessage(*socket)) {
                    record(message->method + "|" + message->text);
                    if (message->method == trace::kVersionQuery && version >= 0)
                        socket->write(trace::encodeAnswer(version));
                }
            });
        });
        clock_.start();
        thread_.start();
        QMetaObject::invokeMethod(server_, [this] { server_->listen(name_); }, Qt::BlockingQueuedConnection);
    }
    ~RecordingServer() {
        thread_.quit();
        thread_.wait();
    }

    const QString& name() const { return name_; }

    // What arrived once `count` messages did (or what there is after the patience).
    QStringList received(int count) {
        for (QDeadlineTimer deadline(kPatienceMs); !deadline.hasExpired(); QThread::msleep(10)) {
            QMutexLocker lock(&mutex_);
            if (messages_.size() >= count)
                return messages_;
        }
        QMutexLocker lock(&mutex_);
        return messages_;
    }

    // Now, and when each message of received() arrived, in ns since the server was made.
    qint64 now() const { return clock_.nsecsElapsed(); }
    QList<qint64> arrivals() {
        QMutexLocker lock(&mutex_);
        return arrivals_;
    }

    void dropConnection() {
        QMetaObject::invokeMethod(server_, [this] {
            if (socket_)
                socket_->abort();
            server_->close();
        }, Qt::BlockingQueuedConnection);
    }

private:
    void record(const QString& line) {
        QMutexLocker lock(&mutex_);
        messages_.append(line);
        arrivals_.append(clock_.nsecsElapsed());
    }

    static inline std::atomic<int> serial{0};
    QString name_;
    QThread thread_;
    QLocalServer* server_;
    QLocalSocket* socket_ = nullptr;
    QMutex mutex_;
    QStringList messages_;
    QElapsedTimer clock_;
    QList<qint64> arrivals_;
};

// The program's trace client sends to the server while this lives, whatever traced
// before in the process; afterwards it is made anew as the program makes it.
class ProgramTraceTo {
public:
    explicit ProgramTraceTo(const RecordingServer& server) { L1ReconnectDebugWindow(server.name()); }
    ~ProgramTraceTo() { L1ReconnectDebugWindow(); }
    ProgramTraceTo(const ProgramTraceTo&) = delete;
    ProgramTraceTo& operator=(const ProgramTraceTo&) = delete;
};

} // namespace testsupport
