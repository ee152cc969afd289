/*
 * Lets the user save a picture through a file dialog or print it through a preview. Both functions
 * do nothing with a null image and return only when their dialog has closed.
 */
#include "viewers/common/ZylImageFileDialogs.h"

#include "platform/Exception.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace {

// Each format the save dialog offers, with the extension added when the name has none.
struct ZylImageSaveFormat {
    const char* filter;
    const char* format;
    const char* extension;
};
// The dialog's filter list is built in this order, so a filter's position there is also its index
// here.
const ZylImageSaveFormat kImageSaveFormats[] = {
    {"JPEG (*.jpg *.jpeg)", "JPEG", "jpg"},
    {"TIFF (*.tif *.tiff)", "TIFF", "tif"},
    {"PNG (*.png)", "PNG", "png"},
    {"BMP (*.bmp)", "BMP", "bmp"},
};

} // namespace

bool ZylSaveImageAs(QWidget* parent, const QImage& image, const QString& title)
{
    if (image.isNull())
        return false;
    QStringList filters;
    for (const ZylImageSaveFormat& f : kImageSaveFormats)
        filters << QString::fromLatin1(f.filter);
    QFileDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("SaveImageDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // A filter that is not found gives -1, which is raised to 0, the JPEG entry.
    const ZylImageSaveFormat& format =
        kImageSaveFormats[std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()))];
    QString file = dialog.selectedFiles().constFirst();
    // With the PNG filter, "bilde" becomes "bilde.png". A name that has an extension keeps it, and
    // the format still follows the filter.
    if (QFileInfo(file).suffix().isEmpty())
        file += u'.' + QString::fromLatin1(format.extension);
    if (!image.save(file, format.format))
        throw platform::Exception(QStringLiteral("Kan ikkje lagre biletet i %1").arg(file));
    return true;
}

void ZylPrintImage(QWidget* parent, const QImage& image)
{
    if (image.isNull())
        return;
    QPrinter printer;
    printer.setDocName(QApplication::applicationDisplayName());
    QPrintPreviewDialog preview(&printer, parent);
    // The preview calls this whenever it needs the page drawn. Capturing the image by reference
    // works because exec blocks until the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&image](QPrinter* target) {
        QPainter painter(target);
        const QRect page = painter.viewport();
        // A 400 by 200 picture on a 1000 by 1000 page is drawn at 1000 by 500 and centred; small
        // pictures are enlarged too.
        const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.center() - QPoint(size.width() / 2, size.height() / 2), size), image);
    });
    preview.exec();
}
