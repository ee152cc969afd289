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
