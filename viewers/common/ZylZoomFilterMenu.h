#pragma once
// The picture pop-up's zoom filters: one checkable item per filter, appended to a menu;
// choosing one sets it on the view, and the view's current filter is the one checked.

#include "viewers/common/ZylImageView.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;

class ZylZoomFilterMenu : public QObject {
    Q_OBJECT
public:
    using Item = QPair<QString, ZylImageView::Filter>;

    // The view's filters in the view's order and with its names. A child of the menu.
    ZylZoomFilterMenu(QMenu* menu, ZylImageView* view);
    // The given items, in their order.
    ZylZoomFilterMenu(QMenu* menu, ZylImageView* view, const QList<Item>& items);

    // The archives' resampling list: "Ingen", "Triangle", "Hermite", "Bell", "BSpline",
    // "Lanczos3", "Mitchell", "Nearest", "Linear", "FastLinear".
    static QList<Item> ResamplingItems();

    QList<QAction*> Items() const;
    // Checks the view's filter; the menu does it whenever it is about to show.
    void UpdateChecks();

private:
    ZylImageView* view_;
    QActionGroup* group_;
    QList<ZylImageView::Filter> filters_;
};
