// The picture view without a database: its six fits, what resizing does to each, the
// filters' paths, the rubber band and the click, rendering once per zoom, pictures
// without resolution and bytes that are no picture.
#include "viewers/common/ZylImageView.h"

#include "foundation/ZylImageResample.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGraphicsPixmapItem>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <cmath>

namespace {

// These tests run the picture view as a real child of a shown window, with a 400 x 300 viewport.
// Each one encodes a generated picture as PNG, loads the bytes, then sets a fit mode, filter, zoom
// or selection or plays a mouse gesture, and compares the result with numbers worked out from the
// viewport and the picture. The screen's resolution is a static setting, so the fixture pins it
// before the view is used and overwrites it after each test.
constexpr double kInchesPerMeter = 0.0254;

// A picture with something in every pixel, so that each filter gives its own result.
QImage picture(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, ((x ^ y) * 5) % 256));
    // With a dpi of 0 no resolution is set on the image, which is how the tests make a picture
    // without one.
    if (dpi > 0) {
        // QImage keeps whole dots per metre, so 300 / 0.0254 = 11811.02 is stored as 11811. Read
        // back, that is 299.9994 dpi, and the view must round it to give the 300 the tests expect.
        image.setDotsPerMeterX(int(std::lround(dpi / kInchesPerMeter)));
        image.setDotsPerMeterY(int(std::lround(dpi / kInchesPerMeter)));
    }
    return image;
}

// PNG is lossless, so the view decodes exactly the pixels of picture() and the filter test can
// compare images for equality.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array is complete once save() returns, without
    // a flush or close.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ImageView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FitActualSize depends on the screen. Pinned to 96, a 300 dpi picture is shown at 96 *
        // 100 / 300 = 32 percent on any machine.
        ZylImageView::SetScreenDpi(96);
        // A child of a shown window is resized at once.
        host.resize(700, 600);
        // A frame would take its width from the viewport, and the expected zooms count on the full
        // 400 x 300, which the last assertion here confirms.
        view.setFrameShape(QFrame::NoFrame);
        view.setGeometry(0, 0, 400, 300);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, testsupport::kPatienceMs));
        ASSERT_EQ(view.maximumViewportSize(), QSize(400, 300));
    }
    // The setting outlives the view, so it is overwritten whatever the test chose, 96 or 120.
    void TearDown() override { ZylImageView::SetScreenDpi(0); }

    // The bar's thickness depends on the style, so it is asked for and not written as a number.
    int scrollBar() const { return view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view); }
    // The rendered picture as the scene holds it. The scene must have an item even when the view
    // is empty, since constFirst() needs one; the item's pixmap is then null. The conversion to
    // RGB32 keeps a difference in pixel format from failing a comparison.
    QImage shown() const
    {
        const auto items = view.scene()->items();
        return qgraphicsitem_cast<QGraphicsPixmapItem*>(items.constFirst())->pixmap().toImage().convertToFormat(
            QImage::Format_RGB32);
    }

    // The view is a member and also a child of host. Declared after it, the view is destroyed
    // first and leaves its parent; in the other order host would delete a member.
    QWidget host;
    ZylImageView view{&host};
};

TEST_F(ImageView, EachFitModeGivesItsZoom)
{
    ASSERT_TRUE(view.LoadFromData(png(picture(600, 300, 300))));
    EXPECT_EQ(view.FitMode(), ZylImageView::FitWindow);
    EXPECT_EQ(view.ImageDpi(), 300);
    const struct {
        int mode;
        double zoom;
    } cases[] = {
        {ZylImageView::FitPixelToPixel, 100},
        // 300 high fits, but 600 wide then needs the horizontal bar's room
        {ZylImageView::FitHeight, 100.0 * (300 - scrollBar()) / 300},
        {ZylImageView::FitWidth, 100.0 * 400 / 600},
        {ZylImageView::FitWindow, 100.0 * 400 / 600},
        {ZylImageView::FitActualSize, 32},   // 96 * 100 / 300 in whole percents
        {ZylImageView::FitCurrentZoom, 50},
    };
    for (const auto& c : cases) {
        // Starting from 50 shows that the mode itself set the zoom; FitCurrentZoom is the one that
        // must leave it there.
        view.SetZoom(50);
        view.SetFitMode(c.mode);
        EXPECT_NEAR(view.Zoom(), c.zoom, 1e-9) << "mode " << c.mode;
        // The scene is in whole pixels: at 32 percent, 600 becomes 192.
        EXPECT_EQ(view.scene()->sceneRect().width(), std::lround(600 * c.zoom / 100)) << "mode " << c.mode;
    }
}

