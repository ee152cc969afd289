#pragma once
// Cropping and turning scanned pictures, pure functions of the picture.

#include <QImage>
#include <QRect>

namespace ZylImageOps {

// The frame of a scan in pixels of a picture scanned from its top-left corner: from
// (left, bottom) to (right, top), each in millimetres from that corner, at the given
// resolutions; positions and size are truncated to whole pixels.
QRect FrameInPixels(double leftMm, double bottomMm, double rightMm, double topMm, double dpiX, double dpiY);

// The part of the picture inside the frame (what of it lies on the picture).
QImage Crop(const QImage& image, const QRect& frame);

// The picture turned by the angle, positive counter-clockwise, painted without smoothing
// into a white picture of the turned size; grey pictures stay grey.
QImage Rotate(const QImage& image, double degrees);

} // namespace ZylImageOps
