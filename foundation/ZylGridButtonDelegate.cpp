/*
 * Edits a cell in a line edit with a "..." button beside it, and paints a like button on editable
 * cells when the grid's always-shown option is on. Text goes from the model into the line in
 * setEditorData and back in setModelData, and the button's handler in between changes only the
 * line. A click on a painted button is turned by editorEvent into a click on the real one, so both
 * run the same handler. Painting and hit testing share buttonRect, which keeps the two areas
 * equal.
 */
#include "foundation/ZylGridButtonDelegate.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylGridCellButtonDelegate.h"
#include "foundation/ZylGridColumn.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

TZylGridButtonDelegate::TZylGridButtonDelegate(TZylGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* TZylGridButtonDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* editor = new QWidget(parent);
    editor->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* line = new QLineEdit(editor);
    line->setFrame(false);
    auto* button = new QToolButton(editor);
    button->setText(QStringLiteral("..."));
    // A click must not take the focus from the line edit, where the typing goes on.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(line);
    layout->addWidget(button);
    // Focus given to the container lands in the line edit, so typing works as soon as the editor
    // opens.
    editor->setFocusProxy(line);
    const int column = index.column();
    // With the editor as context the connection ends when the editor is destroyed, so the captured
    // line is never used after that.
    connect(button, &QToolButton::clicked, editor, [this, line, column] {
        TZylGridColumn* c = grid_->column(column);
        if (!c->onEditButtonClick())
            return;
        QString text = line->text();
        c->onEditButtonClick()(*c, 0, text);
        line->setText(text);
        line->setFocus();
    });
    return editor;
}

void TZylGridButtonDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    editor->findChild<QLineEdit*>()->setText(index.data(Qt::EditRole).toString());
}

void TZylGridButtonDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, editor->findChild<QLineEdit*>()->text(), Qt::EditRole);
}

QRect TZylGridButtonDelegate::buttonRect(const QRect& cell) {
    const int side = std::min(cell.height(), cell.width());
    // QRect::right() is left + width - 1, hence the + 1. A cell at left 100, 80 wide and 20 high
    // has right 179 and side 20, so the button covers 160 to 179 and paint ends the text at 159.
    return QRect(cell.right() - side + 1, cell.top(), side, cell.height());
}

bool TZylGridButtonDelegate::showsButton(const QModelIndex& index) const {
    return grid_->editButtonsAlwaysShown() && (index.flags() & Qt::ItemIsEditable);
}

void TZylGridButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    if (!showsButton(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem text = option;
    text.rect.setRight(buttonRect(option.rect).left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    ZylDrawGridCellButton(painter, option, buttonRect(option.rect));
}

bool TZylGridButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && showsButton(index)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
            // The press made the row current; the editor's own button does the rest, so
            // the chosen text is typed into the cell as that button puts it.
            grid_->setCurrentIndex(index);
            grid_->edit(index);
            if (QWidget* editor = grid_->indexWidget(index))
                if (auto* button = editor->findChild<QToolButton*>())
                    button->click();
            // Handled here even when no editor opened; the base class does not see this release.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
