#pragma once
// The archives' picture pop-up on a picture view: "Tilpass storleik", a separator and the
// resampling filters "Ingen" to "FastLinear", the view's filter checked when it opens. A
// viewer puts its own items in front (InsertFront); only the filters are checkable.

#include <QMenu>

class ZylImageView;
class ZylZoomFilterMenu;

class ZylPicturePopup : public QMenu {
    Q_OBJECT
public:
    // Opens on the view's context-menu request.
    ZylPicturePopup(ZylImageView* view, QWidget* parent);

    // Adds an item before "Tilpass storleik" and answers it.
    QAction* InsertFront(const QString& caption);
    QAction* FitAction() const { return fit_; }
    ZylZoomFilterMenu* Filters() const { return filters_; }

private:
    QAction* fit_;
    ZylZoomFilterMenu* filters_;
};
