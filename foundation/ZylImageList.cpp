/*
 * Stores images scaled or cut to the list's cell size and hands them out by index; overlay numbers
 * 0 to 15 refer to images by that same index.
 */
#include "foundation/ZylImageList.h"

#include "foundation/ZYL_Errors.h"

#include <QPixmap>

int TImageList::Add(const QImage& image)
{
    if (image.width() == width_ && image.height() == height_)
        images_.append(image);
    else
        images_.append(image.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return int(images_.size()) - 1;
}

int TImageList::AddStrip(const QImage& strip, QColor transparent)
{
    ZYL_ASSERT(strip.height() == height_ && strip.width() % width_ == 0);
    const int first = int(images_.size());
    QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    // rgb() has full alpha, so each pixel's alpha is forced to 255 before comparing and a match
    // depends on colour alone.
    const QRgb key = transparent.rgb();
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if ((line[x] | 0xff000000u) == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    // With width_ 16, a 48 pixel wide strip is cut at x 0, 16 and 32, filling indexes first to
    // first + 2.
    for (int x = 0; x < argb.width(); x += width_)
        images_.append(argb.copy(x, 0, width_, height_));
    return first;
}

QImage TImageList::Image(int index) const
{
    ZYL_ASSERT(index >= 0 && index < images_.size());
    return images_.at(index);
}

QIcon TImageList::Icon(int index) const
{
    return QIcon(QPixmap::fromImage(Image(index)));
}

bool TImageList::Overlay(int imageIndex, int overlay)
{
    if (imageIndex < 0 || imageIndex >= images_.size() || overlay < 0 || overlay > 15)
        return false;
    overlays_.insert(overlay, imageIndex);
    return true;
}
