#pragma once
// A tiny HTTP server for tests and the demo's corpus server: it listens on 127.0.0.1 (a
// free port unless one is asked for) and answers each request of a known path with the
// bytes set for it or with the path's handler (404 otherwise), keeping a record of every
// request. It runs on its own thread, so a client that blocks the calling thread (a
// synchronous fetch) is still answered. Limits on heads, bodies, idle connections and the
// time a request may take to arrive, and no record, are for the corpus server.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QThread;
class QTcpServer;

namespace testsupport {

// What a server facing clients it does not know holds to (the demo corpus server); a test
// server holds to nothing and keeps its record of requests.
struct HttpServerLimits {
    qsizetype maxHeadBytes = 0;   // request line and headers; a longer head gets 431
    qsizetype maxBodyBytes = 0;   // a longer announced body gets 413
    int idleTimeoutMs = 0;        // a connection that sends nothing for this long is closed
    int requestDeadlineMs = 0;    // a request's head and body not all in this long after its first byte: closed
    bool keepRecord = true;       // requestCount, lastRequestHead and requests
};

class HttpTestServer {
public:
    struct Request {
        QByteArray method;                     // as sent, e.g. "GET", "POST"
        QString path;                          // the request target, query included
        QByteArray head;                       // request line and headers
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Answer {
        int status;
        QByteArray contentType;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers = {};  // more response headers
    };
    // Runs on the server's thread.
    using Handler = std::function<Answer(const Request&)>;

    // Listening when constructed; port 0 takes a free one. listening() tells whether it
    // got its port. Zero limits are none.
    explicit HttpTestServer(quint16 port = 0, HttpServerLimits limits = {});
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    void setContent(const QString& path, const QByteArray& body,
                    const QByteArray& contentType = "application/octet-stream");
    // Requests of the path (any method) are answered by the handler; it wins over content.
    void setHandler(const QString& path, Handler handler);
    // Every answer from now on waits this long first, so that requests overlap.
    void setDelay(int milliseconds);
    // Requests of the path so far (answered or not).
    int requestCount(const QString& path) const;
    // Request line and headers of the last request of the path.
    QByteArray lastRequestHead(const QString& path) const;
    // Every request so far, in the order they came.
    QList<Request> requests() const;
    bool listening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" + path.
    QUrl url(const QString& path) const;
    // Closes the listening socket: later requests are refused. Idempotent.
    void stop();

    // Used by the server's thread.
    Answer answer(const Request& request);
    const HttpServerLimits& limits() const { return limits_; }

private:
    struct Content {
        QByteArray body;
        QByteArray contentType;
    };
    mutable QMutex mutex_;
    QHash<QString, Content> contents_;
    QHash<QString, Handler> handlers_;
    QHash<QString, int> counts_;
    QHash<QString, QByteArray> heads_;
    QList<Request> requests_;
    int delayMs_ = 0;
    const HttpServerLimits limits_;
    std::unique_ptr<QThread> thread_;
    QObject* context_ = nullptr;     // lives on thread_, owns the server and its sockets
    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
};

} // namespace testsupport
