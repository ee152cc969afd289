#pragma once
// Separable resampling of a picture to an exact size with one of the classic filter
// kernels. Pure: no widget, session or shared state, so picture workers may call it on
// any thread.

#include <QImage>
#include <QSize>

namespace zyl {

// The order is the stored one (values 0 to 6).
enum class StretchFilter { Box, Triangle, Hermite, Bell, Spline, Lanczos3, Mitchell };

// Half-width of the filter's kernel at scale 1.
double stretchFilterSupport(StretchFilter filter);

// The kernel's weight at distance x (in source pixels at scale 1).
double stretchFilterWeight(StretchFilter filter, double x);

// The source resampled to exactly size. When shrinking, the kernel is widened by
// 1 / scale so every source pixel counts; weights are normalised per output pixel and
// pixels beyond the edge repeat the edge. A null source or an empty size gives a null
// image. Pictures with alpha come back premultiplied ARGB, others as RGB32.
QImage resampleImage(const QImage& source, const QSize& size, StretchFilter filter);

} // namespace zyl
