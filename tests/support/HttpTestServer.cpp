/*
 * Serves HTTP to tests from a thread of its own, so a test may block while it waits for a reply. A
 * Connection collects one request from its socket, passes it to answer() and writes the reply, or
 * refuses it by itself when it breaks a limit. The sockets belong to the server's thread; the
 * contents, handlers, delay and records are shared with the test's thread under the mutex.
 * Requests are answered one at a time, since answer() runs on that single thread.
 */
#include "tests/support/HttpTestServer.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>

namespace testsupport {

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 400: return QByteArrayLiteral("Bad Request");
    case 403: return QByteArrayLiteral("Forbidden");
    case 404: return QByteArrayLiteral("Not Found");
    case 413: return QByteArrayLiteral("Content Too Large");
    case 431: return QByteArrayLiteral("Request Header Fields Too Large");
    default: return status < 400 ? QByteArrayLiteral("OK") : QByteArrayLiteral("Error");
    }
}

QByteArray replyOf(const HttpTestServer::Answer& answer)
{
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonOf(answer.status)
                       + "\r\nContent-Type: " + answer.contentType
                       + "\r\nContent-Length: " + QByteArray::number(answer.body.size());
    for (const auto& [name, value] : answer.headers)
        reply += "\r\n" + name + ": " + value;
    return reply + "\r\nConnection: close\r\n\r\n" + answer.body;
}

// The request line and headers of a complete head (without the blank line).
HttpTestServer::Request parseHead(const QByteArray& head)
{
    HttpTestServer::Request request;
    request.head = head;
    // Lines are cut at the line feed, and trimming removes the carriage return left at their end.
    // Parts missing from a short request line come out empty instead of failing.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    // The target is kept as sent, query included and nothing decoded, so "/a" and "/a?x=1" are
    // different paths to the contents, handlers and counts.
    request.path = QString::fromUtf8(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A line without a colon, or with nothing before it, is skipped. Names are stored in lower
        // case so that a lookup finds them however the client wrote them.
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                   lines.at(i).mid(colon + 1).trimmed());
    }
    return request;
}

// Socket reads go in pieces of this size at most, so no more than that waits unread.
constexpr qint64 kReadPiece = 64 * 1024;

// One connection: reads one request (a head and a body of Content-Length bytes), answers
// it and closes. Nothing beyond the limits is read into memory: a head or body over them
// is answered at once, and what the client still sends is read and dropped until it
// closes, so it gets the answer instead of a reset.
class Connection : public QObject {
public:
    // The socket is the parent, so the connection goes when the socket is deleted. The idle timer
    // starts here, while the deadline starts with the first bytes; a limit of 0 leaves its timer
    // unused.
    Connection(QTcpSocket* socket, HttpTestServer* owner)
        : QObject(socket), socket_(socket), owner_(owner), limits_(owner->limits())
    {
        socket_->setReadBufferSize(kReadPiece);
        QObject::connect(socket_, &QTcpSocket::readyRead, this, [this] { readMore(); });
        QObject::connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
        if (limits_.idleTimeoutMs > 0) {
            idle_.setSingleShot(true);
            idle_.setInterval(limits_.idleTimeoutMs);
            QObject::connect(&idle_, &QTimer::timeout, this, [this] {
                socket_->abort();
                socket_->deleteLater();
            });
            idle_.start();
        }
        // The idle timer restarts at every byte; this one does not, so a client that
        // sends a byte now and then still has its connection closed.
        if (limits_.requestDeadlineMs > 0) {
            deadline_.setSingleShot(true);
            deadline_.setInterval(limits_.requestDeadlineMs);
            QObject::connect(&deadline_, &QTimer::timeout, this, [this] {
                socket_->abort();
                socket_->deleteLater();
            });
        }
    }

private:
    void readMore()
    {
        if (idle_.interval() > 0)
            idle_.start();
        // After a normal answer the deadline must not start again. A refused request leaves
        // answered_ false, so the deadline also bounds how long the client's remaining bytes are
        // drained.
        if (deadline_.interval() > 0 && !deadline_.isActive() && !answered_)
            deadline_.start();
        // Goes round until the socket has no more bytes to give or the request is settled, because
        // bytes already waiting bring no new signal.
        for (;;) {
            if (draining_) {
                while (socket_->bytesAvailable() > 0)
                    socket_->read(kReadPiece);
                return;
            }
            if (headEnd_ < 0) {
                if (socket_->bytesAvailable() == 0 || !readHead())
                    return;
                continue;
            }
            // The head, its four separator bytes and the body, less what is buffered: a head of
            // 100 and a body of 50 with 120 bytes read leave 34 missing. The result is negative
            // when the client sent more than it declared; the surplus is not part of the body.
            const qint64 missing = headEnd_ + 4 + length_ - buffer_.size();
            if (missing > 0) {
                if (socket_->bytesAvailable() == 0)
                    return;
                buffer_ += socket_->read(qMin(missing, kReadPiece));
                continue;
            }
            request_.body = buffer_.mid(headEnd_ + 4, length_);
            buffer_.clear();
            draining_ = true;
            answered_ = true;
            deadline_.stop();
            socket_->write(replyOf(owner_->answer(request_)));
            // Closes only after the pending reply has been written.
            socket_->disconnectFromHost();
            return;
        }
    }

