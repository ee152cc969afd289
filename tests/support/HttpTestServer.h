#pragma once
// A tiny HTTP server for tests: it listens on 127.0.0.1 at a free port and answers every
// GET of a known path with the bytes set for it (404 otherwise), counting the requests
// per path. It runs on its own thread, so a client that blocks the test's thread (a
// synchronous fetch) is still answered.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <memory>

class QThread;
class QTcpServer;

namespace testsupport {

class HttpTestServer {
public:
    HttpTestServer();   // listening when constructed
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    void setContent(const QString& path, const QByteArray& body,
                    const QByteArray& contentType = "application/octet-stream");
    // Every answer from now on waits this long first, so that requests overlap.
    void setDelay(int milliseconds);
    // GETs of the path so far (answered or not).
    int requestCount(const QString& path) const;
    // Request line and headers of the last GET of the path.
    QByteArray lastRequestHead(const QString& path) const;
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" + path.
    QUrl url(const QString& path) const;
    // Closes the listening socket: later requests are refused. Idempotent.
    void stop();

    // Used by the server's thread.
    struct Answer {
        int status;
        QByteArray contentType;
        QByteArray body;
    };
    Answer answer(const QString& path, const QByteArray& head);

private:
    struct Content {
        QByteArray body;
        QByteArray contentType;
    };
    mutable QMutex mutex_;
    QHash<QString, Content> contents_;
    QHash<QString, int> counts_;
    QHash<QString, QByteArray> heads_;
    int delayMs_ = 0;
    std::unique_ptr<QThread> thread_;
    QObject* context_ = nullptr;     // lives on thread_, owns the server and its sockets
    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
};

} // namespace testsupport
