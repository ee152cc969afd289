/*
 * Runs one HTTP request to its end while the calling thread waits. runHttpTransfer starts a worker
 * thread, on which fetch builds a network manager, sends the request and spins a local event loop
 * until the reply finishes. The result comes back as an Outcome, and the cookies through the
 * transfer itself. The httpGet overloads only fill in a transfer and pass it on.
 */
#include "platform/HttpGet.h"
#include "platform/HttpTransfer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>

namespace platform {

namespace {

// Carries a failure out of the worker as a value, since an exception thrown there would not reach
// the waiting thread.
struct Outcome {
    QByteArray body;
    std::optional<HttpError> error;
};

// Lets the runner hand the cookies in and read them back.
class CookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::setAllCookies;
};

Outcome fetch(HttpTransfer& transfer)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    auto* jar = new CookieJar;
    jar->setAllCookies(transfer.cookies);
    manager.setCookieJar(jar);   // the manager owns it

    QNetworkRequest request(transfer.url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transfer.timeoutMs);

    // Declared after the manager, so the reply is destroyed before it.
    std::unique_ptr<QNetworkReply> reply;
    if (transfer.method == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, transfer.contentType);
        reply.reset(manager.post(request, transfer.body));
    } else {
        reply.reset(manager.get(request));
    }
    // The body is taken as it comes, so one over the size ends the transfer before more
    // of it is held.
    QByteArray body;
    std::optional<HttpError> cut;
    // Keeps the first reason only. The abort makes the reply finish, which ends the event loop
    // below.
    const auto stop = [&](HttpError error) {
        if (!cut)
            cut.emplace(std::move(error));
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        body += reply->readAll();
        // With maxBytes 1000 a body of 1000 bytes passes and one of 1001 is cut.
        if (transfer.maxBytes > 0 && body.size() > transfer.maxBytes)
            stop(HttpError(QStringLiteral("more than %1 bytes").arg(transfer.maxBytes), 0));
    });
    QTimer total;
    total.setSingleShot(true);
    QObject::connect(&total, &QTimer::timeout, reply.get(), [&] {
        stop(HttpError(QStringLiteral("not done within %1 ms").arg(transfer.totalTimeoutMs), 0));
    });
    if (transfer.totalTimeoutMs > 0)
        total.start(transfer.totalTimeoutMs);
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, and the loop would wait forever.
    if (!reply->isFinished())
        loop.exec();

    Outcome outcome;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Asked first, because abort() leaves OperationCanceledError, which would otherwise be
    // reported as the transfer time-out.
    if (cut) {
        outcome.error = cut;
    } else if (status >= 400) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        outcome.error.emplace(QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason), status);
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        // What the transfer time-out leaves behind.
        outcome.error.emplace(QStringLiteral("no answer within %1 ms").arg(transfer.timeoutMs), 0);
    } else if (reply->error() != QNetworkReply::NoError) {
        outcome.error.emplace(reply->errorString(), 0);
    } else {
        outcome.body = body + reply->readAll();
    }
    // Read on failures as well, and before the manager destroys the jar.
    transfer.cookies = jar->allCookies();
    return outcome;
}

} // namespace

QByteArray runHttpTransfer(HttpTransfer& transfer)
{
    Outcome outcome;
    // The captured references stay valid because wait() holds this function until fetch is done.
    std::unique_ptr<QThread> worker(
        QThread::create([&outcome, &transfer] { outcome = fetch(transfer); }));
    worker->start();
    worker->wait();
    if (outcome.error)
        throw *outcome.error;
    return outcome.body;
}

QByteArray httpGet(const QUrl& url, int timeoutMs)
{
    // Sets the transfer time-out only; total time and size stay 0, which means no limit.
    return httpGet(url, HttpGetLimits{timeoutMs});
}

QByteArray httpGet(const QUrl& url, const HttpGetLimits& limits)
{
    HttpTransfer transfer;
    transfer.url = url;
    transfer.timeoutMs = limits.transferTimeoutMs;
    transfer.totalTimeoutMs = limits.totalTimeoutMs;
    transfer.maxBytes = limits.maxBytes;
    return runHttpTransfer(transfer);
}

} // namespace platform
