/*
 * Shows one picture as a pixmap already scaled to the zoom, so a scene coordinate is a picture
 * pixel times zoom_ / 100. Picture, zoom and filter are stored by their setters, which then call
 * render(); that makes a new pixmap only when one of the three differs from what was last shown.
 * The fit modes work out a percentage and hand it to SetZoom, which limits it. The mouse handlers
 * keep the band in viewport coordinates and map it through the scene back to picture pixels. The
 * selection is held in picture pixels, so it stays in place when the zoom changes.
 */
#include "viewers/common/ZylImageView.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZylImageResample.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QPen>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Shared by all views; zero or less means that the primary screen is asked.
int screenDpiSet = 0;
// The largest pixmap a zoom may make: a rubber band pulled small stops here.
constexpr double kMaxShownPixels = 64.0 * 1024 * 1024;
// In percent. A zoom above zero also keeps the divisions by zoom_ below finite.
constexpr double kMinZoom = 0.1;
// Dots per metre times this give dots per inch: 11811 * 0.0254 is 299.9994, rounded to 300.
constexpr double kInchesPerMeter = 0.0254;

} // namespace

QStringList ZylImageView::FilterNames()
{
    // The order must be that of the Filter enum, since FilterName uses the enum value as an index
    // into this list.
    return {QStringLiteral("Ingen filter"), QStringLiteral("Bell"),     QStringLiteral("BSpline"),
            QStringLiteral("FastLinear"),   QStringLiteral("Hermite"),  QStringLiteral("Lanczos3"),
            QStringLiteral("Linear"),       QStringLiteral("Mitchell"), QStringLiteral("Nearest"),
            QStringLiteral("Triangle")};
}

// value() answers an empty string for an index outside the list.
QString ZylImageView::FilterName(Filter filter) { return FilterNames().value(int(filter)); }

