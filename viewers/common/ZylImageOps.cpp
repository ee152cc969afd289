/*
 * Turns a frame in millimetres into pixels, and crops and rotates pictures without changing the
 * image passed in.
 */
#include "viewers/common/ZylImageOps.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace ZylImageOps {

QRect FrameInPixels(double leftMm, double bottomMm, double rightMm, double topMm, double dpiX, double dpiY) {
    // Fractions are cut off, not rounded: 10 mm at 300 dpi is 118.11, giving 118.
    auto pixels = [](double mm, double dpi) { return int(std::trunc(mm * dpi / 25.4)); };
    return QRect(pixels(leftMm, dpiX), pixels(bottomMm, dpiY), pixels(rightMm - leftMm, dpiX), pixels(topMm - bottomMm, dpiY));
}

// Clipped to the image first, because copy would otherwise add blank pixels for the parts outside
// it.
QImage Crop(const QImage& image, const QRect& frame) { return image.copy(frame & image.rect()); }

QImage Rotate(const QImage& image, double degrees) {
    if (image.isNull() || std::fmod(degrees, 360.0) == 0)
        return image;
    // Qt turns clockwise for a positive angle on a screen whose y runs down.
    QTransform turn;
    turn.rotate(-degrees);
    // The result grows to hold the turned picture: 100 by 50 turned by 90 degrees needs 50 by 100.
    // Fractions are rounded outward so that no corner is cut.
    const QRect turned = turn.mapRect(QRectF(image.rect())).toAlignedRect();
    const bool grey = image.isGrayscale();
    QImage result(turned.size(), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Together the three steps turn the picture about its own centre and place that centre in the
    // middle of the result.
    painter.translate(result.width() / 2.0, result.height() / 2.0);
    painter.rotate(-degrees);
    painter.translate(-image.width() / 2.0, -image.height() / 2.0);
    painter.drawImage(0, 0, image.format() == QImage::Format_Mono ? image.convertToFormat(QImage::Format_Grayscale8) : image);
    return result;
}

} // namespace ZylImageOps
