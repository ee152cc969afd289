#pragma once
// A synchronous HTTP client for one window: GET and POST that block the caller without
// running its event loop (the request runs on a worker thread), and a cookie store of
// its own that later requests send again, so a server's session survives from the form
// to the search. Headers as httpGet sends them.

#include "platform/HttpGet.h"

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QUrl>

namespace platform {

constexpr int kHttpPostTimeoutMs = 60000;

class HttpClient {
public:
    // The body of the answer. Failures throw HttpError whose message names the URL and
    // the reason (status >= 400, network error, time-out).
    QByteArray get(const QUrl& url);
    // Sends body as "application/x-www-form-urlencoded".
    QByteArray post(const QUrl& url, const QByteArray& body);

    void setTimeouts(int getMs, int postMs) { getTimeoutMs_ = getMs; postTimeoutMs_ = postMs; }
    QList<QNetworkCookie> cookies() const { return cookies_; }

private:
    QByteArray run(const QByteArray& method, const QUrl& url, const QByteArray& body, int timeoutMs);

    QList<QNetworkCookie> cookies_;
    int getTimeoutMs_ = kHttpGetTimeoutMs;
    int postTimeoutMs_ = kHttpPostTimeoutMs;
};

} // namespace platform
