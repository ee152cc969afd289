#include "platform/PdfDocument.h"

#include "platform/Exception.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace platform {

namespace {

// The module lies beside this library, as the layers lie beside the program.
QString moduleFileName() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&openPdfDocument), &info) == 0 || !info.dli_fname)
        return QStringLiteral("libzyl_pdf.so");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/libzyl_pdf.so");
}

ZylOpenPdfFunction openFunction() {
    // Loaded once and kept: documents made by it may outlive any caller.
    static const ZylOpenPdfFunction function = [] {
        QLibrary library(moduleFileName());
        const auto found = reinterpret_cast<ZylOpenPdfFunction>(library.resolve("zylOpenPdf"));
        if (!found)
            throw Exception(QStringLiteral("PDF-lesaren kunne ikkje lastast: ") + library.errorString());
        return found;
    }();
    return function;
}

} // namespace

std::unique_ptr<PdfDocument> openPdfDocument(const QString& path) {
    return std::unique_ptr<PdfDocument>(openFunction()(path));
}

} // namespace platform
