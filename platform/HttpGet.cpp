#include "platform/HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <memory>
#include <optional>

namespace platform {

namespace {

struct Outcome {
    QByteArray body;
    std::optional<HttpError> error;
};

Outcome fetch(const QUrl& url, int timeoutMs)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);

    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    Outcome outcome;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        outcome.error.emplace(QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason), status);
    } else if (reply->error() != QNetworkReply::NoError) {
        outcome.error.emplace(reply->errorString(), 0);
    } else {
        outcome.body = reply->readAll();
    }
    return outcome;
}

} // namespace

QByteArray httpGet(const QUrl& url, int timeoutMs)
{
    Outcome outcome;
    std::unique_ptr<QThread> worker(
        QThread::create([&outcome, url, timeoutMs] { outcome = fetch(url, timeoutMs); }));
    worker->start();
    worker->wait();
    if (outcome.error)
        throw *outcome.error;
    return outcome.body;
}

} // namespace platform
