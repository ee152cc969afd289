#include "platform/PdfView.h"

#include "platform/PdfDocument.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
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

void PdfView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (document_ && viewport()->width() != renderedWidth_) {
        clearPages();
        renderPages();
    }
}

void PdfView::clearPages() {
    while (layout_->count() > 1)
        delete layout_->takeAt(0)->widget();
    renderedWidth_ = -1;
}

void PdfView::renderPages() {
    renderedWidth_ = viewport()->width();
    const int width = qMax(1, renderedWidth_);
    for (int i = 0; i < document_->pageCount(); ++i) {
        const double dpi = kPointsPerInch * width / qMax(1.0, document_->pageWidth(i));
        const QImage image = document_->render(i, dpi);
        if (image.isNull())
            continue;   // a page the reader cannot render
        auto* label = new QLabel(pages_);
        label->setPixmap(QPixmap::fromImage(image));
        layout_->insertWidget(layout_->count() - 1, label);
    }
}

} // namespace platform
