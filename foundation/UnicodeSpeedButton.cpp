/*
 * Draws a button with a glyph and a caption of one or more lines, and ties buttons of one parent
 * together by group index. The setters for looks store a value and ask for a repaint; paintEvent
 * then picks the picture, measures the caption with DrawWideText, places both and draws the text
 * with the same routine. Checked state goes through setChecked, and when checkStateSet finds the
 * button checked it releases the others of the group. An attached action supplies state, tips and
 * a fallback icon.
 */
#include "foundation/UnicodeSpeedButton.h"

#include <QAction>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace {

QStringList captionLines(const QString& text) {
    QString joined = text;
    // CR LF must go first, or its two characters would turn into two breaks. An empty text still
    // gives one empty line.
    joined.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    joined.replace(QChar(u'\r'), QChar(u'\n'));
    joined.replace(QChar(0x2028), QChar(u'\n'));
    return joined.split(QChar(u'\n'));
}

} // namespace

// Works in two modes. With CalcRect it only measures, needs no painter and uses just the corner of
// rect; otherwise it draws and returns rect unchanged.
QRect DrawWideText(QPainter* painter, const QFont& font, const QString& text, const QRect& rect, int flags) {
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    const QStringList lines = flags & WideText::SingleLine ? QStringList{text} : captionLines(text);
    if (flags & WideText::CalcRect) {
        int widest = 0;
        for (const QString& line : lines)
            widest = qMax(widest, metrics.horizontalAdvance(line));
        // Three lines, the widest 40, at a line height of 15 give 40 by 45.
        return QRect(rect.topLeft(), QSize(widest, lineHeight * int(lines.size())));
    }
    if (!painter)
        return rect;
    painter->save();
    painter->setFont(font);
    painter->setLayoutDirection(flags & WideText::RtlReading ? Qt::RightToLeft : Qt::LeftToRight);
    int top = rect.top();
    // Only a single line is centered vertically: 15 high in a rect of 23 it starts 4 below the
    // top. Several lines start at the top.
    if ((flags & WideText::SingleLine) && (flags & WideText::VCenter))
        top = rect.top() + (rect.height() - lineHeight) / 2;
    for (const QString& line : lines) {
        // QRect::bottom is the last row inside, so the edge lies one further. A line that starts
        // above the edge is drawn at its full height.
        if (!(flags & WideText::SingleLine) && top >= rect.bottom() + 1)
            break;
        const int width = metrics.horizontalAdvance(line);
        int x = rect.left();
        if (flags & WideText::Center)
            x = rect.left() + (rect.width() - width) / 2;
        else if (flags & WideText::Right)
            x = rect.right() + 1 - width;
        const QRect lineRect(rect.left(), top, rect.width(), lineHeight);
        // The clip cuts a line that is too wide at the sides of rect.
        if (!(flags & WideText::NoClip))
            painter->setClipRect(lineRect);
        // Drawing at a point places the baseline there, hence the ascent is added.
        painter->drawText(QPoint(x, top + metrics.ascent()), line);
        painter->setClipping(false);
        top += lineHeight;
    }
    painter->restore();
    return rect;
}

TUnicodeSpeedButton::TUnicodeSpeedButton(QWidget* parent) : QAbstractButton(parent) {
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    resize(22, 23);
}

void TUnicodeSpeedButton::SetGroupIndex(int index) {
    groupIndex_ = index;
    // Index 0 makes a plain push button; any other index makes one that can stay down.
    setCheckable(index != 0);
}

void TUnicodeSpeedButton::SetDown(bool down) {
    if (groupIndex_ == 0)
        return;
    setChecked(down);
}

void TUnicodeSpeedButton::SetFlat(bool flat) {
    flat_ = flat;
    update();
}

void TUnicodeSpeedButton::SetTransparent(bool transparent) {
    transparent_ = transparent;
    update();
}

