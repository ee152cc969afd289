// The HTTP document cache against the tests' own servers: one GET per exact URL whatever
// the number of askers, its limits of entries, bytes and time, look-ups that no slow fetch
// holds up, failures that cache nothing, and the HTML panes that take their pictures and
// style files from it.
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHttpReceiver.h"

#include "platform/Exception.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/Patience.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <future>
#include <thread>

namespace {

// Runs the receiver and the HTML panes against real HTTP servers on this machine and judges them
// by the number of requests the servers saw: a cache hit leaves the count alone, a refetch adds
// one. The receiver tests make a fresh TZylHttpReceiver, while the pane tests work through
// SharedHttpReceiver(), which their fixture empties afterwards. Failures are compared by the
// message raised. Where timing matters, a test holds the server's answer back, so that the overlap
// it needs does not hang on luck.
QByteArray png(const QColor& colour) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The URL is the key as it is: a server may well tell "?id=Ab" from "?id=ab".
TEST(BrimlexHttpReceiver, FetchesEachExactUrlOnce) {
    testsupport::HttpTestServer server;
    const QByteArray logo = png(Qt::red);
    server.setContent(QStringLiteral("/Bilete/Logo.png"), logo, "image/png");
    server.setContent(QStringLiteral("/dok?id=Ab"), "stor A");
    server.setContent(QStringLiteral("/dok?id=ab"), "lita a");
    TZylHttpReceiver receiver;
    const QByteArray first = receiver.GetStream(server.url(QStringLiteral("/Bilete/Logo.png")).toString());
    const QByteArray second = receiver.GetStream(server.url(QStringLiteral("/Bilete/Logo.png")).toString());
    EXPECT_EQ(first, logo);
    // Two const char pointers are compared here, not their bytes: both answers must share one
    // buffer, so a hit costs no copy of the document.
    EXPECT_EQ(first.constData(), second.constData());
    EXPECT_EQ(server.requestCount(QStringLiteral("/Bilete/Logo.png")), 1);
    EXPECT_EQ(receiver.GetText(server.url(QStringLiteral("/dok?id=Ab")).toString()), QByteArray("stor A"));
    EXPECT_EQ(receiver.GetText(server.url(QStringLiteral("/dok?id=ab")).toString()), QByteArray("lita a"));
    // Asked again after its lower-case twin, so an entry overwritten by the other spelling would
    // show as "lita a" or as a second GET.
    EXPECT_EQ(receiver.GetText(server.url(QStringLiteral("/dok?id=Ab")).toString()), QByteArray("stor A"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/dok?id=Ab")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/dok?id=ab")), 1);
    // The picture and the two spellings of the query make three entries; the repeated look-ups add
    // none.
    EXPECT_EQ(receiver.Count(), 3);

    // NULs and a large document arrive whole.
    QByteArray big(5 * 1024 * 1024, '\0');
    // Every seventh byte takes the low eight bits of its index, so index 259 holds 3 and the bytes
    // between stay NUL. Byte 0 is NUL too: a body handled as a C string would come out empty.
    for (int i = 0; i < big.size(); i += 7)
        big[i] = char(i);
    server.setContent(QStringLiteral("/stor"), big);
    EXPECT_EQ(receiver.GetText(server.url(QStringLiteral("/stor")).toString()), big);

    receiver.Clear();
    EXPECT_EQ(receiver.Count(), 0);
    // The second GET proves that Clear drops the documents themselves and not just the count.
    receiver.GetStream(server.url(QStringLiteral("/Bilete/Logo.png")).toString());
    EXPECT_EQ(server.requestCount(QStringLiteral("/Bilete/Logo.png")), 2);
}

