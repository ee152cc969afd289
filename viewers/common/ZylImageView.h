#pragma once
// A read-only view of one picture at a zoom in percent, both scroll bars as needed.
// The shown pixmap is made once per picture, zoom and filter, so painting and
// scrolling never resample. The mouse drags a rubber band to zoom into; a click
// without a drag is reported and fits the picture again as the fit mode says. In
// selecting mode the band selects a rectangle of the picture instead, kept and shown
// until cleared, and a click clears it.

#include <QGraphicsView>
#include <QImage>
#include <QPoint>

class QGraphicsPixmapItem;
class QRubberBand;

class ZylImageView : public QGraphicsView {
    Q_OBJECT
public:
    // The resampling filters, in the order a menu offers them.
    enum class Filter { None, Bell, BSpline, FastLinear, Hermite, Lanczos3, Linear, Mitchell, Nearest, Triangle };
    static QStringList FilterNames();
    static QString FilterName(Filter filter);

    // How the picture is fitted: applied on loading, on a click and by ApplyFitMode; the
    // ones that follow the view's size (height, width, window) again on resizing.
    enum FitModes { FitPixelToPixel, FitHeight, FitWidth, FitWindow, FitActualSize, FitCurrentZoom };

    explicit ZylImageView(QWidget* parent = nullptr);
    ~ZylImageView() override;

    // Bytes that are no picture (or none) leave the view empty; false then.
    bool LoadFromData(const QByteArray& bytes);
    // A picture decoded already; a null one empties the view.
    void SetImage(const QImage& image);
    void Clear();
    bool HasImage() const { return !image_.isNull(); }
    // The picture as decoded, with its resolution.
    const QImage& Image() const { return image_; }

    double Zoom() const { return zoom_; }
    void SetZoom(double percent);
    int FitMode() const { return fitMode_; }
    // Sets and applies the mode.
    void SetFitMode(int mode);
    void ApplyFitMode();
    // The picture's horizontal resolution in dots per inch; one it does not state counts
    // as the screen's.
    int ImageDpi() const;

    Filter ZoomFilter() const { return filter_; }
    void SetZoomFilter(Filter filter);

    // The screen's pixels per inch, which tests may set (0: the screen's own again).
    static int ScreenDpi();
    static void SetScreenDpi(int dpi);

    // How often a shown pixmap was made.
    int RenderCount() const { return renderCount_; }

    bool Selecting() const { return selecting_; }
    void SetSelecting(bool on);
    // The selected rectangle in the picture's pixels, within the picture; empty for none.
    QRect Selection() const { return selection_; }
    void SetSelection(const QRect& selection);
    void ClearSelection() { SetSelection({}); }
    // Zooms so that the selection fills the view, centred on it; nothing without one.
    void ZoomToSelection();
    // 100 %, the picture's point (in its pixels) in the middle of the view as far as the
    // picture reaches.
    void ZoomActualPixelsAt(const QPointF& point);
    // The picture's point in the middle of the view.
    QPointF CentreInPicture() const;

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The selection, drawn over the picture.
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void render();
    QImage scaled(const QSize& size) const;
    double fitZoom(bool width, bool height) const;
    void zoomOnto(const QRectF& pictureRect);

    QImage image_;
    bool resolutionStated_ = false;
    double zoom_ = 100;
    int fitMode_ = FitWindow;
    Filter filter_ = Filter::FastLinear;
    QGraphicsPixmapItem* item_;
    // What the shown pixmap was made for.
    qint64 renderedImage_ = 0;
    double renderedZoom_ = 0;
    Filter renderedFilter_ = Filter::None;
    int renderCount_ = 0;
    QRubberBand* band_;
    bool selecting_ = false;
    QRect selection_;
    QPoint pressedAt_;
    bool pressed_ = false;
};
