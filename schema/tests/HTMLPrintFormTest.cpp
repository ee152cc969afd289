// The hidden print form: pictures fetched over HTTP, a failed fetch raised before any
// preview opens, and the printer's settings given back whatever happens.
#include "platform/Exception.h"
#include "schema/F_HTMLPrint.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/PreviewCloser.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Prints small HTML pages with one picture through the shared print form, with a local HTTP server
// supplying the picture. The first run succeeds and opens one preview; the second asks for a
// picture that cannot be fetched and must raise before a preview opens. Both runs ask for
// landscape on a printer set to portrait, so a setting that is not given back shows up in the
// layout.
QByteArray png() {
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

zyl::Ref<IZylHTMLPrintArgs> argsWithPicture(const QUrl& url) {
    const zyl::Ref<IZylHTMLPrintArgs> args = CreateDefaultPrintArgs();
    args->SetHTML(QStringLiteral("<html><body><p>Setel</p><img src=\"%1\"></body></html>").arg(url.toString()));
    args->SetOrientation(QPageLayout::Landscape);
    return args;
}

TEST(HTMLPrintForm, PicturesComeOverHttpAndAFailedOneIsRaisedBeforeThePreview) {
    testsupport::HttpTestServer server;
    server.setContent(QStringLiteral("/bilete/setel.png"), png(), "image/png");
    const QUrl url = server.url(QStringLiteral("/bilete/setel.png"));
    // Portrait is the opposite of what argsWithPicture asks for; with equal orientations the later
    // checks could not tell a restored printer from an untouched one.
    ZylHTMLPrinter()->setPageOrientation(QPageLayout::Portrait);
    testsupport::PreviewCloser closer;

    ShowHTMLPrintPreview(argsWithPicture(url).get());
    EXPECT_EQ(closer.shown, 1);
    // The document keeps a loaded picture under its URL. A size of 12 by 8, the same as in png(),
    // shows that the served bytes were fetched and decoded.
    const QVariant picture = GetHTMLPrintForm()->HTMLViewer1->document()->resource(QTextDocument::ImageResource, url);
    EXPECT_EQ(qvariant_cast<QPixmap>(picture).size(), QSize(12, 8));
    EXPECT_EQ(server.requestCount(QStringLiteral("/bilete/setel.png")), 1);
    EXPECT_EQ(ZylHTMLPrinter()->pageLayout().orientation(), QPageLayout::Portrait);

    // The same form serves the next run.
    TfrmHTMLPrint* form = GetHTMLPrintForm();
    server.stop();
    // The name changes from setel.png to anna.png, so the picture already loaded under the old URL
    // cannot stand in for the failed fetch.
    const QUrl gone(url.toString().replace(QStringLiteral("setel"), QStringLiteral("anna")));
    try {
        ShowHTMLPrintPreview(argsWithPicture(gone).get());
        ADD_FAILURE() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Problemer med å hente ressursen: %1 via HHTP\r\n\r\n")
                                               .arg(gone.toString())))
            << e.message().toStdString();
    }
    // The count is still 1 from the first run, so the error came before a second preview was
    // shown.
    EXPECT_EQ(closer.shown, 1);
    EXPECT_EQ(GetHTMLPrintForm(), form);
    EXPECT_EQ(ZylHTMLPrinter()->pageLayout().orientation(), QPageLayout::Portrait);
}

} // namespace
