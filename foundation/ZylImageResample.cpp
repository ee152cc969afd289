/*
 * Resizes a picture in two passes, first along the rows and then down the columns, using weights
 * worked out once per output column and once per output row. resampleImage chooses a pixel reader
 * by the source's format and resampled runs both passes with it; the result between them stays in
 * doubles, so channels are rounded once, at the end. The weights come from contributions, which
 * takes the kernel's half-width and shape from stretchFilterSupport and stretchFilterWeight, so a
 * new filter needs a case in both.
 */
#include "foundation/ZylImageResample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zyl {

namespace {

// At 0 the quotient would be 0/0, so its limit, 1, is returned directly.
double sinc(double x) {
    if (x == 0.0)
        return 1.0;
    x *= M_PI;
    return std::sin(x) / x;
}

// One output pixel's source pixels: each one's index, the edge repeated beyond the
// picture, and its weight.
struct Contribution {
    // Runs parallel to weights; near an edge the same index occurs several times.
    std::vector<int> index;
    std::vector<double> weights;
};

// Triangle from 4 pixels to 2: scale is 0.5 and width 2, so output 0 has its centre at 0.5 and
// looks at -2 to 3. The weights 0, 0.25, 0.75, 0.75, 0.25, 0 sum to 2 and become 0, 0.125, 0.375,
// 0.375, 0.125, 0.
std::vector<Contribution> contributions(int sourceLength, int targetLength, StretchFilter filter) {
    const double scale = double(targetLength) / sourceLength;
    // Capped at 1, so that enlarging keeps the kernel at its own width.
    const double kernelScale = std::min(scale, 1.0);
    const double width = stretchFilterSupport(filter) / kernelScale;
    std::vector<Contribution> result(targetLength);
    for (int i = 0; i < targetLength; ++i) {
        // Pixel centres lie half a pixel in, hence both halves; without them the picture would
        // shift when scaled.
        const double centre = (i + 0.5) / scale - 0.5;
        const int left = int(std::floor(centre - width));
        const int right = int(std::ceil(centre + width));
        Contribution& c = result[i];
        double sum = 0.0;
        for (int j = left; j <= right; ++j) {
            const double w = stretchFilterWeight(filter, (centre - j) * kernelScale);
            // Only the index is clamped; the weight still follows the true distance of j, so the
            // edge pixel gathers the weights of the positions beyond it.
            c.index.push_back(std::clamp(j, 0, sourceLength - 1));
            c.weights.push_back(w);
            sum += w;
        }
        if (sum == 0.0) {
            // A kernel narrower than the pixel spacing can miss every sample: take the nearest.
            std::fill(c.weights.begin(), c.weights.end(), 0.0);
            c.weights[std::clamp(int(std::lround(centre)) - left, 0, int(c.weights.size()) - 1)] = 1.0;
        } else {
            // With weights adding up to 1, an evenly coloured area keeps its level.
            for (double& w : c.weights)
                w /= sum;
        }
    }
    return result;
}

int clampedChannel(double v, int limit) {
    return std::clamp(int(std::lround(v)), 0, limit);
}

// A grey picture has one level per pixel: it is resampled once, not as four equal
// channels. Scanned cards and slips are grey, and the fit is what their viewers wait for.
struct GreyBytes {
    static constexpr int channels = 1;
    static void read(const uchar* line, int i, double* v) { v[0] = line[i]; }
};
// Reading red alone is enough because resampleImage uses this reader only for opaque pictures that
// are grey throughout.
struct GreyPixels {
    static constexpr int channels = 1;
    static void read(const uchar* line, int i, double* v) { v[0] = qRed(reinterpret_cast<const QRgb*>(line)[i]); }
};
// Premultiplied colour in the order red, green, blue, alpha.
struct ColourPixels {
    static constexpr int channels = 4;
    static void read(const uchar* line, int i, double* v) {
        const QRgb p = reinterpret_cast<const QRgb*>(line)[i];
        v[0] = qRed(p);
        v[1] = qGreen(p);
        v[2] = qBlue(p);
        v[3] = qAlpha(p);
    }
};

// Pixels must match the pixel layout of src, and neither src nor size may be empty; resampleImage
// sees to both.
template <class Pixels>
QImage resampled(const QImage& src, const QSize& size, StretchFilter filter, bool alpha) {
    constexpr int n = Pixels::channels;
    const int sh = src.height();
    const int tw = size.width();
    const int th = size.height();

    // Horizontal pass into floating channels, rows of the source height.
    const std::vector<Contribution> across = contributions(src.width(), tw, filter);
    // Already as wide as the target but still as high as the source; size_t comes first so the
    // product is not computed in int.
    std::vector<double> middle(size_t(tw) * sh * n);
    for (int y = 0; y < sh; ++y) {
        const uchar* line = src.constScanLine(y);
        double* out = &middle[size_t(y) * tw * n];
        for (int x = 0; x < tw; ++x, out += n) {
            const Contribution& c = across[x];
            double sum[n] = {};
            for (size_t k = 0; k < c.weights.size(); ++k) {
                double v[n];
                Pixels::read(line, c.index[k], v);
                for (int i = 0; i < n; ++i)
                    sum[i] += c.weights[k] * v[i];
            }
            std::copy(sum, sum + n, out);
        }
    }

    const std::vector<Contribution> down = contributions(sh, th, filter);
    QImage result(tw, th, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = 0; y < th; ++y) {
        const Contribution& c = down[y];
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < tw; ++x) {
            double sum[n] = {};
            for (size_t k = 0; k < c.weights.size(); ++k) {
                // Here the index names a row of middle, not a column.
                const double* in = &middle[(size_t(c.index[k]) * tw + x) * n];
                for (int i = 0; i < n; ++i)
                    sum[i] += c.weights[k] * in[i];
            }
            if constexpr (n == 1) {
                const int level = clampedChannel(sum[0], 255);
                line[x] = qRgb(level, level, level);
            } else {
                // Kernels with negative lobes overshoot; premultiplied colour never exceeds alpha.
                const int ia = alpha ? clampedChannel(sum[3], 255) : 255;
                line[x] = qRgba(clampedChannel(sum[0], ia), clampedChannel(sum[1], ia), clampedChannel(sum[2], ia), ia);
            }
        }
    }
    return result;
}

} // namespace