// The band is a child of the viewport, so its geometry and the mouse positions share one
// coordinate system.
ZylImageView::ZylImageView(QWidget* parent)
    : QGraphicsView(parent), item_(nullptr), band_(new QRubberBand(QRubberBand::Rectangle, viewport()))
{
    auto* scene = new QGraphicsScene(this);
    // The scene owns the item. It is made once, and later only its pixmap is replaced, so item_
    // stays valid as long as the scene does.
    item_ = scene->addPixmap(QPixmap());
    setScene(scene);
    setBackgroundBrush(Qt::white);
    setAlignment(Qt::AlignCenter);
    setDragMode(QGraphicsView::NoDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    band_->hide();
}

ZylImageView::~ZylImageView() = default;

bool ZylImageView::LoadFromData(const QByteArray& bytes)
{
    // Having no bytes is the normal way to empty the view (Clear does it), so it is neither
    // decoded nor logged.
    const QImage image = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    if (image.isNull() && !bytes.isEmpty())
        L1DebugWindow().Print(QStringLiteral("ZylImageView: %1 bytes are no picture").arg(bytes.size()));
    SetImage(image);
    return HasImage();
}

void ZylImageView::SetImage(const QImage& image)
{
    image_ = image;
    selection_ = QRect();
    // Qt gives a picture without a stated resolution its own default.
    const QImage unstated(1, 1, QImage::Format_RGB32);
    // Recognised by comparison with a fresh image, so a picture that states exactly Qt's default
    // counts as unstated too.
    resolutionStated_ = !image_.isNull() && image_.dotsPerMeterX() != unstated.dotsPerMeterX();
    ApplyFitMode();
    // Needed although most fit modes render already: ApplyFitMode does nothing for a null picture,
    // and FitCurrentZoom leaves the zoom alone. If the pixmap is up to date, this call returns
    // early.
    render();
}

void ZylImageView::Clear() { LoadFromData({}); }

int ZylImageView::ScreenDpi()
{
    if (screenDpiSet > 0)
        return screenDpiSet;
    const QScreen* screen = QApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

void ZylImageView::SetScreenDpi(int dpi) { screenDpiSet = dpi; }

int ZylImageView::ImageDpi() const
{
    if (!resolutionStated_)
        return ScreenDpi();
    // At least 1, because ApplyFitMode divides by it.
    return std::max(1, int(std::lround(image_.dotsPerMeterX() * kInchesPerMeter)));
}

void ZylImageView::SetZoom(double percent)
{
    double most = 1600;
    // The pixmap's area grows with the square of the zoom, hence the root. A picture of 16384 x
    // 16384 has four times the allowed pixels, so it stops at 100 * sqrt(0.25) = 50 %; one of 1024
    // x 1024 stops at 800 %.
    if (HasImage())
        most = std::min(most, 100 * std::sqrt(kMaxShownPixels / (double(image_.width()) * image_.height())));
    // The upper bound is raised to kMinZoom if need be, since std::clamp is undefined when its
    // bounds are reversed.
    zoom_ = std::clamp(percent, kMinZoom, std::max(kMinZoom, most));
    render();
}

void ZylImageView::SetZoomFilter(Filter filter)
{
    filter_ = filter;
    render();
}

// The zoom that fits the picture's width, height or both into the viewport; a scroll bar
// the other side then needs takes its room.
double ZylImageView::fitZoom(bool width, bool height) const
{
    if (!HasImage())
        return zoom_;
    // The viewport's size as if no scroll bars were shown. The result therefore does not depend on
    // whether bars happen to be visible now, and fitting twice gives the same zoom.
    const QSize room = maximumViewportSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const double w = image_.width();
    const double h = image_.height();
    if (width && height)
        return 100 * std::min(room.width() / w, room.height() / h);
    if (height) {
        // With room for 800 x 600, a bar of 20 and a picture of 1000 x 500, the height gives 120
        // %. The width would then be 1200, more than 800, so a horizontal bar appears and the zoom
        // becomes 100 * 580 / 500 = 116 %.
        double zoom = 100 * room.height() / h;
        if (w * zoom / 100 > room.width())
            zoom = 100 * (room.height() - bar) / h;
        return zoom;
    }
    double zoom = 100 * room.width() / w;
    if (h * zoom / 100 > room.height())
        zoom = 100 * (room.width() - bar) / w;
    return zoom;
}

void ZylImageView::SetFitMode(int mode)
{
    // Checked in debug builds only; in others an unknown mode reaches the default branch of
    // ApplyFitMode and keeps the zoom.
    Q_ASSERT(mode >= FitPixelToPixel && mode <= FitCurrentZoom);
    fitMode_ = mode;
    ApplyFitMode();
}

void ZylImageView::ApplyFitMode()
{
    if (!HasImage())
        return;
    // FitCurrentZoom has no case of its own and falls to the default, which keeps the zoom. The
    // actual size is an integer division: a 96 dpi screen and a 300 dpi picture give 9600 / 300 =
    // 32 %.
    switch (fitMode_) {
    case FitPixelToPixel: SetZoom(100); break;
    case FitHeight: SetZoom(fitZoom(false, true)); break;
    case FitWidth: SetZoom(fitZoom(true, false)); break;
    case FitWindow: SetZoom(fitZoom(true, true)); break;
    // Whole percents: the physical size as the screen and the picture count their dots.
    case FitActualSize: SetZoom(ScreenDpi() * 100 / ImageDpi()); break;
    default: break;
    }
}

QImage ZylImageView::scaled(const QSize& size) const
{
    // None and Nearest give the same result, as do Linear and Triangle. The switch has no default,
    // so the return after it is reached only by a value outside the enum.
    switch (filter_) {
    case Filter::None:
    case Filter::Nearest:
        return image_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    case Filter::FastLinear:
        return image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    case Filter::Linear:
    case Filter::Triangle:
        return zyl::resampleImage(image_, size, zyl::StretchFilter::Triangle);
    case Filter::Bell:
        return zyl::resampleImage(image_, size, zyl::StretchFilter::Bell);
    case Filter::BSpline:
        return zyl::resampleImage(image_, size, zyl::StretchFilter::Spline);
    case Filter::Hermite:
        return zyl::resampleImage(image_, size, zyl::StretchFilter::Hermite);
    case Filter::Lanczos3:
        return zyl::resampleImage(image_, size, zyl::StretchFilter::Lanczos3);
    case Filter::Mitchell:
        return zyl::resampleImage(image_, size, zyl::StretchFilter::Mitchell);
    }
    return image_;
}

// Makes the shown pixmap when picture, zoom or filter changed since the last one.
void ZylImageView::render()
{
    if (!HasImage()) {
        item_->setPixmap(QPixmap());
        // a null rectangle would let the scene keep the largest one it ever had
        scene()->setSceneRect(QRectF(0, 0, 1, 1));
        // Forgets the last picture, so that the next one is rendered even at the same zoom and
        // filter.
        renderedImage_ = 0;
        return;
    }
    // Copies of a QImage share the cache key until one is changed, so setting the same picture
    // again costs nothing. Comparing the zooms exactly is enough, as renderedZoom_ is a plain copy
    // of zoom_.
    if (renderedImage_ == image_.cacheKey() && renderedZoom_ == zoom_ && renderedFilter_ == filter_)
        return;
    // At least one pixel each way: a side of 10 pixels at 0.1 % would otherwise round to 0.
    const QSize size(std::max(1, int(std::lround(image_.width() * zoom_ / 100))),
                     std::max(1, int(std::lround(image_.height() * zoom_ / 100))));
    // At the picture's own size no filter runs and the pixels are shown as they are.
    item_->setPixmap(QPixmap::fromImage(size == image_.size() ? image_ : scaled(size)));
    scene()->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    renderedImage_ = image_.cacheKey();
    renderedZoom_ = zoom_;
    renderedFilter_ = filter_;
    ++renderCount_;
}

void ZylImageView::drawForeground(QPainter* painter, const QRectF&)
{
    if (!HasImage() || selection_.isEmpty())
        return;
    // The painter works in scene coordinates, so the selection has to be scaled from picture
    // pixels. The pen of width 0 is cosmetic: one pixel wide whatever the transformation.
    const double scale = zoom_ / 100;
    painter->setPen(QPen(Qt::red, 0, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(selection_.x() * scale, selection_.y() * scale, selection_.width() * scale,
                             selection_.height() * scale));
}

void ZylImageView::SetSelecting(bool on)
{
    selecting_ = on;
    // Leaving the mode drops the selection; entering it keeps one set earlier.
    if (!on)
        ClearSelection();
}

void ZylImageView::SetSelection(const QRect& selection)
{
    // normalized() turns round a rectangle given from right to left or from bottom to top before
    // it is cut to the picture.
    selection_ = HasImage() ? selection.normalized().intersected(image_.rect()) : QRect();
    // The selection is no scene item, so the scene does not know that a repaint is due.
    viewport()->update();
}

// Expects a rectangle with width and height, as it divides by both. A viewport of 800 x 600 and a
// rectangle of 200 x 100 give min(4, 6), so 400 %. SetZoom may limit that, which is why the centre
// is scaled by zoom_ as it stands afterwards.
void ZylImageView::zoomOnto(const QRectF& pictureRect)
{
    const QSize room = viewport()->size();
    SetZoom(100 * std::min(room.width() / pictureRect.width(), room.height() / pictureRect.height()));
    centerOn(pictureRect.center() * (zoom_ / 100));
}

void ZylImageView::ZoomToSelection()
{
    if (!HasImage() || selection_.isEmpty())
        return;
    zoomOnto(QRectF(selection_));
}

void ZylImageView::ZoomActualPixelsAt(const QPointF& point)
{
    if (!HasImage())
        return;
    SetZoom(100);
    // At 100 % scene coordinates equal picture pixels, so the point needs no scaling.
    centerOn(point);
}

QPointF ZylImageView::CentreInPicture() const
{
    return mapToScene(viewport()->rect().center()) * (100 / zoom_);
}

void ZylImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // The press only remembers where it happened; whether it becomes a band or a click is settled
    // by the moves and the release.
    pressed_ = true;
    pressedAt_ = event->position().toPoint();
}

void ZylImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // Below the platform's drag distance the movement still counts as a click. Once visible, the
    // band follows the mouse even back to its starting point.
    if (!band_->isVisible() && (at - pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    band_->setGeometry(QRect(pressedAt_, at).normalized());
    band_->show();
}

// A band zooms so that its rectangle fills the viewport, centred on it; a click is told.
void ZylImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    // The band becomes visible only through a drag, so a hidden one means a click. The view is
    // brought up to date first, so receivers of Clicked() see the cleared selection or the fitted
    // zoom.
    if (!band_->isVisible()) {
        if (selecting_)
            ClearSelection();
        else
            ApplyFitMode();
        emit Clicked();
        return;
    }
    band_->hide();
    const QRect band = band_->geometry();
    if (!HasImage() || band.width() < 1 || band.height() < 1)
        return;
    if (selecting_) {
        // toAlignedRect grows outwards to whole pixels, so a pixel partly under the band is
        // selected too; SetSelection then cuts the result to the picture.
        SetSelection(QRectF(mapToScene(band.topLeft()) * (100 / zoom_), mapToScene(band.bottomRight()) * (100 / zoom_))
                         .toAlignedRect());
        return;
    }
    // Taken before SetZoom, because mapToScene and zoom_ must belong to the same pixmap. A 200 x
    // 200 band in an 800 x 600 viewport at 50 % gives a factor of min(4, 3) = 3, so 150 %.
    const QPointF centre = mapToScene(band.center()) * (100 / zoom_);
    const QSize room = viewport()->size();
    SetZoom(zoom_ * std::min(double(room.width()) / band.width(), double(room.height()) / band.height()));
    centerOn(centre * (zoom_ / 100));
}

void ZylImageView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The other modes do not depend on the view's size. A zoom made with the band in one of these
    // three modes lasts until the next resize.
    if (fitMode_ == FitHeight || fitMode_ == FitWidth || fitMode_ == FitWindow)
        ApplyFitMode();
}
