#include "DemoPictures.h"

#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <stdexcept>

namespace demopictures {

namespace {

constexpr double mmPerInch = 25.4;

int pixels(double mm, int dpi) { return int(std::lround(mm * dpi / mmPerInch)); }

QImage blank(double widthMm, double heightMm, int dpi) {
    QImage image(pixels(widthMm, dpi), pixels(heightMm, dpi), QImage::Format_RGB32);
    image.fill(Qt::white);
    const int perMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    return image;
}

// Grey as a scanner gives it; the resolution stays.
QImage grey(const QImage& drawn) { return drawn.convertToFormat(QImage::Format_Grayscale8); }

QFont printed(int pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont handwritten(int pixelSize) {
    QFont font(QStringLiteral("Z003"));
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::Cursive);
    return font;
}

} // namespace

QImage DrawCard(const CardText& text, double widthMm, double heightMm, int dpi) {
    QImage image = blank(widthMm, heightMm, dpi);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int margin = pixels(6, dpi);
    const int width = image.width() - 2 * margin;
    painter.setPen(QPen(QColor(90, 90, 90), std::max(1, pixels(0.3, dpi))));
    painter.drawRect(QRect(pixels(2, dpi), pixels(2, dpi), image.width() - pixels(4, dpi), image.height() - pixels(4, dpi)));
    painter.setFont(printed(pixels(4, dpi), true));
    painter.setPen(Qt::black);
    const int titleHeight = pixels(8, dpi);
    painter.drawText(QRect(margin, margin, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, text.title);
    int y = margin + titleHeight + pixels(2, dpi);
    const int row = pixels(9, dpi);
    const int headingWidth = pixels(34, dpi);
    for (const auto& [heading, answer] : text.lines) {
        painter.setPen(QPen(QColor(150, 150, 150), 1));
        painter.drawLine(margin, y + row - pixels(1, dpi), margin + width, y + row - pixels(1, dpi));
        painter.setPen(Qt::black);
        painter.setFont(printed(pixels(2.6, dpi), false));
        painter.drawText(QRect(margin, y, headingWidth, row), Qt::AlignLeft | Qt::AlignBottom, heading);
        painter.setPen(QColor(20, 20, 60));
        painter.setFont(handwritten(pixels(5.5, dpi)));
        painter.drawText(QRect(margin + headingWidth, y, width - headingWidth, row), Qt::AlignLeft | Qt::AlignBottom,
                         answer);
        y += row;
    }
    if (!text.note.isEmpty()) {
        painter.setFont(handwritten(pixels(4.5, dpi)));
        painter.drawText(QRect(margin, y + pixels(2, dpi), width, image.height() - margin - y - pixels(2, dpi)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text.note);
    }
    painter.end();
    return grey(image);
}

QImage DrawBack(const QStringList& lines, double widthMm, double heightMm, int dpi) {
    QImage image = blank(widthMm, heightMm, dpi);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int margin = pixels(8, dpi);
    painter.setPen(QColor(20, 20, 60));
    painter.setFont(handwritten(pixels(5, dpi)));
    int y = margin;
    for (const QString& line : lines) {
        painter.drawText(QPoint(margin, y + pixels(6, dpi)), line);
        y += pixels(8, dpi);
    }
    // The archive's stamp in the lower right corner.
    const QRect stamp(image.width() - margin - pixels(36, dpi), image.height() - margin - pixels(14, dpi),
                      pixels(36, dpi), pixels(14, dpi));
    painter.setPen(QPen(QColor(110, 110, 110), pixels(0.6, dpi)));
    painter.drawRoundedRect(stamp, pixels(2, dpi), pixels(2, dpi));
    painter.setFont(printed(pixels(3, dpi), true));
    painter.drawText(stamp, Qt::AlignCenter, QStringLiteral("NAMNEARKIVET"));
    painter.end();
    return grey(image);
}

QImage Sideways(const QImage& image) {
    QImage turned = image.transformed(QTransform().rotate(90));
    turned.setDotsPerMeterX(image.dotsPerMeterY());
    turned.setDotsPerMeterY(image.dotsPerMeterX());
    return turned;
}

void WriteTiff(const QImage& image, const QString& path) {
    QImageWriter writer(path, "tiff");
    writer.setCompression(1); // LZW
    if (!writer.write(image))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, writer.errorString()).toStdString());
}

QString FixtureSql(const QStringList& header, const QList<StoredPicture>& pictures) {
    QString sql;
    for (const QString& line : header)
        sql += QStringLiteral("-- %1\n").arg(line).replace(QStringLiteral("-- \n"), QStringLiteral("--\n"));
    sql += QStringLiteral("\n\\ir lib/demo_mediefil.sql\n");
    auto quoted = [](QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    for (const StoredPicture& picture : pictures) {
        sql += QStringLiteral("\n\\set fil `base64 -w0 :'demo_kjelde'/%1`\n").arg(picture.file);
        sql += QStringLiteral("select pg_temp.demo_mediefil(%1, %2, %3, decode(:'fil', 'base64'), %4, %5, %6, %7, %8);\n")
                   .arg(quoted(picture.schema))
                   .arg(picture.tableId)
                   .arg(picture.rowId)
                   .arg(picture.size.width())
                   .arg(picture.size.height())
                   .arg(QStringLiteral("'TIFF', 'image/tiff'"))
                   .arg(quoted(picture.file))
                   .arg(quoted(picture.process));
    }
    return sql;
}

} // namespace demopictures
