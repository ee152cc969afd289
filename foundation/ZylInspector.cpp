/*
 * Shows a tree of caption and value cells and edits the values in place. Each row is the model
 * item of its caption cell, and its value is the text of a plain item beside it in column 1, which
 * insertRow creates. The delegate hands editing to the row: the row makes, fills and reads the
 * editor, and a commit check may change or refuse the text before it is stored. The inspector
 * remembers the open editor and its index, so that an edit can be committed on request or dropped
 * before rows are deleted.
 */
#include "foundation/ZylInspector.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "platform/Exception.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

QString inLetterCase(const QString& text, ZylInspectorLetterCase letterCase)
{
    switch (letterCase) {
    case ZylInspectorLetterCase::Upper:
        return text.toUpper();
    case ZylInspectorLetterCase::Lower:
        return text.toLower();
    case ZylInspectorLetterCase::Normal:
        break;
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------- TZylInspectorRow

TZylInspectorRow::TZylInspectorRow()
{
    // This item is the caption cell; editing takes place in the value cell.
    setEditable(false);
}

// Works because the inspector's constructor makes itself the model's parent; null until the row
// has been inserted.
TZylInspector* TZylInspectorRow::inspector() const
{
    return model() ? qobject_cast<TZylInspector*>(model()->parent()) : nullptr;
}

// A top-level item has no parent(), so its value cell is looked up under the model's invisible
// root. Null until the row is in a model.
QStandardItem* TZylInspectorRow::valueItem() const
{
    if (!model())
        return nullptr;
    QStandardItem* parentItem = parent() ? parent() : model()->invisibleRootItem();
    return parentItem->child(row(), 1);
}

QString TZylInspectorRow::value() const
{
    const QStandardItem* item = valueItem();
    return item ? item->text() : QString();
}

// The text lives in the value cell, so a row must be inserted before its value is set; until then
// the call does nothing.
void TZylInspectorRow::setValue(const QString& value)
{
    if (QStandardItem* item = valueItem())
        item->setText(value);
}

void TZylInspectorRow::setCategory(bool category)
{
    category_ = category;
    QFont bold = font();
    bold.setBold(category);
    setFont(bold);
    // Keeps the cell's flag in step with the row. For a row not yet inserted, insertRow sets the
    // flag from the same state.
    if (QStandardItem* item = valueItem())
        item->setEditable(isEditableRow());
}

void TZylInspectorRow::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (QStandardItem* item = valueItem())
        item->setEditable(isEditableRow());
}

void TZylInspectorRow::setHint(const QString& hint)
{
    setToolTip(hint);
    if (QStandardItem* item = valueItem())
        item->setToolTip(hint);
}

QList<TZylInspectorRow*> TZylInspectorRow::childRows() const
{
    QList<TZylInspectorRow*> rows;
    // The cast relies on column 0 holding only rows, as insertRow puts them there.
    for (int i = 0; i < rowCount(); ++i)
        rows << static_cast<TZylInspectorRow*>(child(i, 0));
    return rows;
}

// createEditor, setEditorData and editorValue belong together: the other two cast the editor to
// the type made here, so a class that makes another widget must override all three.
QWidget* TZylInspectorRow::createEditor(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    // Copied into the lambda, so a later setLetterCase takes effect with the next editor.
    const ZylInspectorLetterCase letterCase = letterCase_;
    if (letterCase != ZylInspectorLetterCase::Normal)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, letterCase](const QString& text) {
            const QString cased = inLetterCase(text, letterCase);
            if (cased == text)
                return;
            // setText moves the cursor to the end, so its place is put back: typing x in the
            // middle of ABCD gives ABXCD with the cursor still after the X. setText does not emit
            // textEdited, so the handler is not entered again.
            const int position = edit->cursorPosition();
            edit->setText(cased);
            edit->setCursorPosition(position);
        });
    return edit;
}

void TZylInspectorRow::setEditorData(QWidget* editor)
{
    static_cast<QLineEdit*>(editor)->setText(value());
}

QString TZylInspectorRow::editorValue(QWidget* editor)
{
    return static_cast<QLineEdit*>(editor)->text();
}

// ------------------------------------------------------------ TZylInspectorSpinRow

void TZylInspectorSpinRow::setRange(double minimum, double maximum, double step)
{
    minimum_ = minimum;
    maximum_ = maximum;
    step_ = step;
}

QWidget* TZylInspectorSpinRow::createEditor(QWidget* parent)
{
    auto* spin = new QDoubleSpinBox(parent);
    spin->setFrame(false);
    const auto whole = [](double v) { return std::floor(v) == v; };
    // Decimals are dropped only when both limits and a positive step are whole: 0 to 100 by 1
    // shows none, by 0.5 shows four. Step 0 allows any value and so also gets four. They are set
    // before the range, because the spin box rounds its limits to the decimals it has.
    spin->setDecimals(whole(minimum_) && whole(maximum_) && whole(step_) && step_ > 0 ? 0 : 4);
    spin->setRange(minimum_, maximum_);
    spin->setSingleStep(step_ > 0 ? step_ : 1);
    return spin;
}