void TUnicodeSpeedButton::SetGlyph(const QPixmap& glyph, int numGlyphs) {
    glyph_ = glyph;
    // Limited to 1 to 4, the pictures currentGlyph knows; the lower limit also keeps its division
    // away from zero.
    numGlyphs_ = qBound(1, numGlyphs, 4);
    update();
}

void TUnicodeSpeedButton::SetLayout(TButtonLayout layout) {
    layout_ = layout;
    update();
}

void TUnicodeSpeedButton::SetMargin(int margin) {
    // A negative margin makes paintEvent center glyph and caption together.
    margin_ = margin;
    update();
}

void TUnicodeSpeedButton::SetSpacing(int spacing) {
    spacing_ = spacing;
    update();
}

void TUnicodeSpeedButton::SetAction(QAction* action) {
    if (action_)
        action_->disconnect(this);
    action_ = action;
    if (!action)
        return;
    connect(action, &QAction::changed, this, &TUnicodeSpeedButton::updateFromAction);
    connect(this, &QAbstractButton::clicked, action, [action] { action->trigger(); });
    // The changed signal tells only of later changes, so the present state is read here.
    updateFromAction();
}

void TUnicodeSpeedButton::updateFromAction() {
    setEnabled(action_->isEnabled());
    setVisible(action_->isVisible());
    setToolTip(action_->toolTip());
    setStatusTip(action_->statusTip());
    // The checked state is copied only when the button is in a group and the action has such a
    // state.
    if (groupIndex_ != 0 && action_->isCheckable())
        setChecked(action_->isChecked());
    update();
}

QSize TUnicodeSpeedButton::sizeHint() const {
    return QSize(22, 23);
}

void TUnicodeSpeedButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    // A flat button shows its frame only under the mouse or when sunken, so hovering changes its
    // look.
    if (flat_)
        update();
    QAbstractButton::enterEvent(event);
}

void TUnicodeSpeedButton::leaveEvent(QEvent* event) {
    hot_ = false;
    if (flat_)
        update();
    QAbstractButton::leaveEvent(event);
}

// Replaces the plain toggle: an up button goes down, while one already down comes up again only if
// allowAllUp_ is set.
void TUnicodeSpeedButton::nextCheckState() {
    if (groupIndex_ == 0)
        return;
    if (!isChecked())
        setChecked(true);
    else if (allowAllUp_)
        setChecked(false);
}

void TUnicodeSpeedButton::checkStateSet() {
    // A sibling unchecked by the release comes through here unchecked itself, so the release does
    // not bounce back.
    if (isChecked())
        releaseGroup();
    update();
}

void TUnicodeSpeedButton::releaseGroup() {
    if (!parentWidget())
        return;
    // A group is the direct children of one parent with the same index; equal indexes under
    // another parent do not meet.
    for (auto* sibling : parentWidget()->findChildren<TUnicodeSpeedButton*>(Qt::FindDirectChildrenOnly))
        if (sibling != this && sibling->groupIndex_ == groupIndex_ && sibling->isChecked())
            sibling->setChecked(false);
}

QPixmap TUnicodeSpeedButton::currentGlyph() const {
    QPixmap source = glyph_;
    // The button's own glyph wins; the action's icon is used only without one and counts as a
    // single picture.
    if (source.isNull() && action_ && !action_->icon().isNull())
        source = action_->icon().pixmap(16, 16);
    if (source.isNull())
        return {};
    const int count = glyph_.isNull() ? 1 : numGlyphs_;
    const int width = source.width() / count;
    // The pictures stand side by side at equal width: in a strip of 64 with four pictures, number
    // 2 starts at 32.
    auto image = [&](int index) { return source.copy(index * width, 0, width, source.height()); };
    // Being disabled comes before the other states. With a single picture the style makes the
    // grayed one.
    if (!isEnabled())
        return count > 1 ? image(1)
                         : style()->generatedIconPixmap(QIcon::Disabled, image(0), nullptr);
    // Only a fourth picture tells checked from pressed; with three both use number 2, and with
    // fewer both keep number 0.
    if (isChecked() && count > 3)
        return image(3);
    if ((isDown() || isChecked()) && count > 2)
        return image(2);
    return image(0);
}

void TUnicodeSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool sunken = isDown() || isChecked();
    // The background is left unfilled only when the button is both flat and transparent.
    if (!transparent_ || !flat_)
        painter.fillRect(rect(), palette().button());
    if (!flat_ || hot_ || sunken) {
        QStyleOptionToolButton option;
        option.initFrom(this);
        option.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        if (flat_)
            option.state |= QStyle::State_AutoRaise;
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    }
    // The dotted light pattern marks a button that stays down, as opposed to one just being
    // pressed.
    if (isChecked() && !isDown())
        painter.fillRect(rect().adjusted(1, 1, -1, -1), QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));

    // The content moves one pixel right and down with a sunken button.
    const QRect client = rect().adjusted(1, 1, -1, -1).translated(sunken ? 1 : 0, sunken ? 1 : 0);
    const QPixmap glyph = currentGlyph();
    const QSize glyphSize = glyph.isNull() ? QSize() : glyph.deviceIndependentSize().toSize();
    const QSize textSize = text().isEmpty()
        ? QSize()
        : DrawWideText(nullptr, font(), text(), client, WideText::CalcRect).size();
    const bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    // The gap counts only between two parts; with just a glyph or just a caption it is 0.
    const int space = glyphSize.isEmpty() || textSize.isEmpty() ? 0 : qMax(spacing_, 0);
    const int total = horizontal ? glyphSize.width() + space + textSize.width()
                                 : glyphSize.height() + space + textSize.height();
    const int extent = horizontal ? client.width() : client.height();
    // With a width of 80, glyph 16, gap 4, text 40 and a negative margin, total is 60 and margin
    // 10. Glyph first puts the glyph at 10 and the text at 30; glyph last puts the glyph at 54 and
    // the text at 10.
    const int margin = margin_ < 0 ? (extent - total) / 2 : margin_;
    const bool glyphFirst = layout_ == blGlyphLeft || layout_ == blGlyphTop;
    const int glyphOffset = glyphFirst ? margin : extent - margin - (horizontal ? glyphSize.width() : glyphSize.height());
    const int textOffset = glyphFirst ? margin + (horizontal ? glyphSize.width() : glyphSize.height()) + space
                                      : glyphOffset - space - (horizontal ? textSize.width() : textSize.height());
    QRect glyphRect, textRect;
    if (horizontal) {
        glyphRect = QRect(client.left() + glyphOffset, client.top() + (client.height() - glyphSize.height()) / 2,
                          glyphSize.width(), glyphSize.height());
        textRect = QRect(client.left() + textOffset, client.top() + (client.height() - textSize.height()) / 2,
                         textSize.width(), textSize.height());
    } else {
        glyphRect = QRect(client.left() + (client.width() - glyphSize.width()) / 2, client.top() + glyphOffset,
                          glyphSize.width(), glyphSize.height());
        // Above or below the glyph the text gets the full width, and DrawWideText centers each
        // line in it.
        textRect = QRect(client.left(), client.top() + textOffset, client.width(), textSize.height());
    }
    if (!glyph.isNull())
        painter.drawPixmap(glyphRect, glyph);
    if (text().isEmpty())
        return;
    const int flags = WideText::Center | (layoutDirection() == Qt::RightToLeft ? WideText::RtlReading : 0);
    if (!isEnabled()) {
        // Embossed: the highlight one pixel down and right, the shadow over it.
        painter.setPen(palette().color(QPalette::Light));
        DrawWideText(&painter, font(), text(), textRect.translated(1, 1), flags);
        painter.setPen(palette().color(QPalette::Dark));
    } else {
        painter.setPen(palette().color(QPalette::ButtonText));
    }
    DrawWideText(&painter, font(), text(), textRect, flags);
}
