// Overlay slots of an image list.
#include "foundation/ZylImageList.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageListOverlay, ASlotTakesAnImageOfTheListOnly) {
    TImageList images(16, 16);
    for (int i = 0; i < 3; ++i)
        images.Add(QImage(16, 16, QImage::Format_RGB32));
    struct Case { int image; int overlay; bool taken; };
    // Three images give indexes 0 to 2, and slots run from 0 to 15. The refused cases lie just
    // outside either end: images 3 and -1, slots 16 and -1.
    const Case cases[] = {{2, 0, true}, {0, 15, true}, {3, 1, false}, {-1, 1, false}, {1, 16, false}, {1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image << " as " << c.overlay);
        EXPECT_EQ(images.Overlay(c.image, c.overlay), c.taken);
    }
    EXPECT_EQ(images.OverlayImage(0), 2);
    EXPECT_EQ(images.OverlayImage(15), 0);
    // Two refused calls named slot 1, so -1 shows that they left it empty.
    EXPECT_EQ(images.OverlayImage(1), -1);
    // A slot set again takes the new image.
    EXPECT_TRUE(images.Overlay(1, 0));
    EXPECT_EQ(images.OverlayImage(0), 1);
}

} // namespace
