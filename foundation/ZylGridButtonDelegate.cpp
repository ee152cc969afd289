#include "foundation/ZylGridButtonDelegate.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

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
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(line);
    layout->addWidget(button);
    editor->setFocusProxy(line);
    const int column = index.column();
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
