// The PDF reader's module (libzyl_pdf.so): Poppler behind platform::PdfDocument.

#include "platform/PdfDocument.h"

#include <poppler-qt6.h>

namespace {

// Holds only the document between calls: each page is fetched anew and freed on return.
class PopplerDocument final : public platform::PdfDocument {
public:
    // The document must not be null, since it is used at once; zylOpenPdf checks that first.
    explicit PopplerDocument(std::unique_ptr<Poppler::Document> document) : document_(std::move(document)) {
        document_->setRenderHint(Poppler::Document::Antialiasing);
        document_->setRenderHint(Poppler::Document::TextAntialiasing);
    }

    int pageCount() const override { return document_->numPages(); }

    double pageWidth(int page) const override {
        const std::unique_ptr<Poppler::Page> p = document_->page(page);
        return p ? p->pageSizeF().width() : 0.0;
    }

    // Page sizes are in points, 72 to the inch, so a page 595 points wide gives about 1190 pixels
    // at 144 dpi.
    QImage render(int page, double dpi) const override {
        const std::unique_ptr<Poppler::Page> p = document_->page(page);
        return p ? p->renderToImage(dpi, dpi) : QImage();
    }

    QString text(int page) const override {
        const std::unique_ptr<Poppler::Page> p = document_->page(page);
        // An empty rectangle asks Poppler for the whole page's text.
        return p ? p->text(QRectF()) : QString();
    }

private:
    std::unique_ptr<Poppler::Document> document_;
};

} // namespace

// C linkage keeps the exported name unmangled. The caller owns the result; an unreadable and a
// locked file both give null.
extern "C" __attribute__((visibility("default"))) platform::PdfDocument* zylOpenPdf(const QString& path) {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return nullptr;
    return new PopplerDocument(std::move(document));
}
