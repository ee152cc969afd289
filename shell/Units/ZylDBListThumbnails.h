#pragma once
// Thumbnails of a list window's objects: the window's thumbnail settings with their size
// dialog, the size a picture gets in the thumbnail box, making a thumbnail from a picture
// field's bytes and drawing the tile an icon sits on. Making a thumbnail touches no
// session, widget or list object, so picture workers may run it on any thread.

#include "foundation/ZylImageResample.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

// The thumbnail box and how pictures are fitted into it.
struct TZylThumbnailSettings {
    QSize box{64, 64};
    bool drawCanvas = true;
    bool quickStretch = true;
    zyl::StretchFilter filter = zyl::StretchFilter::Triangle;
};

class TZylDBThumbProperties : public QObject {
public:
    using QObject::QObject;

    bool DisplayMenu() const { return displayMenu_; }
    void SetDisplayMenu(bool value) { displayMenu_ = value; }
    bool DisplayThumbs() const { return displayThumbs_; }
    void SetDisplayThumbs(bool value) { displayThumbs_ = value; }
    bool DrawCanvas() const { return settings_.drawCanvas; }
    void SetDrawCanvas(bool value) { settings_.drawCanvas = value; }
    bool QuickStretch() const { return settings_.quickStretch; }
    void SetQuickStretch(bool value) { settings_.quickStretch = value; }
    zyl::StretchFilter StretchFilter() const { return settings_.filter; }
    void SetStretchFilter(zyl::StretchFilter value) { settings_.filter = value; }

    // Values outside 32 to 1024 are ignored.
    int MaxWidth() const { return settings_.box.width(); }
    void SetMaxWidth(int value);
    int MaxHeight() const { return settings_.box.height(); }
    void SetMaxHeight(int value);

    const TZylThumbnailSettings& Settings() const { return settings_; }

    // The dialog "Miniatyrstørrelse". True when OK stored two integers; a text that is no
    // integer keeps both old values and answers false, silently, as Cancel does.
    bool EditSize(QWidget* parent = nullptr);

private:
    bool displayMenu_ = true;
    bool displayThumbs_ = true;
    TZylThumbnailSettings settings_;
};

// The thumbnail size of a picture: shrunk (never enlarged) to fit the box, rounded, less
// 4 pixels each way for the tile's frame. Empty when a side comes below 1 pixel.
QSize ZylThumbnailSize(const QSize& picture, const TZylThumbnailSettings& settings);

// The thumbnail of a picture field's bytes; null for bytes that are no picture or a size
// below 1 pixel, where the object keeps its table icon.
QImage ZylMakeThumbnail(const QByteArray& pictureBytes, const TZylThumbnailSettings& settings);

// Draws a large icon's thumbnail: the box centred in the icon rectangle (with the silver
// tile and its 3-D frame when the settings draw the canvas), the picture centred but
// never further up or left than 2 pixels inside the box.
void ZylDrawThumbnail(QPainter& painter, const QRect& iconRect, const QImage& thumbnail,
                      const TZylThumbnailSettings& settings);
