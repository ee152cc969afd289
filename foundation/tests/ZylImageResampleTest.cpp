// Resampling with the seven filter kernels: exact output sizes, uniform pictures stay
// uniform, the box filter averages, the kernels' shapes.
#include "foundation/ZylImageResample.h"

#include <gtest/gtest.h>

#include <cstdlib>

using zyl::StretchFilter;

namespace {

// Checks image resampling against results that can be worked out beforehand, with one table of
// filters supplying most of the tests. The parameterised test runs once per filter and demands
// that a single-coloured picture keeps its colour and gets the exact size asked for. The plain
// tests cover averaging, a sharp edge, grey pictures and input that yields no image. Colours are
// compared within one level where rounding may differ, but grey and colour results must match
// exactly.
struct FilterCase {
    const char* name;
    StretchFilter filter;
    double support;
};

// The names also become the suffixes of the generated tests, so they must be unique and hold only
// letters, digits or underscores.
const FilterCase filterCases[] = {
    {"Box", StretchFilter::Box, 0.5},         {"Triangle", StretchFilter::Triangle, 1.0},
    {"Hermite", StretchFilter::Hermite, 1.0}, {"Bell", StretchFilter::Bell, 1.5},
    {"Spline", StretchFilter::Spline, 2.0},   {"Lanczos3", StretchFilter::Lanczos3, 3.0},
    {"Mitchell", StretchFilter::Mitchell, 2.0},
};

class ResampleFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ResampleFilterTest, KeepsUniformPicturesUniformAtExactSizes) {
    const FilterCase& c = GetParam();
    EXPECT_DOUBLE_EQ(zyl::stretchFilterSupport(c.filter), c.support);
    // Just outside its support a kernel must weigh exactly zero; for Box that is tested at 0.51.
    EXPECT_EQ(zyl::stretchFilterWeight(c.filter, c.support + 0.01), 0.0);
    EXPECT_GT(zyl::stretchFilterWeight(c.filter, 0.0), 0.0);