    // Reads towards the end of the head; false once the request is refused.
    bool readHead()
    {
        // Leaves room for the longest allowed head and its separator: with a limit of 1000, at
        // most 1004 bytes are buffered here, and 1004 bytes without a separator mean the head is
        // too long. What follows the separator stays in the buffer as the start of the body.
        const qint64 room = limits_.maxHeadBytes > 0 ? limits_.maxHeadBytes + 4 - buffer_.size() : kReadPiece;
        buffer_ += socket_->read(qMin(room, kReadPiece));
        // Searches the whole buffer, so a separator split between two reads is found.
        headEnd_ = buffer_.indexOf("\r\n\r\n");
        const bool headTooLong = limits_.maxHeadBytes > 0
                                 && (headEnd_ > limits_.maxHeadBytes
                                     || (headEnd_ < 0 && buffer_.size() >= limits_.maxHeadBytes + 4));
        if (headTooLong) {
            refuse(431);
            return false;
        }
        if (headEnd_ < 0)
            return true;
        request_ = parseHead(buffer_.left(headEnd_));
        bool known = true;
        // A missing header counts as 0 and gives an empty body; an empty or non-numeric value
        // fails the conversion and is refused.
        length_ = request_.headers.value("content-length", "0").toLongLong(&known);
        if (!known || length_ < 0) {
            refuse(400);
            return false;
        }
        // Judged by the declared length, before more of the body is read.
        if (limits_.maxBodyBytes > 0 && length_ > limits_.maxBodyBytes) {
            refuse(413);
            return false;
        }
        return true;
    }

    // The refusal does not pass through answer(), so such a request is neither counted nor
    // recorded and no delay applies. Once the reply is written only the sending side is shut down,
    // through the system call because QTcpSocket has no half-close; reading goes on.
    void refuse(int status)
    {
        buffer_.clear();
        draining_ = true;
        socket_->write(replyOf({status, "text/plain", reasonOf(status) + '\n'}));
        QObject::connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
            if (socket_->bytesToWrite() == 0 && socket_->socketDescriptor() >= 0)
                ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
        });
    }

    QTcpSocket* socket_;
    HttpTestServer* owner_;
    const HttpServerLimits limits_;
    QTimer idle_;
    QTimer deadline_;
    bool answered_ = false;
    QByteArray buffer_;
    // Position of the blank line that ends the head, or -1 while it has not been found.
    qsizetype headEnd_ = -1;
    qint64 length_ = 0;
    HttpTestServer::Request request_;
    bool draining_ = false;
};

} // namespace

// Returns only after the server has tried to listen, so url() can be used at once. Port 0 lets the
// system choose a free port, which is why the port is read back; it is stored only when listening
// succeeded.
HttpTestServer::HttpTestServer(quint16 port, HttpServerLimits limits)
    : limits_(limits), thread_(std::make_unique<QThread>())
{
    // The thread has to be running before the blocking call below, which waits for its event loop.
    thread_->start();
    // The server is made on its own thread, so its sockets belong there too.
    context_ = new QObject;
    context_->moveToThread(thread_.get());
    QMetaObject::invokeMethod(
        context_,
        [this, port] {
            server_ = new QTcpServer(context_);
            QObject::connect(server_, &QTcpServer::newConnection, server_, [this] {
                while (QTcpSocket* socket = server_->nextPendingConnection())
                    new Connection(socket, this);
            });
            if (server_->listen(QHostAddress::LocalHost, port))
                port_ = server_->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

// Deletes the context on the server's thread, and with it the server, its sockets and their
// connections, which are its descendants. The thread has to be finished before its object is
// destroyed.
HttpTestServer::~HttpTestServer()
{
    QMetaObject::invokeMethod(context_, [this] { delete context_; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

void HttpTestServer::setContent(const QString& path, const QByteArray& body,
                                const QByteArray& contentType)
{
    QMutexLocker lock(&mutex_);
    contents_.insert(path, {body, contentType});
}

void HttpTestServer::setHandler(const QString& path, Handler handler)
{
    QMutexLocker lock(&mutex_);
    handlers_.insert(path, std::move(handler));
}

int HttpTestServer::requestCount(const QString& path) const
{
    QMutexLocker lock(&mutex_);
    return counts_.value(path);
}

QUrl HttpTestServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

// Ends the listening only; connections already accepted go on. It must not be called from a
// handler: that runs on the server's thread, and the blocking call would wait for itself.
void HttpTestServer::stop()
{
    QMetaObject::invokeMethod(server_, [this] { server_->close(); },
                              Qt::BlockingQueuedConnection);
}

QByteArray HttpTestServer::lastRequestHead(const QString& path) const
{
    QMutexLocker lock(&mutex_);
    return heads_.value(path);
}

QList<HttpTestServer::Request> HttpTestServer::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

void HttpTestServer::setDelay(int milliseconds)
{
    QMutexLocker lock(&mutex_);
    delayMs_ = milliseconds;
}

HttpTestServer::Answer HttpTestServer::answer(const Request& request)
{
    int delay;
    {
        QMutexLocker lock(&mutex_);
        delay = delayMs_;
    }
    // Sleeps on the server's thread with the mutex free, so the test can still use the server
    // object. With a delay of 100 ms, two requests sent together are answered after about 100 and
    // 200 ms. A request is counted only after its delay.
    if (delay > 0)
        QThread::msleep(delay);
    Handler handler;
    {
        QMutexLocker lock(&mutex_);
        if (limits_.keepRecord) {
            ++counts_[request.path];
            heads_.insert(request.path, request.head);
            requests_.append(request);
        }
        // The handler is copied under the lock, so replacing it meanwhile does not disturb the
        // running call. A handler goes before fixed content on the same path.
        handler = handlers_.value(request.path);
        if (!handler) {
            const auto found = contents_.constFind(request.path);
            if (found == contents_.constEnd())
                return {404, "text/plain", "not found"};
            return {200, found->contentType, found->body};
        }
    }
    // Outside the lock: a handler may ask the server about its requests.
    return handler(request);
}

} // namespace testsupport
