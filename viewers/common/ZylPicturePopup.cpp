/*
 * Ties a pop-up menu to a picture view: its items act on the view, and the view's context-menu
 * request opens it.
 */
#include "viewers/common/ZylPicturePopup.h"

#include "viewers/common/ZylImageView.h"
#include "viewers/common/ZylZoomFilterMenu.h"

ZylPicturePopup::ZylPicturePopup(ZylImageView* view, QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("PopupMenuZoomFilter"));
    fit_ = addAction(QStringLiteral("Tilpass storleik"));
    fit_->setObjectName(QStringLiteral("MIFit"));
    connect(fit_, &QAction::triggered, view, [view] { view->SetFitMode(ZylImageView::FitWindow); });
    addSeparator();
    filters_ = new ZylZoomFilterMenu(this, view, ZylZoomFilterMenu::ResamplingItems());
    // With this policy Qt emits customContextMenuRequested, which the connection below needs,
    // instead of calling the view's own handler.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) { popup(view->mapToGlobal(at)); });
}

QAction* ZylPicturePopup::InsertFront(const QString& caption) {
    auto* item = new QAction(caption, this);
    // Inserted directly before the fit item, so several calls leave their items in the order of
    // the calls.
    insertAction(fit_, item);
    return item;
}
