// Printing an HTML view through the print dialog into a PDF file, and the views the
// controller takes.
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtilities.h"

#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Counts the page objects by searching the raw bytes of the PDF: "/Page" must be followed by a
// character other than "s", so the "/Pages" tree node is not counted. Latin-1 turns each byte into
// one character, so binary streams do not upset the search. A file that cannot be opened gives -1,
// which no expected page count equals.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// The cases share one controller and run in order. The line edit comes after "none", so the null
// view expected there is the one that was set before the refused call.
TEST(BrimlexPrintController, SetViewerTakesNoneOrAnHtmlView) {
    TZylHtmlViewerPrintController controller;
    QTextBrowser plain;
    TZylLeksBrimlexHtmlView pane;
    QLineEdit edit;
    const struct {
        const char* name;
        QWidget* viewer;
        QTextBrowser* expected;
        QString error;
    } cases[] = {
        {"the editor's pane", &pane, &pane, {}},
        {"a plain view", &plain, &plain, {}},
        {"none", nullptr, nullptr, {}},
        {"a line edit", &edit, nullptr, QStringLiteral("Unknown viewer type [QLineEdit]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testsupport::RaisedMessageOrEmpty([&] { controller.SetViewer(c.viewer); }), c.error);
        EXPECT_EQ(controller.GetViewer(), c.expected);
    }
}

TEST(BrimlexPrintController, PrintsTheWholeDocumentWhenConfirmed) {
    QTemporaryDir dir;
    TZylHtmlViewerPrintController controller;
    QTextBrowser view;
    view.setHtml(QStringLiteral("<p>Side 1</p><p style=\"page-break-before: always\">Side 2</p>"
                                "<p style=\"page-break-before: always\">Side 3</p>"));
    const QString file = dir.filePath(QStringLiteral("ut.pdf"));
    // The output goes to a file in the temporary directory before the dialog exists, so the
    // presence of that file tells whether anything was printed.
    controller.Printer().setOutputFormat(QPrinter::PdfFormat);
    controller.Printer().setOutputFileName(file);

    // The dialog offers no page range, selection or current page.
    QPrintDialog* dialog = controller.GetPrintDialog();
    // A second call gives the same dialog, so the options checked here belong to the one that is
    // shown later.
    EXPECT_EQ(dialog, controller.GetPrintDialog());
    EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintSelection));
    EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintCurrentPage));

    // The answer has to be arranged before the call, because a modal dialog holds the caller until
    // it is closed. After Cancel the controller is back at no view, as before the call.
    testsupport::clickInNextModal(QStringLiteral("Cancel"));
    controller.PrintViewer(&view);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(controller.GetViewer(), nullptr);

    controller.SetViewer(&view);
    testsupport::clickInNextModal(QStringLiteral("&Print"));
    controller.Print();
    // Two forced page breaks make three pages.
    EXPECT_EQ(pdfPages(file), 3);
}

TEST(BrimlexPrintController, PrintViewerRestoresThePreviousViewAndNoViewPrintsNothing) {
    TZylHtmlViewerPrintController controller;
    QTextBrowser previous;
    QLineEdit edit;
    controller.SetViewer(&previous);
    // The refused widget must not displace the view that was set earlier.
    EXPECT_EQ(testsupport::RaisedMessageOrEmpty([&] { controller.PrintViewer(&edit); }), QStringLiteral("Unknown viewer type [QLineEdit]"));
    EXPECT_EQ(controller.GetViewer(), &previous);

    // Without a view no dialog is made, let alone shown.
    TZylHtmlViewerPrintController empty;
    empty.Print();
    EXPECT_EQ(empty.GetViewer(), nullptr);
}

} // namespace
