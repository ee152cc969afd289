/*
 * Prints the document of a text browser through one printer and one print dialog, both kept
 * between calls so the settings carry over. The view is held weakly, so a view destroyed elsewhere
 * becomes null and printing then does nothing.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexPrintController.h"

#include "platform/Exception.h"

#include <QPrintDialog>

TZylHtmlViewerPrintController::TZylHtmlViewerPrintController() = default;

// Defined here, where QPrintDialog is a complete type, as the unique_ptr needs. The dialog is
// destroyed before the printer it points to, because it is declared after it.
TZylHtmlViewerPrintController::~TZylHtmlViewerPrintController() = default;

void TZylHtmlViewerPrintController::SetViewer(QWidget* viewer) {
    auto* browser = qobject_cast<QTextBrowser*>(viewer);
    if (viewer && !browser)
        throw platform::Exception(QStringLiteral("Unknown viewer type [") + QString::fromLatin1(viewer->metaObject()->className()) +
                                  u']');
    viewer_ = browser;
}

QPrintDialog* TZylHtmlViewerPrintController::GetPrintDialog() {
    if (!dialog_) {
        dialog_ = std::make_unique<QPrintDialog>(&printer_);
        dialog_->setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog_->setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog_->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    }
    return dialog_.get();
}

void TZylHtmlViewerPrintController::Print() {
    if (!viewer_)
        return;
    // The view is tested again because it can be destroyed while the modal dialog is open.
    if (GetPrintDialog()->exec() == QDialog::Accepted && viewer_)
        viewer_->document()->print(&printer_);
}

void TZylHtmlViewerPrintController::PrintViewer(QWidget* viewer) {
    const QPointer<QTextBrowser> previous = viewer_;
    struct Restore {
        TZylHtmlViewerPrintController* self;
        QPointer<QTextBrowser> previous;
        ~Restore() { self->viewer_ = previous; }
    } restore{this, previous};
    SetViewer(viewer);
    Print();
}
