/*
 * Turns each GET or POST into one blocking transfer that starts with the cookies the previous one
 * left, and rewords a failure so that it names the method and the URL.
 */
#include "platform/HttpClient.h"
#include "platform/HttpTransfer.h"

namespace platform {

QByteArray HttpClient::get(const QUrl& url)
{
    return run("GET", url, {}, getTimeoutMs_);
}

QByteArray HttpClient::post(const QUrl& url, const QByteArray& body)
{
    return run("POST", url, body, postTimeoutMs_);
}

QByteArray HttpClient::run(const QByteArray& method, const QUrl& url, const QByteArray& body,
                           int timeoutMs)
{
    HttpTransfer transfer;
    transfer.method = method;
    transfer.url = url;
    transfer.body = body;
    transfer.contentType = "application/x-www-form-urlencoded";
    transfer.timeoutMs = timeoutMs;
    transfer.cookies = cookies_;
    try {
        // A relative URL has no host to ask.
        if (!url.isValid() || url.isRelative())
            throw HttpError(QStringLiteral("not an absolute URL"), 0);
        QByteArray answer = runHttpTransfer(transfer);
        cookies_ = transfer.cookies;
        return answer;
    } catch (const HttpError& e) {
        // The transfer writes its cookies back before it throws, so those of a failed answer are
        // kept too. After the URL check above they are still the copy taken from cookies_.
        cookies_ = transfer.cookies;
        throw HttpError(QStringLiteral("%1 %2: %3")
                            .arg(QString::fromLatin1(method), url.toString(), e.message()),
                        e.status());
    }
}

} // namespace platform
