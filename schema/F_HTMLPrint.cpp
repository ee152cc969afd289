#include "schema/F_HTMLPrint.h"

#include "foundation/ZYL_Errors.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QPointer<TfrmHTMLPrint> htmlPrintForm;

} // namespace

bool TZylHTMLPrintArgs::queryInterface(const zyl::Guid& iid, void** out)
{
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
    HTMLViewer1 = new QTextBrowser(this);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setOpenLinks(false);
    QFont font(QStringLiteral("Times New Roman"));
    HTMLViewer1->document()->setDefaultFont(font);
    layout->addWidget(HTMLViewer1, 1);
}

TfrmHTMLPrint::~TfrmHTMLPrint() = default;

void TfrmHTMLPrint::ShowPreview(IZylHTMLPrintArgs* args)
{
    ZYL_ASSERT(args);
    HTMLViewer1->setHtml(args->GetHTML());
    QPrinter* printer = ZylHTMLPrinter();
    // The preview's own page setup must not outlive it either.
    const QPageLayout pageLayout = printer->pageLayout();
    const QMarginsF margins = PrintMargins;
    const auto restore = qScopeGuard([&] {
        printer->setPageLayout(pageLayout);
        PrintMargins = margins;
    });
    printer->setPageOrientation(args->GetOrientation());
    PrintMargins.setTop(args->GetTopMargin());
    printer->setPageMargins(PrintMargins, QPageLayout::Inch);
    QPrintPreviewDialog preview(printer, this);
    preview.setObjectName(QStringLiteral("PreviewForm"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { HTMLViewer1->document()->print(target); });
    preview.exec();
}

QPrinter* ZylHTMLPrinter()
{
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
    args->SetOrientation(ZylHTMLPrinter()->pageLayout().orientation());
    return args;
}

TfrmHTMLPrint* GetHTMLPrintForm()
{
    if (!htmlPrintForm) {
        // Never shown; it lives until the program ends or someone destroys it.
        htmlPrintForm = new TfrmHTMLPrint;
        htmlPrintForm->setAttribute(Qt::WA_DontShowOnScreen);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, htmlPrintForm.data(), &QObject::deleteLater);
    }
    return htmlPrintForm;
}

void ShowHTMLPrintPreview(IZylHTMLPrintArgs* args)
{
    GetHTMLPrintForm()->ShowPreview(args);
}
