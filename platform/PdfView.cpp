#include "platform/PdfView.h"

#include "platform/PdfDocument.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace platform {

namespace {

constexpr int kSpacing = 8;
constexpr double kPointsPerInch = 72.0;

} // namespace

PdfView::PdfView(QWidget* parent) : QScrollArea(parent), pages_(new QWidget), layout_(new QVBoxLayout(pages_)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kSpacing);
    layout_->addStretch();
    setWidget(pages_);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that came and went with the pages would change the width they are
    // rendered to.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

PdfView::~PdfView() = default;

bool PdfView::load(const QString& path) {
    clearPages();
    document_.reset();
    if (path.isEmpty())
        return true;
    std::unique_ptr<PdfDocument> document = openPdfDocument(path);
    if (!document)
        return false;
    document_ = std::move(document);
    verticalScrollBar()->setValue(0);
    if (isVisible())
        renderPages();
    return true;
}

int PdfView::pageCount() const { return document_ ? document_->pageCount() : 0; }

QString PdfView::text() const {
    QString all;
    for (int i = 0; i < pageCount(); ++i)
        all += document_->text(i) + u'\n';
    return all;
}

void PdfView::refresh() {
    if (document_ && isVisible())
        renderPages();
}

void PdfView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (document_ && isVisible() && viewport()->width() != renderedWidth_)
        renderPages();
}

void PdfView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Rendered while hidden the pages would have a hidden widget's width, not the tab's.
    if (document_ && viewport()->width() != renderedWidth_)
        renderPages();
}

void PdfView::clearPages() {
    while (layout_->count() > 1)
        delete layout_->takeAt(0)->widget();
    renderedWidth_ = -1;
}

void PdfView::renderPages() {
    // The place read stays in view: the same share of the document's height, once the
    // pages of the new width are laid out.
    const QScrollBar* bar = verticalScrollBar();
    const double at = bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0.0;
    renderedWidth_ = viewport()->width();
    const int width = qMax(1, renderedWidth_);
    int shown = 0;
    for (int i = 0; i < document_->pageCount(); ++i) {
        const double dpi = kPointsPerInch * width / qMax(1.0, document_->pageWidth(i));
        const QImage image = document_->render(i, dpi);
        if (image.isNull())
            continue;   // a page the reader cannot render
        // The labels are kept: emptied and filled again, the area would scroll meanwhile.
        auto* label = shown < layout_->count() - 1 ? qobject_cast<QLabel*>(layout_->itemAt(shown)->widget()) : nullptr;
        if (!label) {
            label = new QLabel(pages_);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            layout_->insertWidget(shown, label);
        }
        label->setPixmap(QPixmap::fromImage(image));
        // Exactly the page: laid out before the area had grown the pages to their
        // height, a label would keep the viewport's and show the middle of its page.
        label->setFixedSize(image.size());
        ++shown;
    }
    while (layout_->count() - 1 > shown)
        delete layout_->takeAt(shown)->widget();
    QTimer::singleShot(0, this, [this, at] {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(qRound(at * bar->maximum()));
    });
}

} // namespace platform
