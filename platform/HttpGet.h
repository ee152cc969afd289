#pragma once
// A synchronous HTTP GET for code that must have the bytes before it returns (an image
// asked for while a document is laid out). The request runs on a worker thread with its
// own network manager, so no event loop of the calling (GUI) thread runs meanwhile and
// nothing re-enters the layout.

#include "platform/Exception.h"

#include <QByteArray>
#include <QUrl>

namespace platform {

class HttpError : public Exception {
public:
    HttpError(QString message, int status) : Exception(std::move(message)), status_(status) {}
    // The HTTP status of an answer >= 400; 0 when no answer came (refused, timed out).
    int status() const { return status_; }
    const char* className() const override { return "HttpError"; }

private:
    int status_;
};

constexpr int kHttpGetTimeoutMs = 10000;

// What one GET may take. The transfer time-out ends it when no byte comes for that long;
// a total time and a size above zero end it at that point whatever comes.
struct HttpGetLimits {
    int transferTimeoutMs = kHttpGetTimeoutMs;
    int totalTimeoutMs = 0;
    qint64 maxBytes = 0;
};

// The body of the answer. Sends Accept "text/html, */*" and the user agent of our HTTP
// client; follows no redirects. Throws HttpError for a status >= 400, a network error,
// no complete answer within the time-outs or a body over the size.
QByteArray httpGet(const QUrl& url, int timeoutMs = kHttpGetTimeoutMs);
QByteArray httpGet(const QUrl& url, const HttpGetLimits& limits);

} // namespace platform