TEST_F(ImageView, ResizingKeepsAChosenZoomAndFitsAgainTheFittingModes)
{
    ASSERT_TRUE(view.LoadFromData(png(picture(600, 300, 300))));
    const struct {
        int mode;
        double after;   // in 500 x 400
    } cases[] = {
        {ZylImageView::FitPixelToPixel, 100},
        {ZylImageView::FitHeight, 100.0 * (400 - scrollBar()) / 300},
        {ZylImageView::FitWidth, 100.0 * 500 / 600},
        {ZylImageView::FitWindow, 100.0 * 500 / 600},
        {ZylImageView::FitActualSize, 32},
        {ZylImageView::FitCurrentZoom, 50},
    };
    for (const auto& c : cases) {
        // Back to the first size, so that the later resize to 500 x 400 is a real change in each
        // round and comes after the mode was chosen.
        view.resize(400, 300);
        view.SetZoom(50);
        view.SetFitMode(c.mode);
        view.resize(500, 400);
        EXPECT_NEAR(view.Zoom(), c.after, 1e-9) << "mode " << c.mode;
    }
}

TEST_F(ImageView, EachFilterTakesItsOwnPath)
{
    const QImage image = picture(60, 40, 0);
    // Half of 60 x 40, the size the view renders at a zoom of 50. The expected images must be made
    // at this very size to be equal.
    const QSize half(30, 20);
    const auto resampled = [&](zyl::StretchFilter f) { return zyl::resampleImage(image, half, f); };
    const QImage fast = image.scaled(half, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage smooth = image.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const struct {
        ZylImageView::Filter filter;
        QImage expected;
    } cases[] = {
        {ZylImageView::Filter::None, fast},
        {ZylImageView::Filter::Nearest, fast},
        {ZylImageView::Filter::FastLinear, smooth},
        {ZylImageView::Filter::Linear, resampled(zyl::StretchFilter::Triangle)},
        {ZylImageView::Filter::Triangle, resampled(zyl::StretchFilter::Triangle)},
        {ZylImageView::Filter::Bell, resampled(zyl::StretchFilter::Bell)},
        {ZylImageView::Filter::BSpline, resampled(zyl::StretchFilter::Spline)},
        {ZylImageView::Filter::Hermite, resampled(zyl::StretchFilter::Hermite)},
        {ZylImageView::Filter::Lanczos3, resampled(zyl::StretchFilter::Lanczos3)},
        {ZylImageView::Filter::Mitchell, resampled(zyl::StretchFilter::Mitchell)},
    };
    ASSERT_TRUE(view.LoadFromData(png(image)));
    view.SetFitMode(ZylImageView::FitCurrentZoom);
    view.SetZoom(50);
    for (const auto& c : cases) {
        // The zoom stays at 50, so a new filter alone has to render the picture again.
        view.SetZoomFilter(c.filter);
        EXPECT_EQ(shown(), c.expected.convertToFormat(QImage::Format_RGB32)) << ZylImageView::FilterName(c.filter).toStdString();
    }
    // The entry for no filter comes first and the others follow alphabetically, not in the order
    // of the cases above.
    EXPECT_EQ(ZylImageView::FilterNames(),
              (QStringList{"Ingen filter", "Bell", "BSpline", "FastLinear", "Hermite", "Lanczos3", "Linear", "Mitchell",
                           "Nearest", "Triangle"}));
}

TEST_F(ImageView, ARubberBandZoomsIntoItsRectangleAndAClickFitsAgain)
{
    ASSERT_TRUE(view.LoadFromData(png(picture(600, 300, 300))));
    const double fitted = view.Zoom();
    int clicks = 0;
    QObject::connect(&view, &ZylImageView::Clicked, [&] { ++clicks; });
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(100, 75));
    QTest::mouseMove(port, QPoint(150, 110));
    QTest::mouseMove(port, QPoint(200, 150));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(200, 150));
    // 101 x 76 pixels of the band fill the viewport
    const QSize room = port->size();
    // A QRect counts both ends: 200 - 100 + 1 = 101 and 150 - 75 + 1 = 76. The room is read after
    // the release because scroll bars may have narrowed the viewport by then. At 384 x 284 the
    // factor is min(3.80, 3.74), so the height decides.
    const double expected = fitted * std::min(room.width() / 101.0, room.height() / 76.0);
    EXPECT_NEAR(view.Zoom(), expected, 1e-6);
    EXPECT_EQ(clicks, 0);
    // The click counts once and brings back the fitted zoom, whereas the drag before it was no
    // click.
    QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(view.Zoom(), fitted, 1e-9);
}

