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
    return status == 200 ? QByteArrayLiteral("OK") : QByteArrayLiteral("Not Found");
}

// Reads one request (up to the blank line), answers it and closes the connection.
void serve(QTcpSocket* socket, HttpTestServer* owner)
{
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, owner, buffer] {
        buffer->append(socket->readAll());
        if (!buffer->contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        const QString path =
            requestLine.size() >= 2 ? QString::fromUtf8(requestLine.at(1)) : QString();
        const HttpTestServer::Answer answer =
            owner->answer(path, buffer->left(buffer->indexOf("\r\n\r\n")));
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
                           + reasonOf(answer.status) + "\r\nContent-Type: " + answer.contentType
                           + "\r\nContent-Length: " + QByteArray::number(answer.body.size())
                           + "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(reply);
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

HttpTestServer::HttpTestServer() : thread_(std::make_unique<QThread>())
{
    thread_->start();
    // The server is made on its own thread, so its sockets belong there too.
    context_ = new QObject;
    context_->moveToThread(thread_.get());
    QMetaObject::invokeMethod(
        context_,
        [this] {
            server_ = new QTcpServer(context_);
            QObject::connect(server_, &QTcpServer::newConnection, server_, [this] {
                while (QTcpSocket* socket = server_->nextPendingConnection())
                    serve(socket, this);
            });
            server_->listen(QHostAddress::LocalHost, 0);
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

void HttpTestServer::setDelay(int milliseconds)
{
    QMutexLocker lock(&mutex_);
    delayMs_ = milliseconds;
}

HttpTestServer::Answer HttpTestServer::answer(const QString& path, const QByteArray& head)
{
    int delay;
    {
        QMutexLocker lock(&mutex_);
        delay = delayMs_;
    }
    if (delay > 0)
        QThread::msleep(delay);
    QMutexLocker lock(&mutex_);
    ++counts_[path];
    heads_.insert(path, head);
    const auto found = contents_.constFind(path);
    if (found == contents_.constEnd())
        return {404, "text/plain", "not found"};
    return {200, found->contentType, found->body};
}

} // namespace testsupport
