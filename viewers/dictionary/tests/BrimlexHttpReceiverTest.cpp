// The HTTP document cache against the tests' own server: one GET per URL whatever the
// letter case or the number of askers, failures that cache nothing, and the HTML panes
// that take their pictures and style files from it.
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHttpReceiver.h"

#include "platform/Exception.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <thread>

namespace {

QByteArray png(const QColor& colour) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::Exception& e) {
        return e.message();
    }
    return {};
}

TEST(BrimlexHttpReceiver, FetchesEachUrlOnceWhateverItsCase) {
    testsupport::HttpTestServer server;
    const QByteArray logo = png(Qt::red);
    server.setContent(QStringLiteral("/Bilete/Logo.png"), logo, "image/png");
    TZylHttpReceiver receiver;
    const QByteArray first = receiver.GetStream(server.url(QStringLiteral("/Bilete/Logo.png")).toString());
    const QByteArray second = receiver.GetStream(server.url(QStringLiteral("/bilete/logo.png")).toString());
    EXPECT_EQ(first, logo);
    EXPECT_EQ(first.constData(), second.constData());
    EXPECT_EQ(server.requestCount(QStringLiteral("/Bilete/Logo.png")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("/bilete/logo.png")), 0);

    // NULs and a large document arrive whole.
    QByteArray big(5 * 1024 * 1024, '\0');
    for (int i = 0; i < big.size(); i += 7)
        big[i] = char(i);
    server.setContent(QStringLiteral("/stor"), big);
    EXPECT_EQ(receiver.GetText(server.url(QStringLiteral("/stor")).toString()), big);

    receiver.Clear();
    receiver.GetStream(server.url(QStringLiteral("/Bilete/Logo.png")).toString());
    EXPECT_EQ(server.requestCount(QStringLiteral("/Bilete/Logo.png")), 2);
}

TEST(BrimlexHttpReceiver, AFailedGetNamesTheUrlAndCachesNothing) {
    testsupport::HttpTestServer server;
    TZylHttpReceiver receiver;
    const QString url = server.url(QStringLiteral("/manglar.xsl")).toString();
    EXPECT_EQ(errorOf([&] { receiver.GetStream(url); }), url + QStringLiteral(": HTTP/1.1 404 Not Found"));
    server.setContent(QStringLiteral("/manglar.xsl"), "no");
    EXPECT_EQ(receiver.GetStream(url), QByteArray("no"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/manglar.xsl")), 2);

    const QString refused = server.url(QStringLiteral("/anna")).toString();
    server.stop();
    const QString error = errorOf([&] { receiver.GetStream(refused); });
    EXPECT_TRUE(error.startsWith(refused + QStringLiteral(": "))) << error.toStdString();
}

TEST(BrimlexHttpReceiver, TwoThreadsAskingAtOnceCauseOneGet) {
    testsupport::HttpTestServer server;
    server.setContent(QStringLiteral("/treg"), "seint");
    server.setDelay(300);
    TZylHttpReceiver receiver;
    const QString url = server.url(QStringLiteral("/treg")).toString();
    QByteArray a, b;
    std::thread one([&] { a = receiver.GetStream(url); });
    std::thread two([&] { b = receiver.GetStream(url); });
    one.join();
    two.join();
    EXPECT_EQ(a, QByteArray("seint"));
    EXPECT_EQ(b, QByteArray("seint"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/treg")), 1);
}

class BrimlexHtmlView : public ::testing::Test {
protected:
    void TearDown() override { SharedHttpReceiver().Clear(); }

    // Lays the document out, which is when it asks for its pictures.
    static void layOut(TZylLeksBrimlexHtmlView& view) {
        view.resize(400, 300);
        view.document()->setTextWidth(380);
        (void)view.document()->size();
    }
    // The picture the document holds for url (it keeps the served bytes decoded).
    static QImage picture(TZylLeksBrimlexHtmlView& view, const QUrl& url) {
        const QVariant held = view.document()->resource(QTextDocument::ImageResource, url);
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
    server.stop();
    one.setHtml(QStringLiteral("<p>Før <img src=\"%1\"> <img src=\"%1\"> etter</p>").arg(missing.toString()));
    layOut(one);
    EXPECT_TRUE(boxes.messages().isEmpty());   // not while laying out
    EXPECT_EQ(one.document()->begin().text().left(3), QStringLiteral("Før"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.messages().size() == 1; }));
    EXPECT_TRUE(boxes.texts().value(0).contains(missing.toString())) << boxes.texts().value(0).toStdString();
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
    ASSERT_FALSE(block.textFormats().isEmpty());
    EXPECT_EQ(block.textFormats().first().format.foreground().color(), QColor(0xff, 0, 0));
    EXPECT_EQ(server.requestCount(QStringLiteral("/stil.css")), 1);
}

} // namespace
