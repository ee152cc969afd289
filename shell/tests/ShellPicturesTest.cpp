// The splash window, the drag cursors and the explorer root's image strips built from
// the shell's pictures.
#include "foundation/ZylScreenCursors.h"
#include "shell/Forms/ZYLF_FSplash.h"
#include "foundation/ZylImageList.h"
#include "shell/Units/ZYL_CursorsLoad.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZylShellResources.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The window is reached through the global SplashScreen, which ShowSplashScreen sets and
// FreeSplashScreen puts back to null, so the checks on it have to sit between those two calls.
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
    // (235, 97) is the middle of the 470 x 194 window, which the mask must keep.
    EXPECT_TRUE(SplashScreen->mask().contains(QPoint(235, 97)));
    FreeSplashScreen();
    EXPECT_EQ(SplashScreen, nullptr);
    // A second call finds the pointer already null and has to do nothing.
    FreeSplashScreen();
}

// The application carries the program's icon, so a child window or dialog without one of
// its own shows it and not the toolkit's.
TEST(ProgramIcon, EveryWindowWithoutItsOwnShowsTheProgramsIcon) {
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    const QImage picture = icon.pixmap(32).toImage();
    // In the 32-pixel picture (16, 16) is the centre and (3, 16) lies near the left edge of the
    // same row, so a picture of one flat colour fails.
    EXPECT_NE(picture.pixelColor(16, 16), picture.pixelColor(3, 16)) << "a mark on its ground";
    QMdiArea area;
    QMdiSubWindow* child = area.addSubWindow(new QLabel(QStringLiteral("Barn")));
    // Equal cache keys mean the same shared icon data, not just a picture that looks alike.
    EXPECT_EQ(child->windowIcon().cacheKey(), icon.cacheKey());
    QDialog dialog;
    EXPECT_EQ(dialog.windowIcon().cacheKey(), icon.cacheKey());
}

TEST(DragCursors, SixDistinctPicturesUnderTheirNumbers) {
    // The cursor table outlives a single test, so it is emptied first; an entry left from earlier
    // would hide a number that the next two calls fail to register.
    ZylClearScreenCursors();
    LoadZylCursors();
    ZylInitializeDBListUnit();
    QSet<size_t> pictures;
    for (int number : {crZylDragPlus, crZylDragMinus, crZylMultiDragPlus, crZylMultiDragMinus, crZylListAddCursor,
                       crZylListMoveCursor}) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(ZylHasScreenCursor(number));
        const QPixmap picture = ZylScreenCursor(number).pixmap();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(ZylScreenCursor(number).hotSpot(), QPoint(0, 0));
        const QImage image = picture.toImage();
        // The set holds a hash of each picture's raw pixels. Two numbers sharing one picture fall
        // together into one entry, and the size below becomes 5 instead of 6.
        pictures.insert(qHashBits(image.constBits(), size_t(image.sizeInBytes())));
    }
    EXPECT_EQ(pictures.size(), 6);
    ZylClearScreenCursors();
    EXPECT_FALSE(ZylHasScreenCursor(crZylDragPlus));
}

TEST(ExplorerRootImages, ElevenImagesInEachSizeWithMagentaSeeThrough) {
    ZylInitShellResources();
    for (const auto& [resource, size] : {std::pair{"TZYLSMALLEXPLORERROOT", 16}, std::pair{"TZYLLARGEEXPLORERROOT", 32}}) {
        SCOPED_TRACE(resource);
        const QImage strip(QStringLiteral(":/shell/images/") + QLatin1String(resource));
        ASSERT_FALSE(strip.isNull());
        TImageList images(size, size);
        EXPECT_EQ(images.AddStrip(strip, QColor(255, 0, 255)), 0);
        EXPECT_EQ(images.Count(), 11);
        // Alpha 0 is fully see-through; a corner left in magenta would read 255.
        EXPECT_EQ(qAlpha(images.Image(2).pixel(0, 0)), 0);
    }
}

} // namespace