void TZylInspectorSpinRow::setEditorData(QWidget* editor)
{
    // Text that is no number reads as 0, which the spin box then moves into its range.
    static_cast<QDoubleSpinBox*>(editor)->setValue(value().toDouble());
}

QString TZylInspectorSpinRow::editorValue(QWidget* editor)
{
    return QString::number(static_cast<QDoubleSpinBox*>(editor)->value());
}

// ------------------------------------------------------------ TZylInspectorPickRow

void TZylInspectorPickRow::clearItems()
{
    // Both lists are changed together, since an item's text and data share one index.
    items_.clear();
    itemData_.clear();
}

void TZylInspectorPickRow::addItem(const QString& text, const QVariant& data)
{
    items_ << text;
    itemData_ << data;
}

QWidget* TZylInspectorPickRow::createEditor(QWidget* parent)
{
    // Comes first so that a derived class can still refill the items copied into the box below.
    prepareEditor();
    auto* combo = new QComboBox(parent);
    combo->setEditable(!dropDownList_);
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 0; i < items_.size(); ++i)
        combo->addItem(items_.at(i), itemData_.at(i));
    // Delayed to the event loop, when the view has placed the editor. With the box as context,
    // nothing happens if it is destroyed earlier.
    if (immediateDropDown_)
        QTimer::singleShot(0, combo, &QComboBox::showPopup);
    return combo;
}

