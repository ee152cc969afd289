// Cropping and turning scanned pictures.
#include "viewers/common/ZylImageOps.h"

#include <gtest/gtest.h>

namespace {

// A picture whose corners can be told apart: black top-left corner, grey top-right.
QImage asymmetric() {
    QImage image(40, 20, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 0));
            image.setPixel(39 - x, y, qRgb(128, 128, 128));
        }
    return image;
}

TEST(ImageOps, TheFrameRunsFromBottomToTopFromTheTopLeftCorner) {
    // "Botn" 10, "Topp" 60, "Venstre" 0, "Høgre" 50 at 100 dpi.
    EXPECT_EQ(ZylImageOps::FrameInPixels(0, 10, 50, 60, 100, 100), QRect(0, 39, 196, 196));
    EXPECT_EQ(ZylImageOps::FrameInPixels(10, 0, 20, 25.4, 300, 100), QRect(118, 0, 118, 100));
}

TEST(ImageOps, CropKeepsWhatLiesInTheFrame) {
    QImage scan(787, 787, QImage::Format_Grayscale8);
    scan.fill(255);
    EXPECT_EQ(ZylImageOps::Crop(scan, ZylImageOps::FrameInPixels(0, 10, 50, 60, 100, 100)).size(), QSize(196, 196));
    // The full frame crops nothing away.
    EXPECT_EQ(ZylImageOps::Crop(scan, ZylImageOps::FrameInPixels(0, 0, 200, 200, 100, 100)), scan);
}

TEST(ImageOps, NinetyDegreesTurnCounterClockwise) {
    const QImage turned = ZylImageOps::Rotate(asymmetric(), 90);
    ASSERT_EQ(turned.size(), QSize(20, 40));
    EXPECT_TRUE(turned.isGrayscale());
    // The top-left corner goes to the bottom-left, the top-right to the top-left.
    EXPECT_EQ(qGray(turned.pixel(1, 38)), 0);
    EXPECT_EQ(qGray(turned.pixel(1, 1)), 128);
    EXPECT_EQ(qGray(turned.pixel(18, 1)), 255);
}

TEST(ImageOps, FortyFiveDegreesLeaveWhiteCornersAndNoneIsNothing) {
    QImage black(40, 40, QImage::Format_Grayscale8);
    black.fill(0);
    const QImage turned = ZylImageOps::Rotate(black, 45);
    EXPECT_NEAR(turned.width(), 57, 1);
    EXPECT_EQ(qGray(turned.pixel(0, 0)), 255);
    EXPECT_EQ(qGray(turned.pixel(turned.width() / 2, turned.height() / 2)), 0);
    EXPECT_EQ(ZylImageOps::Rotate(black, 0), black);
    EXPECT_EQ(ZylImageOps::Rotate(black, 360), black);
}

} // namespace