// At most 64 documents and 32 MB: the least recently used goes first, a look-up counting
// as a use. A document over 16 MB is refused and not kept.
TEST(BrimlexHttpReceiver, KeepsTheRecentlyUsedWithinItsLimits) {
    testsupport::HttpTestServer server;
    TZylHttpReceiver receiver;
    const auto get = [&](const QString& path) { return receiver.GetStream(server.url(path).toString()); };
    // One document more than the cache may hold, /d0 to /d64, so that the last one forces
    // something out.
    for (int i = 0; i <= TZylHttpReceiver::kMaxEntries; ++i)
        server.setContent(QStringLiteral("/d%1").arg(i), QByteArray::number(i));
    // Stops one short of the last document: the cache is now exactly full and nothing has been
    // dropped.
    for (int i = 0; i < TZylHttpReceiver::kMaxEntries; ++i)
        get(QStringLiteral("/d%1").arg(i));
    get(QStringLiteral("/d0"));   // used again: now /d1 is the oldest
    get(QStringLiteral("/d%1").arg(TZylHttpReceiver::kMaxEntries));
    EXPECT_EQ(receiver.Count(), TZylHttpReceiver::kMaxEntries);
    get(QStringLiteral("/d0"));
    get(QStringLiteral("/d2"));
    // These two are asked for before /d1, because fetching /d1 again pushes out another entry and
    // would blur what the first overflow removed.
    EXPECT_EQ(server.requestCount(QStringLiteral("/d0")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/d2")), 1);
    get(QStringLiteral("/d1"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/d1")), 2) << "the least recently used went";

    receiver.Clear();
    // Each is below the limit for one document; two make 24 MB and fit in 32 MB, a third would
    // make 36 MB. Here the bytes set the bound, long before the number of entries does.
    const QByteArray twelve(12 * 1024 * 1024, 'x');
    for (const char* path : {"/a", "/b", "/c"})
        server.setContent(QLatin1String(path), twelve);
    get(QStringLiteral("/a"));
    get(QStringLiteral("/b"));
    get(QStringLiteral("/a"));
    get(QStringLiteral("/c"));
    // After /a, /b, /a the oldest is /b, so /c takes its place, and /a and /c remain with 24 MB.
    EXPECT_EQ(receiver.Count(), 2);
    EXPECT_LE(receiver.CachedBytes(), TZylHttpReceiver::kMaxCachedBytes);
    get(QStringLiteral("/a"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/a")), 1);
    get(QStringLiteral("/b"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/b")), 2);

    // One byte over the limit, the smallest size that must be refused.
    server.setContent(QStringLiteral("/for-stor"), QByteArray(TZylHttpReceiver::kMaxDocumentBytes + 1, 'y'));
    const QString tooBig = server.url(QStringLiteral("/for-stor")).toString();
    EXPECT_EQ(testsupport::RaisedMessageOrEmpty([&] { receiver.GetStream(tooBig); }),
              tooBig + QStringLiteral(": more than %1 bytes").arg(TZylHttpReceiver::kMaxDocumentBytes));
    EXPECT_LE(receiver.CachedBytes(), TZylHttpReceiver::kMaxCachedBytes);
}

// A failure must leave no trace in the cache, or a document put right on the server would stay
// unreachable until the cache was cleared.
TEST(BrimlexHttpReceiver, AFailedGetNamesTheUrlAndCachesNothing) {
    testsupport::HttpTestServer server;
    TZylHttpReceiver receiver;
    const QString url = server.url(QStringLiteral("/manglar.xsl")).toString();
    EXPECT_EQ(testsupport::RaisedMessageOrEmpty([&] { receiver.GetStream(url); }), url + QStringLiteral(": HTTP/1.1 404 Not Found"));
    // The same URL now has content. Had the 404 been remembered, the next call would raise again
    // instead of returning "no".
    server.setContent(QStringLiteral("/manglar.xsl"), "no");
    EXPECT_EQ(receiver.GetStream(url), QByteArray("no"));
    // The server counts the failed request as well, so one failure and one success make two.
    EXPECT_EQ(server.requestCount(QStringLiteral("/manglar.xsl")), 2);

    const QString refused = server.url(QStringLiteral("/anna")).toString();
    server.stop();
    const QString error = testsupport::RaisedMessageOrEmpty([&] { receiver.GetStream(refused); });
    // Only the start is compared: after the URL comes the network's own wording, which can differ
    // between systems.
    EXPECT_TRUE(error.startsWith(refused + QStringLiteral(": "))) << error.toStdString();
}

TEST(BrimlexHttpReceiver, TwoThreadsAskingAtOnceCauseOneGet) {
    testsupport::HttpTestServer server;
    server.setContent(QStringLiteral("/treg"), "seint");
    // The delay keeps the first GET open while the second thread asks. With an instant answer the
    // second call could be a plain cache hit and would prove nothing about two at once.
    server.setDelay(300);
    TZylHttpReceiver receiver;
    const QString url = server.url(QStringLiteral("/treg")).toString();
    QByteArray a, b;
    // Each thread writes its own variable and both are read only after the joins, so they need no
    // lock.
    std::thread one([&] { a = receiver.GetStream(url); });
    std::thread two([&] { b = receiver.GetStream(url); });
    one.join();
    two.join();
    EXPECT_EQ(a, QByteArray("seint"));
    EXPECT_EQ(b, QByteArray("seint"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/treg")), 1);
}

// While one thread waits for a slow server, the cache answers others: a cached document
// and a document of another server come at once.
TEST(BrimlexHttpReceiver, AnswersOthersDuringASlowFetch) {
    testsupport::HttpTestServer server;
    std::promise<void> release;
    // A shared_future can be copied into the handler, and every call of the handler can wait on
    // it; a plain future can only be moved.
    std::shared_future<void> released = release.get_future().share();
    server.setHandler(QStringLiteral("/treg"), [released](const testsupport::HttpTestServer::Request&) {
        released.wait();
        return testsupport::HttpTestServer::Answer{200, "text/plain", "seint"};
    });
    server.setContent(QStringLiteral("/snogg"), "snøgt");
    testsupport::HttpTestServer other;
    other.setContent(QStringLiteral("/anna"), "anna");
    TZylHttpReceiver receiver;
    // Puts /snogg in the cache before the slow fetch starts, so the quick thread's look-up is a
    // hit and its GET count stays at 1.
    receiver.GetStream(server.url(QStringLiteral("/snogg")).toString());

    std::atomic<bool> slowDone{false};
    std::thread slow([&] {
        receiver.GetStream(server.url(QStringLiteral("/treg")).toString());
        slowDone = true;
    });
    // Waits until the server has received the slow request, so the quick thread certainly starts
    // in the middle of that fetch. The outcome is kept and checked at the end: an ASSERT here
    // would leave the function with a running std::thread, whose destructor ends the program.
    const bool slowAsked = QTest::qWaitFor([&] { return server.requestCount(QStringLiteral("/treg")) == 1; }, testsupport::kPatienceMs);
    std::atomic<int> answered{0};
    std::thread quick([&] {
        if (receiver.GetStream(server.url(QStringLiteral("/snogg")).toString()) == "snøgt")
            ++answered;
        if (receiver.GetStream(other.url(QStringLiteral("/anna")).toString()) == "anna")
            ++answered;
    });
    const bool quickDone = QTest::qWaitFor([&] { return answered == 2; }, testsupport::kPatienceMs);
    // Read before the release; afterwards the slow thread may finish at any moment and the value
    // would say nothing.
    const bool slowWasWaiting = !slowDone;
    // Has to come before the joins, since the slow thread cannot end while the handler still
    // waits. It runs even when the quick look-ups did not finish in time, so a failing test does
    // not hang.
    release.set_value();
    quick.join();
    slow.join();
    EXPECT_TRUE(slowAsked);
    EXPECT_TRUE(quickDone);
    EXPECT_TRUE(slowWasWaiting);
    EXPECT_EQ(server.requestCount(QStringLiteral("/snogg")), 1);
}

// A server that answers one byte every 200 ms for ever: each byte keeps a transfer
// time-out away, only a deadline ends it.
class TricklingServer {
public:
    // Starts the thread first, since the queued call needs a running event loop to carry it out.
    // The context moves over while it has no children, and the server is then created on the
    // thread that will serve it. The blocking call returns only when port_ is set, so url() can be
    // used straight after construction.
    TricklingServer() {
        thread_.start();
        context_->moveToThread(&thread_);
        QMetaObject::invokeMethod(
            context_,
            [this] {
                auto* server = new QTcpServer(context_);
                // The handler runs on the server's thread and takes every waiting connection, as
                // one signal may stand for several.
                QObject::connect(server, &QTcpServer::newConnection, server, [server] {
                    while (QTcpSocket* socket = server->nextPendingConnection()) {
                        // At one byte every 200 ms the promised million bytes would take 200,000
                        // seconds, over two days, so the answer cannot be complete before the
                        // deadline.
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000000\r\n\r\n");
                        // The timer is a child of its socket and goes with it, so no tick can
                        // write to a deleted socket.
                        auto* drip = new QTimer(socket);
                        QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
                        drip->start(200);
                    }
                });
                // Without a port given, the system picks a free one, which is why it is read back
                // afterwards.
                server->listen(QHostAddress::LocalHost);
                port_ = server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    // The context must be deleted on the thread where its server, sockets and timers live, and
    // before quit(): once the event loop has ended nobody would carry out the blocking call, and
    // it would wait for ever. wait() then lets the thread finish before the QThread is destroyed.
    ~TricklingServer() {
        QMetaObject::invokeMethod(context_, [this] { delete context_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/drypp").arg(port_); }

private:
    QThread thread_;
    QObject* context_ = new QObject;   // lives on thread_ with the server and its sockets
    quint16 port_ = 0;
};

TEST(BrimlexHttpReceiver, AFetchEndsAtItsDeadlineNamingTheUrl) {
    TricklingServer server;
    TZylHttpReceiver receiver;
    QElapsedTimer clock;
    clock.start();
    const QString error = testsupport::RaisedMessageOrEmpty([&] { receiver.GetStream(server.url()); });
    EXPECT_EQ(error, server.url() + QStringLiteral(": not done within %1 ms").arg(TZylHttpReceiver::kFetchTimeoutMs));
    // The lower bound, with a second to spare, shows that the time limit ended the fetch and not
    // some early failure.
    EXPECT_GE(clock.elapsed(), TZylHttpReceiver::kFetchTimeoutMs - 1000) << "not before its time";
    EXPECT_EQ(receiver.Count(), 0);
}

// Fixture for the panes. They share one receiver across the whole process, so what a test fetched
// has to be dropped after it: a later server could be given the same port, and its URLs would then
// find old documents.
class BrimlexHtmlView : public ::testing::Test {
protected:
    void TearDown() override { SharedHttpReceiver().Clear(); }

    // Lays the document out, which is when it asks for its pictures.
    static void layOut(TZylLeksBrimlexHtmlView& view) {
        // The width makes the layout definite, and asking for the size forces it to be worked out
        // now instead of at the first paint.
        view.resize(400, 300);
        view.document()->setTextWidth(380);
        (void)view.document()->size();
    }
    // The picture the document holds for url (it keeps the served bytes decoded).
    static QImage picture(TZylLeksBrimlexHtmlView& view, const QUrl& url) {
        const QVariant held = view.document()->resource(QTextDocument::ImageResource, url);
        // The resource may be held as raw bytes or as an image already decoded. With neither, the
        // result is a null QImage, and the size check in the test fails.
        if (held.userType() == QMetaType::QByteArray)
            return QImage::fromData(held.toByteArray());
        return qvariant_cast<QImage>(held);
    }
};

TEST_F(BrimlexHtmlView, PanesShareTheFetchedPicturesAndAFailureShowsOneBox) {
    testsupport::HttpTestServer server;
    const QByteArray logo = png(Qt::blue);
    server.setContent(QStringLiteral("/bilete/logo.png"), logo, "image/png");
    const QUrl url = server.url(QStringLiteral("/bilete/logo.png"));
    TZylLeksBrimlexHtmlView one, two;
    // Both panes are checked in full, so the second must really show the picture and not merely
    // avoid a GET.
    for (TZylLeksBrimlexHtmlView* view : {&one, &two}) {
        view->setHtml(QStringLiteral("<p>Logo: <img src=\"%1\"></p>").arg(url.toString()));
        layOut(*view);
        const QImage shown = picture(*view, url);
        EXPECT_EQ(shown.size(), QSize(4, 3));
        EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::blue));
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/bilete/logo.png")), 1);

    testsupport::MessageRecorder boxes;
    const QUrl missing = server.url(QStringLiteral("/bilete/ny.png"));
    // The URL is taken first and the server stopped after, so the picture fails because nothing
    // answers.
    server.stop();
    // The same missing picture stands twice in the text, yet it may give only one box.
    one.setHtml(QStringLiteral("<p>Før <img src=\"%1\"> <img src=\"%1\"> etter</p>").arg(missing.toString()));
    layOut(one);
    EXPECT_TRUE(boxes.messages().isEmpty());   // not while laying out
    // The text before the failed picture must still be there; a missing image may not cost the
    // document its content.
    EXPECT_EQ(one.document()->begin().text().left(3), QStringLiteral("Før"));
    // The box comes later, from the event loop, which qWaitFor keeps running while it waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.messages().size() == 1; }, testsupport::kPatienceMs));
    EXPECT_TRUE(boxes.texts().value(0).contains(missing.toString())) << boxes.texts().value(0).toStdString();
    // Laying out again could ask for the missing picture anew. The short wait lets the event loop
    // run, so that a second box would have time to appear before the count is checked.
    layOut(one);
    QTest::qWait(50);
    EXPECT_EQ(boxes.messages().size(), 1);
}

TEST_F(BrimlexHtmlView, ALinkedStyleFileIsApplied) {
    testsupport::HttpTestServer server;
    server.setContent(QStringLiteral("/stil.css"), "p { color: #ff0000; }", "text/css");
    TZylLeksBrimlexHtmlView view;
    view.setHtml(QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                                "<body><p>raud</p></body></html>")
                     .arg(server.url(QStringLiteral("/stil.css")).toString()));
    const QTextBlock block = view.document()->begin();
    // Must hold before first() is called below, which is not allowed on an empty list.
    ASSERT_FALSE(block.textFormats().isEmpty());
    // The colour stands only in the style file, so red text shows that the file was both fetched
    // and applied.
    EXPECT_EQ(block.textFormats().first().format.foreground().color(), QColor(0xff, 0, 0));
    EXPECT_EQ(server.requestCount(QStringLiteral("/stil.css")), 1);
}

} // namespace
