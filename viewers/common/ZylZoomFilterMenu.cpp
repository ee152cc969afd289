/*
 * Fills an existing menu with checkable zoom filters and keeps their marks in step with an image
 * view. Actions and filters are added in the same loop, so one index means the same filter in both
 * lists. Triggering an action sets the view's filter, and the marks are read back from the view
 * when the menu is about to show.
 */
#include "viewers/common/ZylZoomFilterMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

QList<ZylZoomFilterMenu::Item> viewOrder() {
    QList<ZylZoomFilterMenu::Item> items;
    const QStringList names = ZylImageView::FilterNames();
    // The index of a name is cast straight to the enum, so FilterNames must follow the enum's
    // order.
    for (int i = 0; i < names.size(); ++i)
        items << ZylZoomFilterMenu::Item{names.at(i), static_cast<ZylImageView::Filter>(i)};
    return items;
}

} // namespace

ZylZoomFilterMenu::ZylZoomFilterMenu(QMenu* menu, ZylImageView* view) : ZylZoomFilterMenu(menu, view, viewOrder()) {}

ZylZoomFilterMenu::ZylZoomFilterMenu(QMenu* menu, ZylImageView* view, const QList<Item>& items)
    : QObject(menu), view_(view), group_(new QActionGroup(this)) {
    for (const auto& [caption, filter] : items) {
        QAction* item = menu->addAction(caption);
        item->setCheckable(true);
        group_->addAction(item);
        filters_ << filter;
        connect(item, &QAction::triggered, this, [this, filter = filter] { view_->SetZoomFilter(filter); });
    }
    connect(menu, &QMenu::aboutToShow, this, &ZylZoomFilterMenu::UpdateChecks);
    UpdateChecks();
}

QList<ZylZoomFilterMenu::Item> ZylZoomFilterMenu::ResamplingItems() {
    using F = ZylImageView::Filter;
    return {{QStringLiteral("Ingen"), F::None},        {QStringLiteral("Triangle"), F::Triangle},
            {QStringLiteral("Hermite"), F::Hermite},   {QStringLiteral("Bell"), F::Bell},
            {QStringLiteral("BSpline"), F::BSpline},   {QStringLiteral("Lanczos3"), F::Lanczos3},
            {QStringLiteral("Mitchell"), F::Mitchell}, {QStringLiteral("Nearest"), F::Nearest},
            {QStringLiteral("Linear"), F::Linear},     {QStringLiteral("FastLinear"), F::FastLinear}};
}

QList<QAction*> ZylZoomFilterMenu::Items() const { return group_->actions(); }

void ZylZoomFilterMenu::UpdateChecks() {
    const QList<QAction*> items = group_->actions();
    // setChecked emits toggled but not triggered, so refreshing the marks does not set the filter
    // again.
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setChecked(filters_.at(i) == view_->ZoomFilter());
}
