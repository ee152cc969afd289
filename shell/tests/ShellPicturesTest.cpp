// The splash window and the drag cursors built from the shell's pictures.
#include "foundation/ZylScreenCursors.h"
#include "shell/Forms/ZYLF_FSplash.h"
#include "shell/Units/ZYL_CursorsLoad.h"
#include "tests/support/QtPrinters.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(SplashScreen, ShowsNameAndVersionOverItsPictureUntilFreed) {
    ShowSplashScreen();
    ASSERT_NE(SplashScreen, nullptr);
    EXPECT_TRUE(SplashScreen->isVisible());
    EXPECT_EQ(SplashScreen->size(), QSize(470, 194));
    EXPECT_FALSE(SplashScreen->Image->pixmap().isNull());
    EXPECT_EQ(SplashScreen->LblApplicationName->text(), "Zylvard");
    EXPECT_TRUE(QRegularExpression(R"(^Versjon \d+\.\d+\.\d+\.\d+$)").match(SplashScreen->LblVersion->text()).hasMatch())
        << SplashScreen->LblVersion->text().toStdString();
    // The picture's corner colour is see-through.
    EXPECT_FALSE(SplashScreen->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(SplashScreen->mask().contains(QPoint(235, 97)));
    FreeSplashScreen();
    EXPECT_EQ(SplashScreen, nullptr);
    FreeSplashScreen();
}

TEST(DragCursors, FourDistinctPicturesUnderTheirNumbers) {
    ZylClearScreenCursors();
    LoadZylCursors();
    QSet<size_t> pictures;
    for (int number : {crZylDragPlus, crZylDragMinus, crZylMultiDragPlus, crZylMultiDragMinus}) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(ZylHasScreenCursor(number));
        const QPixmap picture = ZylScreenCursor(number).pixmap();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(ZylScreenCursor(number).hotSpot(), QPoint(0, 0));
        const QImage image = picture.toImage();
        pictures.insert(qHashBits(image.constBits(), size_t(image.sizeInBytes())));
    }
    EXPECT_EQ(pictures.size(), 4);
    ZylClearScreenCursors();
    EXPECT_FALSE(ZylHasScreenCursor(crZylDragPlus));
}

} // namespace