void TZylInspectorPickRow::setEditorData(QWidget* editor)
{
    auto* combo = static_cast<QComboBox*>(editor);
    // The match is on the whole text and case-sensitive; -1 leaves nothing selected.
    const int index = combo->findText(value(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(index);
    // An editable box also shows a value that is not among the items.
    if (combo->isEditable())
        combo->setEditText(value());
}

QString TZylInspectorPickRow::editorValue(QWidget* editor)
{
    return static_cast<QComboBox*>(editor)->currentText();
}

// ------------------------------------------------------------------- TZylInspector

class TZylInspector::Delegate : public QStyledItemDelegate {
public:
    // Parented to the inspector because a view does not take ownership of its delegate.
    explicit Delegate(TZylInspector* inspector) : QStyledItemDelegate(inspector), inspector_(inspector) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        TZylInspectorRow* row = inspector_->rowAt(index);
        if (!row || !row->isEditableRow() || index.column() != 1)
            return nullptr;
        QWidget* editor = row->createEditor(parent);
        // Recorded for commitPendingEdit, editRow and the removal methods; destroyEditor takes it
        // back.
        inspector_->openEditor_ = editor;
        inspector_->openIndex_ = index;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (TZylInspectorRow* row = inspector_->rowAt(index))
            row->setEditorData(editor);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        TZylInspectorRow* row = inspector_->rowAt(index);
        // The refusal's box takes the focus from the editor, which commits again: once.
        if (!row || checking_)
            return;
        QString text = row->editorValue(editor);
        // The check's answer, not the typed text, is what gets stored. The check must leave the
        // row in place, as setValue is called on it afterwards.
        if (row->commitCheck()) {
            checking_ = true;
            try {
                text = row->commitCheck()(row, text);
            } catch (const std::exception& e) {
                // The flag is cleared only after the message closes, since the repeated commit
                // arrives while it is showing. Returning here leaves the row's old text.
                ZylShowError(platform::MessageOf(e));
                checking_ = false;
                return;
            }
            checking_ = false;
        }
        row->setValue(text);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // Another editor may have been recorded by now, so only the one going away is forgotten.
        if (inspector_->openEditor_ == editor) {
            inspector_->openEditor_.clear();
            inspector_->openIndex_ = QPersistentModelIndex();
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    TZylInspector* inspector_;
    mutable bool checking_ = false;
};

TZylInspector::TZylInspector(QWidget* parent) : QTreeView(parent), model_(new QStandardItemModel(0, 2, this))
{
    model_->setHorizontalHeaderLabels({QString(), QString()});
    setModel(model_);
    setItemDelegate(new Delegate(this));
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    // With CurrentChanged, moving to an editable value cell opens its editor at once; editRow
    // takes this into account.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(false);
}

TZylInspector::~TZylInspector() = default;

void TZylInspector::addRow(TZylInspectorRow* row, TZylInspectorRow* parent)
{
    insertRow(row, parent, -1);
}

// The value cell takes over the read-only state, category and hint the row was given before
// insertion. Both items then belong to the model.
void TZylInspector::insertRow(TZylInspectorRow* row, TZylInspectorRow* parent, int index)
{
    auto* valueCell = new QStandardItem;
    valueCell->setEditable(row->isEditableRow());
    valueCell->setToolTip(row->toolTip());
    QStandardItem* parentItem = parent ? static_cast<QStandardItem*>(parent) : model_->invisibleRootItem();
    if (index < 0 || index > parentItem->rowCount())
        index = parentItem->rowCount();
    parentItem->insertRow(index, {row, valueCell});
}

void TZylInspector::fitCaptionColumn()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = 0;
    for (TZylInspectorRow* row : rows()) {
        // Counts the indentation steps left of the caption: with root decoration a top-level row
        // has 1 and its child 2, so at 20 pixels a step the child's caption needs 40 more than its
        // text.
        int depth = rootIsDecorated() ? 1 : 0;
        for (QStandardItem* up = row->parent(); up; up = up->parent())
            ++depth;
        const QModelIndex caption = row->index();
        const int width = itemDelegateForIndex(caption)->sizeHint(option, caption).width() + depth * indentation();
        widest = std::max(widest, width);
    }
    if (widest > columnWidth(0))
        setColumnWidth(0, widest);
    fitValueColumn();
}

// A hidden header never stretches its last section: the value column is given the rest
// here, so a widened caption column does not push it out of view (and editing a value
// would scroll the captions away).
void TZylInspector::fitValueColumn()
{
    // The value column keeps room for three Ms even when captions fill the viewport: 300 wide with
    // captions of 120 leaves 180, with captions of 300 it gets this minimum.
    const int least = 3 * fontMetrics().horizontalAdvance(QLatin1Char('M'));
    setColumnWidth(1, std::max(least, viewport()->width() - columnWidth(0)));
}

void TZylInspector::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    fitValueColumn();
}

void TZylInspector::removeRow(TZylInspectorRow* row)
{
    ZYL_ASSERT(row && row->model() == model_);
    // An open editor is closed first, whichever row it belongs to, so that it does not outlive its
    // items. Its text is discarded; call commitPendingEdit beforehand to keep it.
    if (openEditor_) {
        QWidget* editor = openEditor_;
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    QStandardItem* parentItem = row->parent() ? row->parent() : model_->invisibleRootItem();
    parentItem->removeRow(row->row());
}

void TZylInspector::clearRows()
{
    if (openEditor_) {
        QWidget* editor = openEditor_;
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    // Removes rows only; clear() would also drop the two columns and their header labels.
    model_->removeRows(0, model_->rowCount());
}

QList<TZylInspectorRow*> TZylInspector::topLevelRows() const
{
    QList<TZylInspectorRow*> rows;
    for (int i = 0; i < model_->rowCount(); ++i)
        rows << static_cast<TZylInspectorRow*>(model_->item(i, 0));
    return rows;
}

QList<TZylInspectorRow*> TZylInspector::rows() const
{
    QList<TZylInspectorRow*> all;
    // A std::function because the lambda has to call itself by name. For A with child A1, followed
    // by B, the walk gives A, A1, B.
    const std::function<void(const QList<TZylInspectorRow*>&)> walk = [&](const QList<TZylInspectorRow*>& level) {
        for (TZylInspectorRow* row : level) {
            all << row;
            walk(row->childRows());
        }
    };
    walk(topLevelRows());
    return all;
}

void TZylInspector::beginUpdate()
{
    if (updateCount_++ == 0)
        setUpdatesEnabled(false);
}

void TZylInspector::endUpdate()
{
    // A surplus call is ignored, so the count cannot go below zero and upset the next beginUpdate.
    if (updateCount_ > 0 && --updateCount_ == 0)
        setUpdatesEnabled(true);
}

TZylInspectorRow* TZylInspector::rowAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    QStandardItem* item = model_->itemFromIndex(index.siblingAtColumn(0));
    // The type number stands in for a run-time class check before the cast, so derived rows must
    // keep the type() they inherit.
    return item && item->type() == QStandardItem::UserType + 1 ? static_cast<TZylInspectorRow*>(item) : nullptr;
}

TZylInspectorRow* TZylInspector::focusedRow() const
{
    return rowAt(currentIndex());
}

void TZylInspector::setFocusedRow(TZylInspectorRow* row)
{
    setCurrentIndex(row ? row->index() : QModelIndex());
}

bool TZylInspector::editRow(TZylInspectorRow* row)
{
    if (!row || !row->isEditableRow())
        return false;
    const QModelIndex index = row->index().siblingAtColumn(1);
    setCurrentIndex(index);
    // setCurrentIndex may already have opened the editor through the CurrentChanged trigger; edit
    // is called only when it has not.
    if (openIndex_ != index)
        edit(index);
    return openEditor_ != nullptr;
}

void TZylInspector::commitPendingEdit()
{
    // Goes through the delegate's setModelData, so the commit check runs here too and may refuse
    // the text.
    if (openEditor_)
        commitData(openEditor_);
}
