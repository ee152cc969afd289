#pragma once
// A list of same-sized images addressed by index, as list views, tree views and tool
// buttons take their icons.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>

class TImageList {
public:
    TImageList(int width, int height) : width_(width), height_(height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return int(images_.size()); }
    // Appends the image, scaled to the list's size when it has another; returns its index.
    int Add(const QImage& image);
    // Cuts a strip of images side by side, each as wide as the list, into the list; pixels
    // of the transparent colour become transparent. Returns the index of the first (the
    // count before when the strip holds none); a strip not a whole number of images wide
    // or of another height is an assertion failure.
    int AddStrip(const QImage& strip, QColor transparent);
    // The image at index (an index out of range is an assertion failure).
    QImage Image(int index) const;
    QIcon Icon(int index) const;

    // Makes the image the overlay of the slot (0..15), drawn over other images by the
    // views; false, and nothing changed, for an image or slot out of range.
    bool Overlay(int imageIndex, int overlay);
    // The image of the overlay slot, -1 when none was set.
    int OverlayImage(int overlay) const { return overlays_.value(overlay, -1); }

private:
    int width_;
    int height_;
    QList<QImage> images_;
    QMap<int, int> overlays_;
};
