/*
 * Paints a "..." button at the left of a cell with the text to its right, and runs the column's
 * click handler when the left mouse button is released over it. ZylDrawGridCellButton keeps no
 * state and takes its rectangle from the caller, so other delegates can draw the same button
 * elsewhere in a cell.
 */
#include "foundation/ZylGridCellButtonDelegate.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

TZylGridCellButtonDelegate::TZylGridCellButtonDelegate(TZylGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QRect TZylGridCellButtonDelegate::buttonRect(const QRect& cell) {
    const int side = std::min(cell.height(), cell.width());
    // The side is capped by the cell's width, so a narrow column's button stays inside its cell. A
    // cell at left 0, 80 wide and 20 high gets a button over 0 to 19, and its text starts at 20.
    return QRect(cell.left(), cell.top(), side, cell.height());
}

void ZylDrawGridCellButton(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect) {
    QStyleOptionButton button;
    button.rect = rect;
    button.text = QStringLiteral("...");
    button.state = QStyle::State_Raised | (option.state & QStyle::State_Enabled);
    // The widget's own style comes first, so a style set on the grid also shapes the button.
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

void TZylGridCellButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    QStyleOptionViewItem text = option;
    text.rect.setLeft(buttonRect(option.rect).right() + 1);
    QStyledItemDelegate::paint(painter, text, index);
    ZylDrawGridCellButton(painter, option, buttonRect(option.rect));
}

bool TZylGridCellButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                             const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        TZylGridColumn* column = grid_->column(index.column());
        // Without a handler the release goes on to the base class like one beside the button.
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint()) &&
            column->onEditButtonClick()) {
            // The handler gets a copy: the cell is not edited.
            QString text = index.data(Qt::DisplayRole).toString();
            column->onEditButtonClick()(*column, 0, text);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
