/*
 * Turns sizes and counts into positions for a bar of buttons: button width, rows, visible range,
 * rectangles, scroll bar values, picture space and shortened captions. Nothing here keeps state or
 * touches a widget. compute comes first and place needs its Result together with the same Input,
 * or the rectangles would not match the space reserved. snapSize uses the same row height and
 * margins, so a snapped bar holds whole rows when compute measures it again.
 */
#include "foundation/llTaskBar.h"

#include <QFontMetrics>
#include <cmath>

namespace llTaskBarLayout {

namespace {

// Rounds up for counts from zero: 7 buttons by 3 give 3. A divisor of zero or less gives 0.
int ceilDiv(int a, int b) {
    return b <= 0 ? 0 : (a + b - 1) / b;
}

int pictureReserve(int pictureSpace) {
    return pictureSpace > 0 ? pictureSpace + 2 : 0;
}

} // namespace

Result compute(const Input& in) {
    Result r;
    const int n = in.buttons;
    if (in.kind == lltbHorizontal) {
        const int rowHeight = ButtonHeight + 2;
        r.rows = qMax(1, (in.bar.height() - 2) / rowHeight);
        int available = in.bar.width() - 2 - pictureReserve(in.pictureSpace);
        r.perRow = qMax(1, ceilDiv(n, r.rows));
        // A bar 400 wide and 26 high with 5 buttons has one row and 398 pixels: 398 / 5 - 2 makes
        // each button 77 wide.
        int width = available / r.perRow - 2;
        if (width < in.minButtonWidth) {
            r.scrollBar = true;
            available -= ScrollBarThickness + 2;
            width = available / r.perRow - 2;
        }
        r.buttonWidth = qBound(in.minButtonWidth, width, in.maxButtonWidth);
        // Counted again, since the clamped width decides how many really fit. With 10 buttons on a
        // bar 100 wide, 80 pixels remain beside the scroll bar, so 3 buttons of 22 fit.
        r.perRow = qMax(1, available / (r.buttonWidth + 2));
        r.pages = ceilDiv(n, r.perRow);
    } else {
        r.rows = 1;
        int available = in.bar.height() - 2 - pictureReserve(in.pictureSpace);
        r.perRow = qMax(1, available / (ButtonHeight + 2));
        r.pages = ceilDiv(n, r.perRow);
        // The scroll bar itself takes room, so the count is repeated: 98 pixels hold 4 buttons,
        // but only 3 once it is there.
        if (r.pages > 1) {
            r.scrollBar = true;
            available -= ScrollBarThickness + 2;
            r.perRow = qMax(1, available / (ButtonHeight + 2));
            r.pages = ceilDiv(n, r.perRow);
        }
        r.buttonWidth = in.bar.width() - 4;
    }
    // Puts the active button last on the page: active 7 with 3 per page starts at 5. No active
    // button (-1) gives 0.
    r.firstVisible = qMax(0, in.active - r.perPage() + 1);
    return r;
}

QList<QRect> place(const Input& in, const Result& r) {
    QList<QRect> rects;
    const int offset = in.pictureSpace > 0 && in.pictureAlign == paLeftTop ? in.pictureSpace + 4 : 0;
    // The last page may be short; a negative count places nothing.
    const int shown = qMin(r.perPage(), in.buttons - r.firstVisible);
    for (int i = 0; i < shown; ++i) {
        const int row = i / r.perRow;
        const int position = i % r.perRow;
        if (in.kind == lltbHorizontal)
            rects << QRect((r.buttonWidth + 2) * position + offset + 2, (ButtonHeight + 2) * row + 2,
                           r.buttonWidth, ButtonHeight);
        else
            rects << QRect(2, (ButtonHeight + 2) * position + offset + 2, r.buttonWidth, ButtonHeight);
    }
    return rects;
}

QSize snapSize(TllTaskBarKind kind, const QSize& size, int minButtonWidth, int pictureSpace) {
    const int rowHeight = ButtonHeight + 2;
    if (kind == lltbHorizontal) {
        // Rounds to the nearest row: height 60 gives 2 rows and 50 pixels, 63 gives 3 rows and 74.
        const int rows = qMax(1, int(std::lround(double(size.height() - 2) / rowHeight)));
        const int minWidth = pictureSpace > 0 ? minButtonWidth + ScrollBarThickness + pictureSpace + 8
                                              : minButtonWidth + ScrollBarThickness + 6;
        return QSize(qMax(size.width(), minWidth), rows * rowHeight + 2);
    }
    // Includes the scroll bar's room, so compute finds the same number of buttons with or without
    // it.
    const int reserve = ScrollBarThickness + 4 + pictureReserve(pictureSpace);
    const int columns = qMax(1, int(std::lround(double(size.height() - reserve) / rowHeight)));
    return QSize(qMax(size.width(), minButtonWidth + 4), columns * rowHeight + reserve);
}

int scrollMaximum(int first, int perPage, int buttons) {
    // A partly filled page before the first button counts as one: first 4, 3 per page, 10 buttons
    // give 2 + 2 = 4, and position 3.
    const int maximum = ceilDiv(first, perPage) + ceilDiv(buttons - first, perPage);
    return maximum == 0 ? 1 : maximum;
}

int scrollPosition(int first, int perPage, int buttons) {
    return qBound(1, ceilDiv(first, perPage) + 1, scrollMaximum(first, perPage, buttons));
}

int scrolledFirst(int first, int perPage, int buttons, bool down) {
    // Stops with a full last page: from 6 with 3 per page and 8 buttons it goes to 5, not 9.
    if (down)
        return qMax(0, qMin(first + perPage, buttons - perPage));
    return qMax(0, first - perPage);
}

QRect pictureRect(TllTaskBarKind kind, const QSize& bar, const PictureOptions& o, const QSize& picture) {
    if (picture.width() <= 1 || picture.height() <= 1 || o.width <= 2)
        return {};
    const int w = bar.width();
    const int h = bar.height();
    QRect space;
    if (o.align == paLeftTop)
        space = kind == lltbHorizontal ? QRect(QPoint(2, 2), QPoint(o.width + 1, h - 3))
                                       : QRect(QPoint(2, 2), QPoint(w - 3, o.width + 1));
    else
        space = kind == lltbHorizontal ? QRect(QPoint(w - o.width - 2, 2), QPoint(w - 3, h - 3))
                                       : QRect(QPoint(2, h - o.width - 2), QPoint(w - 3, h - 3));
    if (o.bevel)
        space.adjust(1, 1, -1, -1);
    if (!o.ratio)
        return space;
    QSizeF size = picture;
    // Width is fitted first, then height, keeping the proportions: 40 x 80 in a 22 x 22 space
    // becomes 22 x 44, then 11 x 22. Only maximize enlarges.
    if (size.width() > space.width() || (size.width() < space.width() && o.maximize))
        size = QSizeF(space.width(), size.height() * space.width() / size.width());
    if (size.height() > space.height())
        size = QSizeF(size.width() * space.height() / size.height(), space.height());
    const QSize fitted(int(size.width()), int(size.height()));
    if (!o.centered)
        return QRect(space.topLeft(), fitted);
    return QRect(space.left() + (space.width() - fitted.width()) / 2,
                 space.top() + (space.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

FittedCaption fitCaption(const QFontMetrics& metrics, const QString& caption, int buttonWidth, int glyphWidth) {
    if (metrics.horizontalAdvance(caption) == 0)
        return {caption, false};
    const int available = buttonWidth - 6 - (glyphWidth > 0 ? glyphWidth + 6 : 0);
    if (available <= 0)
        return {caption, true};
    const int fullWidth = metrics.horizontalAdvance(caption);
    if (fullWidth <= available)
        return {caption, false};
    const QString dots = QStringLiteral("...");
    const int room = available - metrics.horizontalAdvance(dots);
    if (room <= 0)
        return {caption.left(1) + dots, true};
    // Estimates from the average character width; the loop below only shortens, so wide leading
    // letters are corrected.
    const int guess = int(std::lround(caption.size() / (double(fullWidth) / room))) + 1;
    QString text = caption.left(guess);
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > room)
        text.chop(1);
    if (text.isEmpty())
        text = caption.left(1);
    return {text + dots, true};
}

} // namespace llTaskBarLayout
