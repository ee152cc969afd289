// The window's HTTP client against the tests' own server: cookies travel from a GET to
// the next POST, the headers are ours, and failures name the URL and the reason.
#include "platform/HttpClient.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

namespace {

using testsupport::HttpTestServer;

// Sends real requests through HttpClient to a local HttpTestServer and checks both ends. Handlers
// are registered before the request that needs them, and the server records what arrived, so
// headers and cookies are read from its side. One client is kept for a whole exchange because the
// cookies live in it. Failures come back as HttpError, with a message and a status.
TEST(HttpClient, KeepsTheServersCookiesAndSendsOurHeaders)
{
    HttpTestServer server;
    server.setHandler("/form", [](const HttpTestServer::Request&) {
        return HttpTestServer::Answer{200, "text/html", "<form/>", {{"Set-Cookie", "OKT=42; Path=/"}}};
    });
    // Echoes method and body, so the client's return value shows that the encoded body arrived
    // unchanged, with %20 still as it was.
    server.setHandler("/post", [](const HttpTestServer::Request& r) {
        return HttpTestServer::Answer{200, "text/plain", r.method + ' ' + r.body};
    });

    platform::HttpClient client;
    EXPECT_EQ(client.get(server.url("/form")), "<form/>");
    EXPECT_EQ(client.post(server.url("/post"), "a=1&b=%20"), "POST a=1&b=%20");

    const QList<HttpTestServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    // The first GET leaves before any Set-Cookie has been received.
    EXPECT_FALSE(requests.at(0).headers.contains("cookie"));
    const HttpTestServer::Request& post = requests.at(1);
    EXPECT_EQ(post.headers.value("cookie"), "OKT=42");
    EXPECT_EQ(post.headers.value("accept"), "text/html, */*");
    EXPECT_EQ(post.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(post.headers.value("content-type"), "application/x-www-form-urlencoded");
    // A second client has a cookie store of its own.
    platform::HttpClient other;
    other.post(server.url("/post"), "x");
    EXPECT_FALSE(server.requests().last().headers.contains("cookie"));
}

TEST(HttpClient, FailuresNameTheUrlAndTheReason)
{
    HttpTestServer server;
    server.setContent("/slow", "late");
    platform::HttpClient client;

    struct Case {
        const char* name;
        std::function<void()> call;
        QString url;
        QString reason;
        int status;
    };
    // The cases share one server and one client, so their order counts: the time-out case leaves
    // the 1500 ms delay and the 200 ms limits in force for those after it. Status 0 means that no
    // HTTP answer came.
    const QList<Case> cases = {
        {"404 on GET", [&] { client.get(server.url("/missing")); }, server.url("/missing").toString(),
         "404", 404},
        {"404 on POST", [&] { client.post(server.url("/missing"), "a=b"); },
         server.url("/missing").toString(), "404", 404},
        {"time-out",
         [&] {
             server.setDelay(1500);
             client.setTimeouts(200, 200);
             client.get(server.url("/slow"));
         },
         server.url("/slow").toString(), "no answer within 200 ms", 0},
        {"relative URL", [&] { client.post(QUrl("/sok"), "a=b"); }, "/sok", "not an absolute URL", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "must raise";
        } catch (const platform::HttpError& e) {
            EXPECT_TRUE(e.message().contains(c.url)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
            EXPECT_EQ(e.status(), c.status);
        }
    }
}

} // namespace
