/*
 * Loads an HTML text into a hidden viewer, fetches its pictures and opens a print preview on the
 * shared printer. ShowHTMLPrintPreview finds or makes the form and calls ShowPreview, which
 * borrows the printer and margins and puts them back when the preview closes. The preview paints
 * by printing the viewer's document, so pictures are fetched beforehand and kept in the viewer for
 * later requests.
 */
#include "schema/F_HTMLPrint.h"

#include "foundation/ZYL_Errors.h"
#include "platform/Exception.h"
#include "platform/HttpGet.h"

#include <QApplication>
#include <QHash>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Goes back to null if the form is destroyed, so GetHTMLPrintForm can make another.
QPointer<TfrmHTMLPrint> htmlPrintForm;

// The viewer's pictures come over HTTP. An error cannot leave the layout that asked for
// the picture: the first one is kept for ShowPreview to raise once the document is laid out.
class HTMLPrintViewer final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // Hands over the error and clears it, so it is raised once.
    QString takeError() { return std::exchange(error_, QString()); }

    // Asks for every picture of the document now rather than when a page is painted.
    void loadPictures() {
        QTextDocument* doc = document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                // A picture is a text fragment whose character format carries the image name,
                // which serves as its address.
                const QTextCharFormat format = fragment.fragment().charFormat();
                if (format.isImageFormat())
                    doc->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
            }
    }

    QVariant loadResource(int type, const QUrl& url) override {
        // Anything but a picture over http or https is left to the base class, as are pictures
        // with other schemes.
        if (type != QTextDocument::ImageResource || !url.scheme().startsWith(QLatin1String("http")))
            return QTextBrowser::loadResource(type, url);
        // Printing lays out a copy of the document, which asks again.
        if (const auto known = fetched_.constFind(url); known != fetched_.cend())
            return *known;
        QByteArray bytes;
        try {
            bytes = platform::httpGet(url);
        } catch (const platform::Exception& e) {
            if (error_.isEmpty())
                error_ = QStringLiteral("Problemer med å hente ressursen: %1 via HHTP\r\n\r\n%2")
                             .arg(url.toString(), e.message());
        }
        // A failed fetch is stored too, as empty bytes, so a missing picture is asked for once per
        // document and not again for each layout or page.
        fetched_.insert(url, bytes);
        return bytes;
    }

    // A new document fetches its pictures anew.
    void forgetPictures() {
        fetched_.clear();
        error_.clear();
    }

private:
    QHash<QUrl, QByteArray> fetched_;
    QString error_;
};

} // namespace

bool TZylHTMLPrintArgs::queryInterface(const zyl::Guid& iid, void** out)
{
    // Tries the print arguments' interface first and then those of the base object.
    return zyl::answerInterfaces<IZylHTMLPrintArgs>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

TfrmHTMLPrint::TfrmHTMLPrint()
{
    setObjectName(QStringLiteral("frmHTMLPrint"));
    resize(870, 640);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(41);
    layout->addWidget(panel);
    HTMLViewer1 = new HTMLPrintViewer(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    // A click on a link must not replace the loaded document.
    HTMLViewer1->setOpenLinks(false);
    QFont font(QStringLiteral("Times New Roman"));
    HTMLViewer1->document()->setDefaultFont(font);
    layout->addWidget(HTMLViewer1, 1);
}

TfrmHTMLPrint::~TfrmHTMLPrint() = default;

void TfrmHTMLPrint::ShowPreview(IZylHTMLPrintArgs* args)
{
    ZYL_ASSERT(args);
    auto* viewer = static_cast<HTMLPrintViewer*>(HTMLViewer1);
    // Must come before setHtml, which may already ask for pictures; clearing later would throw
    // away their bytes or their error.
    viewer->forgetPictures();
    viewer->setHtml(args->GetHTML());
    viewer->loadPictures();
    // Raised before the printer is touched, so there is nothing to restore at this point.
    if (const QString error = viewer->takeError(); !error.isEmpty())
        throw platform::Exception(error);
    QPrinter* printer = ZylHTMLPrinter();
    // The preview's own page setup must not outlive it either.
    const QPageLayout pageLayout = printer->pageLayout();
    const QMarginsF margins = PrintMargins;
    // Declared before the preview dialog, so it runs after the dialog is destroyed, whether the
    // function ends normally or by an exception.
    const auto restore = qScopeGuard([&] {
        printer->setPageLayout(pageLayout);
        PrintMargins = margins;
    });
    printer->setPageOrientation(args->GetOrientation());
    // Only the top margin comes from the arguments. With the default margins and a top of 0, the
    // page gets 0 inches at the top and 1 inch on the other sides.
    PrintMargins.setTop(args->GetTopMargin());
    printer->setPageMargins(PrintMargins, QPageLayout::Inch);
    QPrintPreviewDialog preview(printer, this);
    preview.setObjectName(QStringLiteral("PreviewForm"));
    // Emitted whenever the preview needs its pages, also after the user changes the page setup, so
    // the document is laid out again for the given target.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { HTMLViewer1->document()->print(target); });
    preview.exec();
}

QPrinter* ZylHTMLPrinter()
{
    // Made on the first call, which needs an existing application object, and never deleted. The
    // choice between a real printer and PDF is made then and not repeated.
    static QPrinter* printer = [] {
        auto* made = new QPrinter(QPrinter::HighResolution);
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            made->setOutputFormat(QPrinter::PdfFormat);
        return made;
    }();
    return printer;
}

zyl::Ref<IZylHTMLPrintArgs> CreateDefaultPrintArgs()
{
    const zyl::Ref<IZylHTMLPrintArgs> args(new TZylHTMLPrintArgs);
    // Asking for the orientation creates the shared printer if it does not exist yet.
    args->SetOrientation(ZylHTMLPrinter()->pageLayout().orientation());
    return args;
}

TfrmHTMLPrint* GetHTMLPrintForm()
{
    if (!htmlPrintForm) {
        // Never shown; it lives until the program ends or someone destroys it.
        htmlPrintForm = new TfrmHTMLPrint;
        // Lets the form act as the preview's parent without appearing on the screen.
        htmlPrintForm->setAttribute(Qt::WA_DontShowOnScreen);
        // The form has no parent to delete it, so it is tied to the end of the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, htmlPrintForm.data(), &QObject::deleteLater);
    }
    return htmlPrintForm;
}

void ShowHTMLPrintPreview(IZylHTMLPrintArgs* args)
{
    GetHTMLPrintForm()->ShowPreview(args);
}
