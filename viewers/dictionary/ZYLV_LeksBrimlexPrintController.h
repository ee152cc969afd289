#pragma once
// Prints an HTML view of the editor (an article preview, a lemma or definition pane)
// after the standard print dialog, made once and offering neither page range nor
// selection: the whole document is printed.

#include <QPointer>
#include <QPrinter>
#include <QTextBrowser>

#include <memory>

class QPrintDialog;

class TZylHtmlViewerPrintController {
public:
    TZylHtmlViewerPrintController();
    ~TZylHtmlViewerPrintController();
    TZylHtmlViewerPrintController(const TZylHtmlViewerPrintController&) = delete;
    TZylHtmlViewerPrintController& operator=(const TZylHtmlViewerPrintController&) = delete;

    // Sets the view to print: none or a QTextBrowser; another widget raises
    // "Unknown viewer type [class]".
    void SetViewer(QWidget* viewer);
    QTextBrowser* GetViewer() const { return viewer_; }
    // Asks with the print dialog and prints the whole document; nothing without a view.
    void Print();
    // Prints viewer and then sets the view of before back, also after an error.
    void PrintViewer(QWidget* viewer);
    QPrintDialog* GetPrintDialog();
    QPrinter& Printer() { return printer_; }

private:
    QPointer<QTextBrowser> viewer_;
    QPrinter printer_;
    std::unique_ptr<QPrintDialog> dialog_;
};
