#include "viewers/common/ZylZoomFilterMenu.h"

#include "viewers/common/ZylImageView.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

ZylZoomFilterMenu::ZylZoomFilterMenu(QMenu* menu, ZylImageView* view)
    : QObject(menu), view_(view), group_(new QActionGroup(this)) {
    const QStringList filters = ZylImageView::FilterNames();
    for (int i = 0; i < filters.size(); ++i) {
        QAction* item = menu->addAction(filters.at(i));
        item->setCheckable(true);
        group_->addAction(item);
        connect(item, &QAction::triggered, this, [this, i] { view_->SetZoomFilter(static_cast<ZylImageView::Filter>(i)); });
    }
    connect(menu, &QMenu::aboutToShow, this, &ZylZoomFilterMenu::UpdateChecks);
    UpdateChecks();
}

QList<QAction*> ZylZoomFilterMenu::Items() const { return group_->actions(); }

void ZylZoomFilterMenu::UpdateChecks() {
    const QList<QAction*> items = group_->actions();
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setChecked(i == int(view_->ZoomFilter()));
}
