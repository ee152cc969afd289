#pragma once
// An open PDF file. Its reader (Poppler, with the libraries it pulls in) lives in a module
// of its own, libzyl_pdf.so beside the layers, loaded when the first PDF is opened: the
// program's start then does not load and relocate what only a PDF preview needs.

#include <QImage>
#include <QString>

#include <memory>

namespace platform {

class PdfDocument {
public:
    virtual ~PdfDocument() = default;
    virtual int pageCount() const = 0;
    // The page's width in points (1/72 inch).
    virtual double pageWidth(int page) const = 0;
    virtual QImage render(int page, double dpi) const = 0;
    virtual QString text(int page) const = 0;
};

// The document, or nullptr for a file the reader cannot open or a locked one. Raises
// Exception when the reader's module cannot be loaded.
std::unique_ptr<PdfDocument> openPdfDocument(const QString& path);

} // namespace platform

// The module's one entry: the document for path, or nullptr.
extern "C" using ZylOpenPdfFunction = platform::PdfDocument* (*)(const QString& path);