    struct SizeCase {
        QSize from, to;
    };
    // Covers strong and uneven shrinking, enlarging, a single source pixel, where there are no
    // neighbours to read, and an unchanged size.
    const SizeCase sizes[] = {
        {{640, 480}, {60, 44}}, {{97, 61}, {13, 7}}, {{5, 3}, {17, 11}}, {{1, 1}, {3, 2}}, {{40, 30}, {40, 30}},
    };
    // The second colour is half transparent, so it needs a format with alpha and shows that alpha
    // is kept as well.
    const QColor colours[] = {QColor(200, 120, 40), QColor(10, 250, 90, 128)};
    for (const SizeCase& s : sizes) {
        for (const QColor& colour : colours) {
            QImage source(s.from, colour.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
            source.fill(colour);
            const QImage out = zyl::resampleImage(source, s.to, c.filter);
            ASSERT_EQ(out.size(), s.to) << s.from.width() << "x" << s.from.height();
            EXPECT_EQ(out.hasAlphaChannel(), colour.alpha() != 255);
            for (int y = 0; y < out.height(); ++y) {
                for (int x = 0; x < out.width(); ++x) {
                    const QColor got = out.pixelColor(x, y);
                    // One level of difference is allowed for rounding. ASSERT ends the test at the
                    // first bad pixel instead of reporting thousands.
                    ASSERT_LE(std::abs(got.red() - colour.red()), 1) << x << "," << y;
                    ASSERT_LE(std::abs(got.green() - colour.green()), 1) << x << "," << y;
                    ASSERT_LE(std::abs(got.blue() - colour.blue()), 1) << x << "," << y;
                    ASSERT_LE(std::abs(got.alpha() - colour.alpha()), 1) << x << "," << y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, ResampleFilterTest, ::testing::ValuesIn(filterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

TEST(ResampleTest, BoxHalvesACheckerToMidGrey) {
    QImage checker(2, 2, QImage::Format_RGB32);
    checker.setPixel(0, 0, qRgb(0, 0, 0));
    checker.setPixel(1, 1, qRgb(0, 0, 0));
    checker.setPixel(1, 0, qRgb(255, 255, 255));
    checker.setPixel(0, 1, qRgb(255, 255, 255));
    const QImage out = zyl::resampleImage(checker, {1, 1}, StretchFilter::Box);
    ASSERT_EQ(out.size(), QSize(1, 1));
    const QColor grey = out.pixelColor(0, 0);
    // Two black and two white pixels average 127.5, so both 127 and 128 must pass.
    EXPECT_LE(std::abs(grey.red() - 128), 1);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.red(), grey.blue());
}

TEST(ResampleTest, ShrinkingAStepKeepsBothSidesColours) {
    // Left half black, right half white: the kernels reach no further than their support.
    QImage step(40, 4, QImage::Format_RGB32);
    step.fill(Qt::white);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x)
            step.setPixel(x, y, qRgb(0, 0, 0));
    for (const FilterCase& c : filterCases) {
        const QImage out = zyl::resampleImage(step, {10, 1}, c.filter);
        EXPECT_LE(qRed(out.pixel(0, 0)), 1) << c.name;
        EXPECT_GE(qRed(out.pixel(9, 0)), 254) << c.name;
    }
}

// A grey picture is resampled as one level per pixel: the result is the one the four
// channels give, whichever format the grey arrives in.
TEST(ResampleTest, GreyPicturesGiveWhatTheirColourChannelsGive) {
    // Qt pads scan lines to four bytes and the width of 97 is no multiple of that, so pixels are
    // written line by line. The pattern wraps at 256: x 2, y 3 gives 74 + 303 + 6 = 383, stored as
    // 127.
    QImage grey(97, 61, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar((x * 37 + y * 101 + x * y) % 256);
    // Opaque ARGB goes the four-channel way.
    const QImage asColour = grey.convertToFormat(QImage::Format_ARGB32);
    const QImage asRgb = grey.convertToFormat(QImage::Format_RGB32);
    // Confirms that the RGB32 copy still counts as grey; otherwise the comparison would not cover
    // grey input in a colour format.
    ASSERT_TRUE(asRgb.isGrayscale());
    for (const FilterCase& c : filterCases) {
        // One size shrinks the 97 by 61 picture and the other enlarges it.
        for (const QSize to : {QSize(40, 23), QSize(150, 90)}) {
            const QImage expected = zyl::resampleImage(asColour, to, c.filter);
            for (const QImage& source : {grey, asRgb}) {
                const QImage out = zyl::resampleImage(source, to, c.filter);
                ASSERT_EQ(out.format(), QImage::Format_RGB32) << c.name;
                ASSERT_EQ(out.size(), to) << c.name;
                // Only red, green and blue are compared, and they must be equal to the last level.
                // Rebuilding the pixels with qRgb leaves alpha out, since the expected picture
                // comes from an ARGB source.
                for (int y = 0; y < to.height(); ++y)
                    for (int x = 0; x < to.width(); ++x)
                        ASSERT_EQ(qRgb(qRed(out.pixel(x, y)), qGreen(out.pixel(x, y)), qBlue(out.pixel(x, y))),
                                  qRgb(qRed(expected.pixel(x, y)), qGreen(expected.pixel(x, y)), qBlue(expected.pixel(x, y))))
                            << c.name << " " << source.format() << " at " << x << "," << y;
            }
        }
    }
}

// A single unusable dimension is enough: a zero width or a negative height gives a null image even
// when the other side is valid.
TEST(ResampleTest, NullSourceOrEmptySizeGivesANullImage) {
    QImage source(4, 4, QImage::Format_RGB32);
    source.fill(Qt::red);
    EXPECT_TRUE(zyl::resampleImage(QImage(), {2, 2}, StretchFilter::Triangle).isNull());
    EXPECT_TRUE(zyl::resampleImage(source, {0, 2}, StretchFilter::Triangle).isNull());
    EXPECT_TRUE(zyl::resampleImage(source, {2, -1}, StretchFilter::Triangle).isNull());
}

} // namespace
