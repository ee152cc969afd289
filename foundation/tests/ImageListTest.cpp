// Image strips and overlay slots of an image list.
#include "foundation/ZylImageList.h"
#include "foundation/ZYL_Errors.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageListOverlay, ASlotTakesAnImageOfTheListOnly) {
    TImageList images(16, 16);
    for (int i = 0; i < 3; ++i)
        images.Add(QImage(16, 16, QImage::Format_RGB32));
    struct Case { int image; int overlay; bool taken; };
    // The taken cases use the last image, 2, and the outermost slots, 0 and 15; each refused case
    // has just one number out of range.
    const Case cases[] = {{2, 0, true}, {0, 15, true}, {3, 1, false}, {-1, 1, false}, {1, 16, false}, {1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image << " as " << c.overlay);
        EXPECT_EQ(images.Overlay(c.image, c.overlay), c.taken);
    }
    EXPECT_EQ(images.OverlayImage(0), 2);
    EXPECT_EQ(images.OverlayImage(15), 0);
    // An empty slot answers -1, which cannot be mistaken for image 0.
    EXPECT_EQ(images.OverlayImage(1), -1);
    // A slot set again takes the new image.
    EXPECT_TRUE(images.Overlay(1, 0));
    EXPECT_EQ(images.OverlayImage(0), 1);
}

TEST(ImageList, AStripIsCutIntoImagesWithItsKeyColourTransparent) {
    TImageList images(4, 2);
    images.Add(QImage(4, 2, QImage::Format_RGB32));
    QImage strip(12, 2, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    strip.setPixel(0, 0, qRgb(10, 20, 30));   // first image
    strip.setPixel(9, 1, qRgb(255, 0, 254));  // third image, near the key but not it
    // The result is the index of the first image added, here 1 because one image is already held.
    // A strip 12 wide cut at 4 gives three more, so the count becomes 4.
    EXPECT_EQ(images.AddStrip(strip, QColor(255, 0, 255)), 1);
    ASSERT_EQ(images.Count(), 4);
    EXPECT_EQ(images.Image(1).pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(qAlpha(images.Image(1).pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(images.Image(2).pixel(0, 0)), 0);
    // Strip pixel (9, 1) lies in the third piece, at x 9 - 8 = 1. Its blue differs from the key by
    // one and it stays opaque, so the key is matched exactly.
    EXPECT_EQ(images.Image(3).pixel(1, 1), qRgb(255, 0, 254));
    // A width of 10 is no multiple of 4. The strip is refused whole, and the count stays at 4.
    EXPECT_THROW(images.AddStrip(QImage(10, 2, QImage::Format_RGB32), Qt::magenta), EAssertionFailed);
    EXPECT_EQ(images.Count(), 4);
}

} // namespace
