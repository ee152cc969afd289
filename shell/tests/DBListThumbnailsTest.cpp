// Thumbnail settings, sizes, making thumbnails from picture bytes, the size dialog and
// drawing the tile of a large icon.
#include "shell/Units/ZYL_DBList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Checks thumbnails from settings to pixels: which box sides are accepted, what size a picture
// gets in the box, what is made from encoded bytes, and where the result is painted. Test pictures
// are single-coloured and encoded in memory by the helper here, so no picture files are needed and
// the expected colour is known. The default box is 64 x 64, and with the canvas drawn a thumbnail
// gives up 2 pixels on each side for the frame; the expected sizes and positions follow from that.
// The last test fills in the size dialog from a timer.
QByteArray pictureBytes(const QSize& size, const char* format, QColor colour = QColor(200, 40, 40)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

TEST(DBListThumbnails, BoxSidesOutside32To1024AreIgnored) {
    // The limits themselves and the values just outside them. Each case has a fresh object, so an
    // ignored value shows as the default 64.
    const std::pair<int, int> cases[] = {{16, 64}, {31, 64}, {32, 32}, {1024, 1024}, {1025, 64}};
    for (const auto& [value, expected] : cases) {
        TZylDBThumbProperties properties;
        properties.SetMaxWidth(value);
        properties.SetMaxHeight(value);
        EXPECT_EQ(properties.MaxWidth(), expected) << value;
        EXPECT_EQ(properties.MaxHeight(), expected) << value;
    }
}

// The picture is first fitted to the box and then loses 4 pixels each way: 640 x 480 becomes 64 x
// 48 and then 60 x 44. Scaling straight to 60 wide would give 45 high. Small pictures are not
// enlarged, so 16 x 12 only loses the frame. 6400 x 100 fits as 64 x 1, which leaves no height,
// and the size is the invalid QSize().
TEST(DBListThumbnails, PicturesShrinkIntoTheBoxLessTheFrame) {
    struct Case {
        QSize picture;
        bool canvas;
        QSize expected;
    };
    const Case cases[] = {
        {{640, 480}, true, {60, 44}}, {{640, 480}, false, {64, 48}}, {{1200, 1600}, true, {44, 60}},
        {{16, 12}, true, {12, 8}},    {{16, 12}, false, {16, 12}},   {{6400, 100}, true, {}},
        {{0, 10}, false, {}},
    };
    for (const Case& c : cases) {
        TZylThumbnailSettings settings;
        settings.drawCanvas = c.canvas;
        EXPECT_EQ(ZylThumbnailSize(c.picture, settings), c.expected)
            << c.picture.width() << "x" << c.picture.height() << " canvas " << c.canvas;
    }
}

TEST(DBListThumbnails, ThumbnailsFromPictureBytes) {
    TZylThumbnailSettings quick;
    TZylThumbnailSettings filtered;
    filtered.quickStretch = false;
    filtered.filter = zyl::StretchFilter::Lanczos3;

    const QByteArray png = pictureBytes({640, 480}, "PNG");
    const QByteArray jpeg = pictureBytes({1200, 1600}, "JPEG");
    for (const TZylThumbnailSettings& settings : {quick, filtered}) {
        const QImage fromPng = ZylMakeThumbnail(png, settings);
        ASSERT_EQ(fromPng.size(), QSize(60, 44));
        // The middle of 60 x 44. PNG keeps the colour exactly, so only a rounding error of 1 from
        // the scaling is allowed; JPEG is lossy and is checked for size alone.
        const QColor centre = fromPng.pixelColor(30, 22);
        EXPECT_LE(std::abs(centre.red() - 200), 1);
        EXPECT_LE(std::abs(centre.green() - 40), 1);
        EXPECT_EQ(ZylMakeThumbnail(jpeg, settings).size(), QSize(44, 60));
    }
    // 40 bytes cover the PNG signature and the header chunk, 8 + 25 bytes, but no complete pixel
    // data. The size could be read, yet the result must be null.
    EXPECT_TRUE(ZylMakeThumbnail(png.left(40), quick).isNull());
    EXPECT_TRUE(ZylMakeThumbnail(QByteArray("keine Bilder"), quick).isNull());
    EXPECT_TRUE(ZylMakeThumbnail(QByteArray(), quick).isNull());
    // A picture that decodes well but has no height left after the frame also gives a null image.
    EXPECT_TRUE(ZylMakeThumbnail(pictureBytes({6400, 100}, "PNG"), quick).isNull());
}

TEST(DBListThumbnails, TheTileItsFrameAndTheThumbnailTwoPixelsInside) {
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::blue);
    QImage thumbnail(60, 44, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    TZylThumbnailSettings settings;
    {
        // The painter lives in its own block because it must be finished before the pixels of the
        // canvas are read.
        QPainter painter(&canvas);
        painter.setPen(Qt::green);
        ZylDrawThumbnail(painter, QRect(10, 10, 80, 80), thumbnail, settings);
        // Drawing the frame needs other pens, and the caller's green one must be back afterwards.
        EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    }
    // The 64 x 64 box is centred at (18, 18).
    EXPECT_EQ(canvas.pixelColor(17, 17), QColor(Qt::blue));
    // The box covers 18 to 81, as 10 + (80 - 64) / 2 = 18. On the upper left the outer line is
    // light grey and the inner one white; on the right and below both lines, 80 and 81, are dark
    // grey.
    EXPECT_EQ(canvas.pixelColor(18, 18), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(canvas.pixelColor(19, 19), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(81, 50), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(canvas.pixelColor(80, 50), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(canvas.pixelColor(50, 81), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(canvas.pixelColor(82, 50), QColor(Qt::blue));
    // The thumbnail centred in the icon rectangle: (20, 28) to (79, 71).
    EXPECT_EQ(canvas.pixelColor(20, 28), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(79, 71), QColor(Qt::red));
    // One row above the thumbnail the tile's own colour shows.
    EXPECT_EQ(canvas.pixelColor(50, 27), QColor(0xC0, 0xC0, 0xC0));

    // A thumbnail as big as the box is held 2 pixels inside it.
    QImage big(64, 64, QImage::Format_RGB32);
    big.fill(Qt::yellow);
    canvas.fill(Qt::blue);
    {
        QPainter painter(&canvas);
        ZylDrawThumbnail(painter, QRect(10, 10, 80, 80), big, settings);
    }
    EXPECT_EQ(canvas.pixelColor(19, 19), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(20, 20), QColor(Qt::yellow));
}

// Fills the size dialog once it shows and presses the button.
void answerSizeDialog(const QString& width, const QString& height, const QString& button) {
    // The timer fires inside the dialog's own event loop, so this must be called before
    // EditSize(). The texts are captured by copy because the function has returned by then.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Miniatyrstørrelse"));
        dialog->findChild<QLineEdit*>(QStringLiteral("Bredde"))->setText(width);
        dialog->findChild<QLineEdit*>(QStringLiteral("Hoyde"))->setText(height);
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == button)
                b->click();
    });
}

TEST(DBListThumbnails, SizeDialog) {
    struct Case {
        const char* width;
        const char* height;
        const char* button;
        bool answer;
        int expectedWidth, expectedHeight;
    };
    // Text that is no number, or an empty field, makes the answer false and leaves both sides
    // alone, even the valid one. With 128 and 2000 the dialog answers true, but 2000 is above
    // 1024, so only the width changes.
    const Case cases[] = {
        {"abc", "128", "&OK", false, 64, 64},
        {"128", "", "&OK", false, 64, 64},
        {"128", "128", "&Avbryt", false, 64, 64},
        {"128", "2000", "&OK", true, 128, 64},
        {"128", "128", "&OK", true, 128, 128},
    };
    for (const Case& c : cases) {
        TZylDBThumbProperties properties;
        answerSizeDialog(QString::fromLatin1(c.width), QString::fromLatin1(c.height), QString::fromLatin1(c.button));
        EXPECT_EQ(properties.EditSize(), c.answer) << c.width << "/" << c.height << " " << c.button;
        EXPECT_EQ(properties.MaxWidth(), c.expectedWidth) << c.width;
        EXPECT_EQ(properties.MaxHeight(), c.expectedHeight) << c.height;
    }
}

} // namespace