double stretchFilterSupport(StretchFilter filter) {
    switch (filter) {
    case StretchFilter::Box: return 0.5;
    case StretchFilter::Triangle: return 1.0;
    case StretchFilter::Hermite: return 1.0;
    case StretchFilter::Bell: return 1.5;
    case StretchFilter::Spline: return 2.0;
    case StretchFilter::Lanczos3: return 3.0;
    case StretchFilter::Mitchell: return 2.0;
    }
    // Reached only by a value outside the enum. Its weights are all 0, so contributions falls back
    // to the nearest pixel.
    return 1.0;
}

double stretchFilterWeight(StretchFilter filter, double x) {
    const double t = std::fabs(x);
    switch (filter) {
    case StretchFilter::Box:
        // Half-open so a sample on the boundary belongs to one pixel only.
        return (x >= -0.5 && x < 0.5) ? 1.0 : 0.0;
    case StretchFilter::Triangle:
        return t < 1.0 ? 1.0 - t : 0.0;
    case StretchFilter::Hermite:
        return t < 1.0 ? (2.0 * t - 3.0) * t * t + 1.0 : 0.0;
    // The two pieces meet at t = 0.5, where both give 0.5.
    case StretchFilter::Bell:
        if (t < 0.5)
            return 0.75 - t * t;
        if (t < 1.5)
            return 0.5 * (t - 1.5) * (t - 1.5);
        return 0.0;
    // The peak is 2/3, not 1, so this filter softens even at scale 1: a pixel keeps 2/3 of itself
    // and takes 1/6 from each neighbour along the pass.
    case StretchFilter::Spline:
        if (t < 1.0)
            return 0.5 * t * t * t - t * t + 2.0 / 3.0;
        if (t < 2.0)
            return (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0;
        return 0.0;
    case StretchFilter::Lanczos3:
        return t < 3.0 ? sinc(t) * sinc(t / 3.0) : 0.0;
    // Both cubics give 1/18 at t = 1, and the outer one reaches 0 at t = 2; changing B or C keeps
    // the pieces joined.
    case StretchFilter::Mitchell: {
        constexpr double B = 1.0 / 3.0;
        constexpr double C = 1.0 / 3.0;
        if (t < 1.0)
            return ((12 - 9 * B - 6 * C) * t * t * t + (-18 + 12 * B + 6 * C) * t * t + (6 - 2 * B)) / 6.0;
        if (t < 2.0)
            return ((-B - 6 * C) * t * t * t + (6 * B + 30 * C) * t * t + (-12 * B - 48 * C) * t
                    + (8 * B + 24 * C)) / 6.0;
        return 0.0;
    }
    }
    return 0.0;
}

QImage resampleImage(const QImage& source, const QSize& size, StretchFilter filter) {
    if (source.isNull() || size.isEmpty())
        return {};
    // Asked of the source, because the converted picture below has an alpha channel in any case.
    const bool alpha = source.hasAlphaChannel();
    if (source.format() == QImage::Format_Grayscale8)
        return resampled<GreyBytes>(source, size, filter, false);
    // Premultiplied, so that transparent pixels do not bleed their colour into the weighted sums.
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Grey with alpha takes the colour path, since its alpha must be resampled too.
    if (!alpha && source.isGrayscale())
        return resampled<GreyPixels>(src, size, filter, false);
    return resampled<ColourPixels>(src, size, filter, alpha);
}

} // namespace zyl