TEST_F(ImageView, SelectingKeepsTheBandsRectangleWhichZoomsOnlyWhenAsked)
{
    ASSERT_TRUE(view.LoadFromData(png(picture(600, 300, 300))));
    const double fitted = view.Zoom();
    view.SetSelecting(true);
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(100, 75));
    QTest::mouseMove(port, QPoint(150, 110));
    QTest::mouseMove(port, QPoint(200, 150));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_NEAR(view.Zoom(), fitted, 1e-9);
    const QRect selection = view.Selection();
    ASSERT_FALSE(selection.isEmpty());
    // In the picture's pixels: the band's corners through the fitted zoom.
    const QPointF topLeft = view.mapToScene(QPoint(100, 75)) * (100 / fitted);
    // At 66.67 percent one viewport pixel covers 1.5 picture pixels, hence the tolerance. The band
    // of 101 viewport pixels is about 151.5 in the picture.
    EXPECT_NEAR(selection.left(), topLeft.x(), 1.5);
    EXPECT_NEAR(selection.top(), topLeft.y(), 1.5);
    EXPECT_NEAR(selection.width(), 101 * 100 / fitted, 2);

    view.ZoomToSelection();
    const QSize room = port->size();
    EXPECT_NEAR(view.Zoom(), 100 * std::min(room.width() / double(selection.width()),
                                            room.height() / double(selection.height())), 1e-6);
    EXPECT_NEAR(view.CentreInPicture().x(), QRectF(selection).center().x(), 1.5);

    // A click clears it; a selection beyond the picture keeps to the picture.
    QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(view.Selection().isEmpty());
    // The picture ends at 600 x 300, so of the 400 x 400 asked for only 100 x 100 is left.
    view.SetSelection(QRect(500, 200, 400, 400));
    EXPECT_EQ(view.Selection(), QRect(500, 200, 100, 100));

    // 100 % with the lower right corner as far into the middle as the picture reaches.
    view.ZoomActualPixelsAt(QPointF(600, 300));
    EXPECT_EQ(view.Zoom(), 100);
    EXPECT_EQ(view.horizontalScrollBar()->value(), view.horizontalScrollBar()->maximum());
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

TEST_F(ImageView, PaintingAndScrollingRenderNothingNew)
{
    ASSERT_TRUE(view.LoadFromData(png(picture(600, 300, 300))));
    view.SetFitMode(ZylImageView::FitPixelToPixel);
    // Only differences count, so the number is taken after the mode change has done its own
    // rendering.
    const int renders = view.RenderCount();
    view.viewport()->repaint();
    view.viewport()->repaint();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    view.viewport()->repaint();
    EXPECT_EQ(view.RenderCount(), renders);
    view.SetZoom(100);   // the same zoom again
    EXPECT_EQ(view.RenderCount(), renders);
    view.SetZoom(90);
    EXPECT_EQ(view.RenderCount(), renders + 1);
}

TEST_F(ImageView, APictureWithoutResolutionCountsAsTheScreens)
{
    ZylImageView::SetScreenDpi(120);
    ASSERT_TRUE(view.LoadFromData(png(picture(60, 30, 0))));
    EXPECT_EQ(view.ImageDpi(), 120);
    view.SetFitMode(ZylImageView::FitActualSize);
    EXPECT_EQ(view.Zoom(), 100);
    ASSERT_TRUE(view.LoadFromData(png(picture(60, 30, 150))));
    // The mode is not set again: a newly loaded picture is fitted by the mode already chosen.
    EXPECT_EQ(view.Zoom(), 80);   // 120 * 100 / 150
}

TEST_F(ImageView, NoBytesAndGarbageLeaveTheViewEmpty)
{
    // The last case is cut within the PNG header chunk: the signature is whole, so the bytes look
    // like a PNG but cannot be decoded.
    const QByteArray cases[] = {QByteArray(), QByteArray("no picture at all"), png(picture(10, 10, 0)).left(30)};
    for (const QByteArray& bytes : cases) {
        // A good picture is loaded first in each round, so the failed load has something to clear
        // away.
        ASSERT_TRUE(view.LoadFromData(png(picture(60, 30, 0))));
        EXPECT_FALSE(view.LoadFromData(bytes)) << bytes.size();
        EXPECT_FALSE(view.HasImage());
        EXPECT_TRUE(shown().isNull());
        view.SetFitMode(ZylImageView::FitWindow);   // nothing to fit: no fault
        EXPECT_FALSE(view.HasImage());
    }
}

} // namespace
