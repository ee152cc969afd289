#pragma once
// The one request runner behind httpGet and HttpClient: a request made and awaited on a
// worker thread with a network manager of its own, so the calling (GUI) thread runs no
// event meanwhile. Not for other callers.

#include "platform/HttpGet.h"

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QUrl>

namespace platform {

struct HttpTransfer {
    QByteArray method = "GET";       // "GET" or "POST"
    QUrl url;
    QByteArray body;                 // POST only
    QByteArray contentType;          // POST only
    int timeoutMs = kHttpGetTimeoutMs;   // no byte for this long ends it
    int totalTimeoutMs = 0;              // above zero: the transfer ends after this long
    qint64 maxBytes = 0;                 // above zero: a longer body ends the transfer
    QList<QNetworkCookie> cookies;   // sent along; on return, what the server left set
};

// The body of the answer; throws HttpError for a status >= 400, a network error or no
// complete answer within the time-out.
QByteArray runHttpTransfer(HttpTransfer& transfer);

} // namespace platform
