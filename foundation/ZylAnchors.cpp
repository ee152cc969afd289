/*
 * Moves or stretches anchored children from an event filter on their parent. Each resize is
 * compared with the stored size, and the difference is applied to the geometry the children have
 * at that moment.
 */
#include "foundation/ZylAnchors.h"

#include <QEvent>
#include <QWidget>

TZylAnchors::TZylAnchors(QWidget* parent) : QObject(parent), parent_(parent), size_(parent->size()) {
    parent->installEventFilter(this);
}

void TZylAnchors::setAnchors(QWidget* child, int anchors) {
    // Connected only at the child's first call, so replacing its anchors adds no second handler.
    if (!anchors_.contains(child))
        connect(child, &QObject::destroyed, this, [this, child] { anchors_.remove(child); });
    anchors_.insert(child, anchors);
}

bool TZylAnchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent_ || event->type() != QEvent::Resize)
        return false;
    const QSize size = parent_->size();
    const int dx = size.width() - size_.width();
    const int dy = size.height() - size_.height();
    size_ = size;
    if (dx == 0 && dy == 0)
        return false;
    for (auto it = anchors_.cbegin(); it != anchors_.cend(); ++it) {
        QRect r = it.key()->geometry();
        const int a = it.value();
        // If the parent grows from 400 to 450, akRight alone moves the child 50 right, and with
        // akLeft it becomes 50 wider.
        if (a & akRight) {
            if (a & akLeft)
                r.setWidth(r.width() + dx);
            else
                r.translate(dx, 0);
        }
        if (a & akBottom) {
            if (a & akTop)
                r.setHeight(r.height() + dy);
            else
                r.translate(0, dy);
        }
        it.key()->setGeometry(r);
    }
    return false;
}
