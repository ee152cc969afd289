/*
 * Draws the lock action's icons in code: padlock paints either shape, and the index picks one, so
 * the numbers must match UnlockedImage and LockedImage in the viewer.
 */
#include "viewers/etymology/ZYLV_NamnEtymologiLockImages.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A padlock of 16 x 16: a body and a shackle, raised on one side when open.
QIcon padlock(bool closed) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 2));
    painter.setBrush(Qt::NoBrush);
    // QPainter counts in sixteenths of a degree, so this is the upper half circle; its ends lie at
    // y 6 closed and 3 open.
    painter.drawArc(QRectF(4, closed ? 1 : -2, 8, 10), 0, 180 * 16);
    painter.drawLine(QPointF(4, closed ? 6 : 3), QPointF(4, 8));
    if (closed)
        painter.drawLine(QPointF(12, 6), QPointF(12, 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(closed ? QColor(0xc0, 0x90, 0x20) : QColor(0x90, 0xa0, 0xb0));
    painter.drawRoundedRect(QRectF(2, 8, 12, 7), 1.5, 1.5);
    return QIcon(pixmap);
}

} // namespace

QIcon NamnEtymologiLockImage(int index) {
    switch (index) {
    case 6: return padlock(false);
    case 7: return padlock(true);
    default: return {};
    }
}
