/*
 * Makes the editor for a grid cell and carries the value in and out of it. createEditor picks the
 * editor from the column's settings; setEditorData and setModelData then know it again only by its
 * widget class and, for drop-downs, by whether it is editable, so a new kind of editor has to be
 * added to all three. Whether a look-up may be emptied travels with the drop-down as a dynamic
 * property, which setModelData and the event filter read.
 */
#include "foundation/ZylGridEditDelegate.h"

#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGridMemoEditor.h"
#include "platform/DataSet.h"
#include "platform/Field.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

namespace {
// Marks the drop-down of a look-up whose text can be deleted.
constexpr const char* deletableProperty = "zylLookupDeletable";

// A column edited by choosing from its look-up list (a spin range goes first).
bool choosesFromLookup(const TZylGridColumn& column) {
    // lookupItems() is a callable: here it is only tested for being set, and createEditor calls it
    // to get the list.
    return !column.hasSpinRange() && !column.lookupKeyField().isEmpty() && column.lookupItems();
}

QComboBox* dropDown(QWidget* parent, const TZylGridColumn& column) {
    auto* choices = new QComboBox(parent);
    // Zero leaves Qt's own number of visible items in force.
    if (column.dropDownRows() > 0)
        choices->setMaxVisibleItems(column.dropDownRows());
    return choices;
}
} // namespace

TZylGridEditDelegate::TZylGridEditDelegate(TZylGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* TZylGridEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    const TZylGridColumn* column = grid_->column(index.column());
    if (column->hasSpinRange()) {
        auto* spin = new QSpinBox(parent);
        spin->setRange(column->spinMinimum(), column->spinMaximum());
        spin->setFrame(false);
        return spin;
    }
    if (choosesFromLookup(*column)) {
        auto* choices = dropDown(parent, *column);
        // The text is what the user sees and the key is the item's data: setEditorData finds the
        // entry by its text, while setModelData stores the key.
        for (const auto& [key, text] : column->lookupItems()())
            choices->addItem(text, key);
        choices->setProperty(deletableProperty, column->lookupDeletable());
        // Once the editor stands in its cell; an editor closed before then opens nothing.
        if (column->dropDownAtOnce())
            QTimer::singleShot(0, choices, &QComboBox::showPopup);
        return choices;
    }
    if (!column->pickList().isEmpty()) {
        auto* choices = dropDown(parent, *column);
        if (column->pickListOnly()) {
            // Each item carries its own text as the value the cell takes.
            for (const QString& item : column->pickList())
                choices->addItem(item, item);
            return choices;
        }
        // Here the list only suggests: any text can be typed, and NoInsert keeps Enter from adding
        // that text to the drop-down.
        choices->setEditable(true);
        choices->setInsertPolicy(QComboBox::NoInsert);
        choices->addItems(column->pickList());
        return choices;
    }
    if (column->columnClass() == TZylGridColumnClass::Memo) {
        auto* memo = new TZylGridMemoEditor(parent);
        // createEditor is const but the signals are not, hence the cast. The commit goes before
        // the close, because the view lets go of the editor on closing and its text could no
        // longer be read.
        connect(memo, &TZylGridMemoEditor::editFinished, this, [this, memo] {
            auto* self = const_cast<TZylGridEditDelegate*>(this);
            emit self->commitData(memo);
            emit self->closeEditor(memo, QAbstractItemDelegate::NoHint);
        });
        return memo;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // A text longer than its field's column cannot be typed.
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The limit needs a line editor, a dataset and a field found by name; if one is missing, or
    // the field's size is 0, the editor keeps its own limit. A field of size 30 takes 30
    // characters.
    const platform::DataSet* dataSet = grid_->dataSource() ? grid_->dataSource()->dataSet() : nullptr;
    if (const platform::Field* field = line && dataSet ? dataSet->findField(column->fieldName()) : nullptr;
        field && field->size() > 0)
        line->setMaxLength(field->size());
    return editor;
}

void TZylGridEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The editable drop-down is tested before the plain one, since both are a QComboBox. In a
    // plain one a text that is not in the list gives index -1, so nothing is chosen.
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        spin->setValue(index.data(Qt::EditRole).toInt());
    else if (auto* choices = qobject_cast<QComboBox*>(editor); choices && choices->isEditable())
        choices->setEditText(index.data(Qt::EditRole).toString());
    else if (auto* choices = qobject_cast<QComboBox*>(editor))
        choices->setCurrentIndex(choices->findText(index.data(Qt::EditRole).toString()));
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->setPlainText(index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void TZylGridEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        model->setData(index, spin->value(), Qt::EditRole);
    else if (auto* choices = qobject_cast<QComboBox*>(editor); choices && choices->isEditable())
        model->setData(index, choices->currentText(), Qt::EditRole);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        model->setData(index, memo->toPlainText(), Qt::EditRole);
    else if (auto* choices = qobject_cast<QComboBox*>(editor)) {
        // With nothing chosen, a deletable look-up stores null and any other drop-down leaves the
        // cell as it was.
        if (choices->currentIndex() >= 0)
            model->setData(index, choices->currentData(), Qt::EditRole);
        else if (choices->property(deletableProperty).toBool())
            model->setData(index, QVariant(), Qt::EditRole);
    } else
        QStyledItemDelegate::setModelData(editor, model, index);
}

// Delete or Backspace in a deletable look-up's drop-down empties it and stores null.
bool TZylGridEditDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* choices = qobject_cast<QComboBox*>(object);
    if (choices && event->type() == QEvent::KeyPress && choices->property(deletableProperty).toBool()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            // The choice is cleared before the commit because setModelData takes index -1 in a
            // deletable look-up as the order to store null.
            choices->setCurrentIndex(-1);
            emit commitData(choices);
            emit closeEditor(choices, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    // The base class handles the editor's usual keys, such as Tab and Escape, and its loss of
    // focus.
    return QStyledItemDelegate::eventFilter(object, event);
}

void TZylGridEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A cell past the grid's last column gets no column and is drawn the plain way.
    const TZylGridColumn* column = index.column() < grid_->columnCount() ? grid_->column(index.column()) : nullptr;
    if (!grid_->editButtonsAlwaysShown() || !column || !choosesFromLookup(*column) ||
        !(index.flags() & Qt::ItemIsEditable)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The arrow is at most 16 pixels wide and narrower in a low row. right() is the last pixel
    // inside the cell: in a cell 100 wide and 20 high, starting at 0, the arrow takes pixels 84 to
    // 99 and the text ends at 83.
    const int side = qMin(option.rect.height(), 16);
    QStyleOption arrow;
    if (option.widget)
        arrow.initFrom(option.widget);
    arrow.rect = QRect(option.rect.right() - side + 1, option.rect.top(), side, option.rect.height());
    arrow.state = (option.state & QStyle::State_Enabled) | QStyle::State_Raised;
    QStyleOptionViewItem text = option;
    // The text gets a rectangle of its own, so a long value is cut off before the arrow instead of
    // running under it.
    text.rect.setRight(arrow.rect.left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, option.widget);
}
