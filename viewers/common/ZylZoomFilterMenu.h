#pragma once
// The picture pop-up's zoom filters: one checkable item per filter of the view, in the
// view's order, appended to a menu; choosing one sets it, and the view's current filter
// is the one checked.

#include <QObject>

class QAction;
class QActionGroup;
class QMenu;
class ZylImageView;

class ZylZoomFilterMenu : public QObject {
    Q_OBJECT
public:
    // A child of the menu.
    ZylZoomFilterMenu(QMenu* menu, ZylImageView* view);

    QList<QAction*> Items() const;
    // Checks the view's filter; the menu does it whenever it is about to show.
    void UpdateChecks();

private:
    ZylImageView* view_;
    QActionGroup* group_;
};
