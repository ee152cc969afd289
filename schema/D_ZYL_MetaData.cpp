/*
 * Draws the built-in table icons with QPainter and keeps them in two image lists, small and large.
 * Instance makes the module on first use, and its constructor fills both lists in the same order,
 * so one index finds the same picture in either size. The drawing functions work in a 16x16
 * coordinate space, and builtInImage scales that to the size asked for.
 */
#include "schema/D_ZYL_MetaData.h"

#include "schema/ZYL_GraphicSymbols.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// Becomes null by itself when the owner deletes the module, which is how Instance knows to make a
// new one.
QPointer<TdmZylMetadata> instance;

void drawFolder(QPainter& p, bool open)
{
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(1, 3, 6, 2));
    if (open)
        p.drawPolygon(QPolygonF({QPointF(1, 5), QPointF(14, 5), QPointF(12, 13), QPointF(1, 13)}));
    else
        p.drawRect(QRectF(1, 5, 13, 8));
}

void drawArrowOverlay(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 8.5, 7, 7));
    p.setPen(QPen(QColor(0, 0, 160), 1.5));
    p.drawLine(QPointF(2, 14), QPointF(6, 10));
    p.drawLine(QPointF(3.5, 10), QPointF(6, 10));
    p.drawLine(QPointF(6, 10), QPointF(6, 12.5));
}

void drawLockOverlay(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so this
    // is the upper half of the ellipse. Its ends lie at y = 7 + 3 = 10, where the body of the lock
    // begins.
    p.drawArc(QRectF(2, 7, 5, 6), 0, 180 * 16);
    p.setBrush(QColor(220, 180, 40));
    p.drawRect(QRectF(1, 10, 7, 5));
}

void drawList(QPainter& p)
{
    p.setPen(QColor(80, 80, 80));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setPen(QColor(40, 80, 160));
    // Gives lines at y = 4, 7 and 10; the next step, 13, is past the limit.
    for (int y = 4; y <= 12; y += 3)
        p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
}

void drawMagnifier(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(QPen(QColor(60, 60, 60), 2.5));
    p.drawLine(QPointF(9, 9), QPointF(14, 14));
}

void drawNewOverlay(QPainter& p)
{
    QPainterPath star;
    star.moveTo(4, 8);
    star.lineTo(5, 11);
    star.lineTo(8, 12);
    star.lineTo(5, 13);
    star.lineTo(4, 16);
    star.lineTo(3, 13);
    star.lineTo(0, 12);
    star.lineTo(3, 11);
    star.closeSubpath();
    p.setPen(QColor(170, 120, 0));
    p.setBrush(QColor(255, 220, 0));
    p.drawPath(star);
}

void drawTable(QPainter& p, bool reference)
{
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    // The header colour is the one difference between the two kinds of table.
    p.setBrush(reference ? QColor(120, 170, 90) : QColor(80, 120, 200));
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    for (int y = 8; y <= 11; y += 3)
        p.drawLine(QPointF(1.5, y + 0.5), QPointF(14.5, y + 0.5));
    // Runs from the bottom of the header, 2.5 + 3, to the bottom of the frame, 2.5 + 11.
    p.drawLine(QPointF(6.5, 5.5), QPointF(6.5, 13.5));
}

// Our own pictures, drawn at 16x16 and scaled to the list's size.
QImage builtInImage(int index, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 the factor is 2, so a point drawn at 1.5 lands at 3.
    p.scale(size / 16.0, size / 16.0);
    // The case numbers are the image indexes that callers use, so their order must not change. An
    // index outside them gives a fully transparent image.
    switch (index) {
    case 0: drawFolder(p, false); break;
    case 1: drawFolder(p, true); break;
    case 2: drawArrowOverlay(p); break;
    case 3: drawLockOverlay(p); break;
    case 4: drawList(p); break;
    case 5: drawMagnifier(p); break;
    case 6: drawNewOverlay(p); break;
    case 7: drawTable(p, false); break;
    case 8: drawTable(p, true); break;
    }
    return image;
}

} // namespace

TdmZylMetadata* TdmZylMetadata::Instance()
{
    if (!instance)
        instance = new TdmZylMetadata(QCoreApplication::instance());
    return instance;
}

TdmZylMetadata::TdmZylMetadata(QObject* owner) : QObject(owner)
{
    // The built-in images must go in before anything else is appended, or their indexes would
    // shift.
    for (int i = 0; i < kBuiltInImageCount; ++i) {
        metaTableSmallImages.Add(builtInImage(i, metaTableSmallImages.Width()));
        metaTableLargeImages.Add(builtInImage(i, metaTableLargeImages.Width()));
    }
}

TdmZylMetadata::~TdmZylMetadata() = default;
