#include "tests/support/HttpTestServer.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace testsupport {

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 403: return QByteArrayLiteral("Forbidden");
    case 404: return QByteArrayLiteral("Not Found");
    default: return status < 400 ? QByteArrayLiteral("OK") : QByteArrayLiteral("Error");
    }
}

// The request line and headers of a complete head (without the blank line).
HttpTestServer::Request parseHead(const QByteArray& head)
{
    HttpTestServer::Request request;
    request.head = head;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = QString::fromUtf8(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                   lines.at(i).mid(colon + 1).trimmed());
    }
    return request;
}

// Reads one request (head and a body of Content-Length bytes), answers it and closes
// the connection.
void serve(QTcpSocket* socket, HttpTestServer* owner)
{
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, owner, buffer] {
        buffer->append(socket->readAll());
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        HttpTestServer::Request request = parseHead(buffer->left(headEnd));
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer->size() - headEnd - 4 < length)
            return;
        request.body = buffer->mid(headEnd + 4, length);
        const HttpTestServer::Answer answer = owner->answer(request);
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
                           + reasonOf(answer.status) + "\r\nContent-Type: " + answer.contentType
                           + "\r\nContent-Length: " + QByteArray::number(answer.body.size());
        for (const auto& [name, value] : answer.headers)
            reply += "\r\n" + name + ": " + value;
        reply += "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(reply);
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

HttpTestServer::HttpTestServer(quint16 port) : thread_(std::make_unique<QThread>())
{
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
                    serve(socket, this);
            });
            if (server_->listen(QHostAddress::LocalHost, port))
                port_ = server_->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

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
    if (delay > 0)
        QThread::msleep(delay);
    Handler handler;
    {
        QMutexLocker lock(&mutex_);
        ++counts_[request.path];
        heads_.insert(request.path, request.head);
        requests_.append(request);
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
