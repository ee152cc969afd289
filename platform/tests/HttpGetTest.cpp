// The synchronous GET against the tests' own HTTP server: bytes arrive whole with our
// request headers, failures raise with the status, and no event of the calling thread
// runs while the request is under way.
#include "platform/HttpGet.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

namespace {

// Checks httpGet, which returns the body or raises HttpError, against a local HttpTestServer. The
// server keeps a count and the last request head for each path, from which the tests see what was
// sent. Since the caller's events stand still during a request, the server must answer without the
// calling thread's event loop.
TEST(HttpGet, FetchesTheBytesWithOurHeaders) {
    testsupport::HttpTestServer server;
    // The pattern i * 7 modulo 256 runs through every byte value, zero included, so a body cut at
    // a zero byte or treated as text would differ.
    QByteArray picture(20000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7);
    server.setContent(QStringLiteral("/img.png"), picture, "image/png");

    EXPECT_EQ(platform::httpGet(server.url(QStringLiteral("/img.png"))), picture);
    EXPECT_EQ(server.requestCount(QStringLiteral("/img.png")), 1);
    // Lower-cased whole, so the expected texts below are in small letters. The leading line break
    // in them ties a match to the start of a header line.
    const QByteArray head = server.lastRequestHead(QStringLiteral("/img.png")).toLower();
    EXPECT_TRUE(head.startsWith("get /img.png http/1.1")) << head.constData();
    EXPECT_TRUE(head.contains("\r\naccept: text/html, */*")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nuser-agent: mozilla/3.0 (compatible; indy library)"))
        << head.constData();

    server.setContent(QStringLiteral("/empty"), {});
    EXPECT_EQ(platform::httpGet(server.url(QStringLiteral("/empty"))), QByteArray());
}

TEST(HttpGet, FailuresRaiseWithTheirStatus) {
    testsupport::HttpTestServer server;
    try {
        platform::httpGet(server.url(QStringLiteral("/missing")));
        FAIL() << "a 404 must raise";
    } catch (const platform::HttpError& e) {
        EXPECT_EQ(e.status(), 404);
        EXPECT_EQ(e.message(), QStringLiteral("HTTP/1.1 404 Not Found"));
    }
    // The failed request was sent once and not tried again.
    EXPECT_EQ(server.requestCount(QStringLiteral("/missing")), 1);

    // The URL is taken while the server still runs; after stop nothing listens there, so there is
    // no HTTP status to report and it stays 0.
    const QUrl stopped = server.url(QStringLiteral("/x"));
    server.stop();
    try {
        platform::httpGet(stopped);
        FAIL() << "a refused connection must raise";
    } catch (const platform::HttpError& e) {
        EXPECT_EQ(e.status(), 0);
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST(HttpGet, RunsNoEventOfTheCallingThread) {
    testsupport::HttpTestServer server;
    server.setContent(QStringLiteral("/a"), "a");
    bool fired = false;
    // A zero timer is due at once but fires only when this thread processes events, so a nested
    // event loop inside httpGet would set fired.
    QTimer::singleShot(0, [&fired] { fired = true; });
    EXPECT_EQ(platform::httpGet(server.url(QStringLiteral("/a"))), "a");
    EXPECT_FALSE(fired);
    // Shows that the timer was pending all along, without which the check above would prove
    // nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

} // namespace
