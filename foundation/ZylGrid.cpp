/*
 * Shows the rows of a dataset in a table view, through a model that holds a copy of them, and
 * keeps the dataset's row and the view's focus together. Changes to columns, grouping or sorting
 * end in a rebuild, which beginUpdate and endUpdate put off and merge into one. Dataset notices
 * move the focus and a moved focus moves the dataset; flags and bookmark comparisons keep the two
 * from chasing each other. Rows are found again by bookmark, because row numbers shift with
 * sorting, grouping and reloading.
 */
#include "foundation/ZylGrid.h"

#include "foundation/ZylDataSource.h"
#include "foundation/ZylGridButtonDelegate.h"
#include "foundation/ZylGridCaptionWidths.h"
#include "foundation/ZylGridCellButtonDelegate.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylGridEditDelegate.h"
#include "foundation/ZylGridGroupPanel.h"
#include "foundation/ZylGridModel.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QScopeGuard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QLabel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>

TZylGrid::TZylGrid(QWidget* parent) : QTableView(parent), model_(std::make_unique<TZylGridModel>(this)) {
    // Comes before the connections below: setModel gives the view a new selection model, and a
    // connection made to the earlier one would stay silent.
    setModel(model_.get());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TZylGridEditDelegate(this));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TZylGrid::trackSelection);
    connect(qApp, &QApplication::focusChanged, this, &TZylGrid::followApplicationFocus);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followFocus(current); });
    footer_ = new QLabel(this);
    footer_->setObjectName(QStringLiteral("footer"));
    footer_->setAutoFillBackground(true);
    // Keeps a strip free under the rows, as high as the footer; resizeEvent lays the footer into
    // it.
    setViewportMargins(0, 0, 0, footer_->sizeHint().height());
    connect(model_.get(), &QAbstractItemModel::rowsInserted, this, &TZylGrid::updateFooter);
    connect(model_.get(), &QAbstractItemModel::modelReset, this, &TZylGrid::updateFooter);
    // Spans belong to row numbers, so they are laid out afresh after each reset of the model.
    connect(model_.get(), &QAbstractItemModel::modelReset, this, &TZylGrid::spanGroupRows);
    horizontalHeader()->setSortIndicatorShown(false);
    groupPanel_ = new TZylGridGroupPanel(this);
    groupPanel_->hide();
    horizontalHeader()->viewport()->setAcceptDrops(true);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TZylGrid::sortBy);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Widths set by applyColumnLooks are not the user's choice and are left out by the flag.
        // Hiding a section reports size 0, which must not replace the width the column returns
        // with.
        if (!applyingLooks_ && section < columnCount() && size > 0)
            column(section)->rememberWidth(size);
    });
    updateFooter();
}

void TZylGrid::setUserMovesColumns(bool on) { horizontalHeader()->setSectionsMovable(on); }

void TZylGrid::setUserSizesColumns(bool on) {
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

QWidget* TZylGrid::cellEditorWidget() const {
    // The editor sits on the current cell, so the cellEditor methods all start here and treat null
    // as "nothing is being edited".
    return editingCell() ? indexWidget(currentIndex()) : nullptr;
}

namespace {

// The text part of a cell editor: a memo, or a line edit (alone, in a button editor or
// in an editable drop-down).
QPlainTextEdit* memoOf(QWidget* editor) { return qobject_cast<QPlainTextEdit*>(editor); }

QLineEdit* lineOf(QWidget* editor) {
    if (!editor)
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line;
    if (auto* choices = qobject_cast<QComboBox*>(editor))
        return choices->lineEdit();
    // Tested before the search below, which would find the line edit inside a spin box and make a
    // number editor pass for a text one.
    if (qobject_cast<QAbstractSpinBox*>(editor))
        return nullptr;
    return editor->findChild<QLineEdit*>();
}

} // namespace

bool TZylGrid::cellEditorIsText() const {
    QWidget* editor = cellEditorWidget();
    return memoOf(editor) || lineOf(editor);
}

int TZylGrid::cellEditorColumn() const { return cellEditorWidget() ? currentIndex().column() : -1; }

QString TZylGrid::cellEditorText() const {
    QWidget* editor = cellEditorWidget();
    if (auto* memo = memoOf(editor))
        return memo->toPlainText();
    if (auto* line = lineOf(editor))
        return line->text();
    return {};
}

int TZylGrid::cellEditorSelStart() const {
    QWidget* editor = cellEditorWidget();
    if (auto* memo = memoOf(editor))
        return memo->textCursor().selectionStart();
    // QLineEdit reports -1 as the start when nothing is selected, so the cursor position stands in
    // for it, as it does by itself in a memo.
    if (auto* line = lineOf(editor))
        return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    return 0;
}

int TZylGrid::cellEditorSelLength() const {
    QWidget* editor = cellEditorWidget();
    if (auto* memo = memoOf(editor))
        return memo->textCursor().selectionEnd() - memo->textCursor().selectionStart();
    if (auto* line = lineOf(editor))
        return line->hasSelectedText() ? line->selectionLength() : 0;
    return 0;
}

void TZylGrid::setCellEditorText(const QString& text) {
    QWidget* editor = cellEditorWidget();
    if (auto* memo = memoOf(editor))
        memo->setPlainText(text);
    else if (auto* line = lineOf(editor))
        line->setText(text);
}

void TZylGrid::setCellEditorSelection(int start, int length) {
    QWidget* editor = cellEditorWidget();
    const int size = cellEditorText().size();
    // The range is cut to the text: in a text of 5 characters, start 3 and length 10 become start
    // 3 and length 2. A QTextCursor would refuse a position past the end.
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    if (auto* memo = memoOf(editor)) {
        QTextCursor cursor = memo->textCursor();
        // The first call drops the old selection and sets the anchor, the second stretches the
        // selection from there.
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    } else if (auto* line = lineOf(editor)) {
        line->setSelection(start, length);
    }
}

void TZylGrid::insertIntoCellEditor(const QString& text) {
    QWidget* editor = cellEditorWidget();
    if (auto* memo = memoOf(editor))
        memo->insertPlainText(text);
    else if (auto* line = lineOf(editor))
        line->insert(text);
}

void TZylGrid::fetchAllRows() {
    // Each fetch may bring a part of the rows, so the model is asked until it says there are no
    // more.
    while (model_->canFetchMore({}))
        model_->fetchMore({});
}

void TZylGrid::setEditButtonsAlwaysShown(bool on) {
    editButtonsAlwaysShown_ = on;
    viewport()->update();
}

QString TZylGrid::summaryText() const {
    return QStringLiteral(" Antall: %1").arg(dataRowCount());
}

int TZylGrid::dataRowCount() const { return model_->dataRowCount(); }

int TZylGrid::firstVisibleColumn() const {
    for (int c = 0; c < columnCount(); ++c)
        if (column(c)->visible())
            return c;
    // With every column hidden, or none at all, the answer is still 0; callers check the column
    // count themselves.
    return 0;
}

bool TZylGrid::isGroupRow(int row) const { return model_->isGroupRow(row); }

bool TZylGrid::groupExpanded(int row) const { return model_->groupExpanded(row); }

void TZylGrid::setGroupExpanded(int row, bool expanded) {
    keepingFocus([&] { model_->setGroupExpanded(row, expanded); });
}

void TZylGrid::expandAll() {
    keepingFocus([&] { model_->setAllGroupsExpanded(true); });
}

void TZylGrid::collapseAll() {
    keepingFocus([&] { model_->setAllGroupsExpanded(false); });
}

// Runs a change that shifts row numbers and then finds the focused row again by its bookmark. A
// focused group row has no bookmark (0), so the dataset's current row is used in its place. If the
// row is not to be found afterwards, say inside a collapsed group, the focus stays where the
// change left it.
void TZylGrid::keepingFocus(const std::function<void()>& change) {
    // The dataset keeps its row while the row's group is collapsed.
    const int focused = focusedRow();
    platform::DataSet* dataSet = dataSource_ ? dataSource_->dataSet() : nullptr;
    Bookmark bookmark = focused >= 0 ? rowBookmark(focused) : 0;
    if (bookmark == 0 && dataSet && dataSet->isActive())
        bookmark = dataSet->bookmark();
    change();
    const int row = bookmark != 0 ? model_->rowOfBookmark(bookmark) : -1;
    if (row >= 0)
        setFocusedRow(row);
}

void TZylGrid::spanGroupRows() {
    // Old spans would otherwise stay on row numbers that now hold ordinary rows.
    clearSpans();
    const int first = firstVisibleColumn();
    // A span of a single column is pointless, and Qt warns about it.
    if (groupColumns_.isEmpty() || columnCount() - first < 2)
        return;
    // The span starts at the first visible column, since a hidden one would show no text. With 5
    // columns and the first hidden, it starts at column 1 and covers 4.
    for (int r = 0; r < rowCount(); ++r)
        if (isGroupRow(r))
            setSpan(r, first, 1, columnCount() - first);
}

void TZylGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click on a group row opens or closes it and stops here, so that it does not reach
    // the base class and start an edit.
    if (index.isValid() && isGroupRow(index.row())) {
        setGroupExpanded(index.row(), !groupExpanded(index.row()));
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TZylGrid::sortBy(int column) {
    if (column < 0 || column >= columnCount())
        return;
    // The same column again turns the direction round, another column starts ascending. Clicking
    // column 2, 2, 2 and then 4 gives ascending, descending, ascending, ascending. Must be worked
    // out before sortColumn_ is overwritten.
    sortAscending_ = column != sortColumn_ || !sortAscending_;
    sortColumn_ = column;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    columnsChanged();
}

void TZylGrid::updateFooter() {
    footer_->setText(summaryText());
}

void TZylGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    const QRect area = viewport()->geometry();
    const int height = footer_->sizeHint().height();
    // The footer fills the margin kept below the rows.
    footer_->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
}

// The view lets go of the model before the model goes.
TZylGrid::~TZylGrid() {
    // The widget's own teardown moves the focus: no notice may reach a grid half gone.
    disconnect(qApp, nullptr, this, nullptr);
    setModel(nullptr);
    // A panel that has a parent, the grid or another widget, is deleted by that parent; one
    // without a parent has no other owner.
    if (groupPanel_ && !groupPanel_->parent())
        delete groupPanel_.data();
}

TZylGridGroupPanel* TZylGrid::groupPanel() const { return groupPanel_.data(); }

// Starts the edit as the base class does, then also watches the innermost widget of a compound
// editor. Such an editor passes its focus on by proxy, so keys and focus changes reach the inner
// part and not the editor itself, where the delegate would expect them. Opening the same editor
// again is harmless, as Qt keeps one entry per filter object.
bool TZylGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool editing = QTableView::edit(index, trigger, event);
    if (QWidget* editor = editing ? indexWidget(index) : nullptr) {
        QWidget* part = editor;
        while (part->focusProxy())
            part = part->focusProxy();
        if (part != editor)
            part->installEventFilter(this);
    }
    return editing;
}

// Passes events of an editor's inner part to the delegate as if they had happened on the editor,
// so that Tab and leaving work the same in simple and compound editors. Returns true when the
// delegate consumed the event; events not meant for it go on to the part.
bool TZylGrid::editorPartEvent(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusOut)
        return false;
    auto* part = qobject_cast<QWidget*>(watched);
    QWidget* editor = cellEditorWidget();
    // The filter stays installed on the part, so events are checked against the editor open now; a
    // part of an earlier one is ignored.
    if (!part || !editor || part == editor || !editor->isAncestorOf(part))
        return false;
    bool editorsOwn = false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Other keys, such as Enter and Escape, are left to the part itself.
        editorsOwn = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    } else if (event->type() == QEvent::FocusOut) {
        // A dialog the editor's button opens is no leaving.
        const QWidget* now = QApplication::focusWidget();
        editorsOwn = now && now->window() == window();
    }
    QObject* delegate = itemDelegateForIndex(currentIndex());
    // Called through QObject, where eventFilter is public; the delegate classes of Qt declare it
    // protected.
    return editorsOwn && delegate && delegate->eventFilter(editor, event);
}

// Turns mouse moves on the header into column drags towards the group panel, and takes grouped
// columns dropped back on the header out of the grouping. Anything not from the header's viewport
// is offered to the editor handling first and then to the base class.
bool TZylGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched != horizontalHeader()->viewport())
        return editorPartEvent(watched, event) || QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Returning false lets the header have the press too, so clicking to sort and dragging a
        // border still work.
        headerPress_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        return false;
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        // A negative x means that this press has already been used for a drag. Without the
        // distance check the slightest tremble during a click would start one.
        if (!groupPanelVisible_ || !(move->buttons() & Qt::LeftButton) || headerPress_.x() < 0
            || (move->position().toPoint() - headerPress_).manhattanLength() < QApplication::startDragDistance())
            return false;
        // The column is the one under the press, not the one the mouse has reached since.
        const int column = horizontalHeader()->logicalIndexAt(headerPress_);
        headerPress_ = {-1, -1};
        if (column < 0)
            return false;
        auto* drag = new QDrag(this);
        drag->setMimeData(TZylGridGroupPanel::columnMimeData(column));
        // Blocks until the drop is done. Qt deletes the drag object itself afterwards.
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        const int column = TZylGridGroupPanel::columnOfDrag(enter->mimeData());
        // The header takes just the columns that are grouped now; the range check comes first
        // because column() throws on a bad index.
        if (column >= 0 && column < columnCount() && groupColumns_.contains(this->column(column)))
            enter->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const int column = TZylGridGroupPanel::columnOfDrag(drop->mimeData());
        // Checked again, since the grouping or the columns may have changed since the drag came
        // in.
        if (column >= 0 && column < columnCount() && groupColumns_.contains(this->column(column))) {
            ungroup(this->column(column));
            drop->acceptProposedAction();
        }
        return true;
    }
    default:
        return false;
    }
}

TZylDataSource* TZylGrid::dataSource() const { return dataSource_.data(); }

QObject* TZylGrid::dataSourceObject() const { return dataSource_.data(); }

void TZylGrid::setDataSource(TZylDataSource* dataSource) {
    if (dataSource_ == dataSource)
        return;
    // Without this the grid would go on answering to the notices of the source it has left.
    if (dataSource_)
        disconnect(dataSource_, nullptr, this, nullptr);
    dataSource_ = dataSource;
    if (dataSource_) {
        connect(dataSource_, &TZylDataSource::dataSetChanged, this, &TZylGrid::refresh);
        connect(dataSource_, &TZylDataSource::dataChanged, this, [this](platform::DataSetChange change, int) {
            // A mere move of the dataset needs a new focus at most; other changes may also alter
            // the copied rows.
            if (change == platform::DataSetChange::Scrolled)
                followDataSet();
            else
                followChange(change);
        });
    }
    // Runs for a null source as well, so that the rows of the former one are not left standing.
    refresh();
}

TZylGridColumn* TZylGrid::column(int index) const { return columns_.at(size_t(index)).get(); }

TZylGridColumn* TZylGrid::columnByFieldName(const QString& fieldName) const {
    for (const auto& c : columns_)
        if (!c->fieldName().isEmpty() && c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// Adds a column at the end and rebuilds. The grid owns the column; the pointer stays good until
// destroyColumns, because the vector holds pointers and its growth does not move the columns.
// Several columns are best made between beginUpdate and endUpdate, which saves a rebuild for each.
TZylGridColumn* TZylGrid::createColumn(TZylGridColumnClass columnClass) {
    columns_.push_back(std::make_unique<TZylGridColumn>(this, columnClass));
    columnsChanged();
    return columns_.back().get();
}

void TZylGrid::destroyColumns() {
    // The grouping holds plain pointers to the columns, so it is emptied, and the panel told,
    // before the columns are destroyed.
    groupColumns_.clear();
    if (groupPanel_)
        groupPanel_->showGroups();
    // The sort column is a number and would point at an unrelated column in the next set.
    sortColumn_ = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    columns_.clear();
    columnsChanged();
}

void TZylGrid::beginUpdate() { ++updating_; }

void TZylGrid::endUpdate() {
    // Calls nest: after two beginUpdate calls the first endUpdate does nothing and the second
    // rebuilds, provided a change came in between. An endUpdate too many is ignored, so the
    // counter does not fall below 0.
    if (updating_ > 0 && --updating_ == 0 && pendingRebuild_)
        rebuild();
}

void TZylGrid::refresh() { columnsChanged(); }

// The one gate to rebuild for changes of columns, grouping, sorting and data source: at once, or
// marked for endUpdate.
void TZylGrid::columnsChanged() {
    if (updating_ > 0)
        pendingRebuild_ = true;
    else
        rebuild();
}

void TZylGrid::setLoadAllRecords(bool on) {
    loadAllRecords_ = on;
    columnsChanged();
    emit groupModeChanged();
}

void TZylGrid::setGroupPanelVisible(bool on) {
    groupPanelVisible_ = on;
    // A panel without a parent widget would pop up as a window of its own, so it stays hidden.
    if (groupPanel_)
        groupPanel_->setVisible(on && groupPanel_->parentWidget());
    emit groupModeChanged();
}

bool TZylGrid::multiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

void TZylGrid::setMultiSelect(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TZylGrid::groupBy(TZylGridColumn* column) {
    // A column can be grouped once; a repeated call neither changes the order nor costs a rebuild.
    if (!column || groupColumns_.contains(column))
        return;
    groupColumns_.append(column);
    if (groupPanel_)
        groupPanel_->showGroups();
    columnsChanged();
}

void TZylGrid::ungroup(TZylGridColumn* column) {
    if (!groupColumns_.removeOne(column))
        return;
    if (groupPanel_)
        groupPanel_->showGroups();
    columnsChanged();
}

int TZylGrid::rowCount() const { return model_->rowCount(); }

TZylGrid::Bookmark TZylGrid::rowBookmark(int row) const {
    const int data = model_->dataRowOf(row);
    // 0 stands for "no bookmark", which group rows get; callers test for it before going to a row.
    return data < 0 ? 0 : model_->dataRow(data).bookmark;
}

QVariant TZylGrid::cellValue(int row, int column) const {
    const int data = model_->dataRowOf(row);
    // A row without data behind it, such as a group row, gives an invalid value.
    return data < 0 ? QVariant() : model_->dataRow(data).values.at(column);
}

int TZylGrid::focusedRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TZylGrid::setFocusedRow(int row) {
    // NoUpdate moves the focus and leaves the selection alone. The focus lands in column 0, which
    // is why callers that must keep the cell first check whether the row is focused already. The
    // move also runs followFocus.
    selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
}

// Adds, inserts, clears and deletes by keyboard on a writable grid. While a cell editor is open
// the keys belong to it. Keys not used here go to the base class, which moves the focus or starts
// an edit.
void TZylGrid::keyPressEvent(QKeyEvent* event) {
    platform::DataSet* dataSet = dataSource_ ? dataSource_->dataSet() : nullptr;
    const bool writable = editing_ && dataSet && dataSet->isActive() && !dataSet->readOnly() &&
                          state() != QAbstractItemView::EditingState;
    const bool plain = event->modifiers() == Qt::NoModifier;
    try {
        // Down on the last row, row 4 of 5 rows, or in an empty grid starts a new record. The
        // browse state is required so that a second Down does not append again while the new row
        // is still unposted.
        if (writable && allowAppend_ && plain && event->key() == Qt::Key_Down &&
            dataSet->state() == platform::dsBrowse && (rowCount() == 0 || currentIndex().row() == rowCount() - 1)) {
            dataSet->append();
            return;
        }
        if (writable && allowInsert_ && plain && event->key() == Qt::Key_Insert) {
            dataSet->insert();
            return;
        }
        // Plain Delete empties the cell by writing a null value through the model, where the
        // column permits it and the cell is editable. It does not delete the record; that takes
        // Ctrl+Delete below.
        if (writable && plain && event->key() == Qt::Key_Delete && currentIndex().isValid() &&
            column(currentIndex().column())->lookupDeletable() && (model_->flags(currentIndex()) & Qt::ItemIsEditable)) {
            model_->setData(currentIndex(), QVariant(), Qt::EditRole);
            return;
        }
        if (writable && allowDelete_ && event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            // Result 0 is the first button, Yes. The key counts as handled whatever the answer and
            // also on an empty dataset, so it does not reach the base class.
            if (!dataSet->isEmpty() &&
                ZylMessageBox(ZylMessageType::Confirmation, {}, QStringLiteral("Slette posten?"),
                              {ZylButtonYes(), ZylButtonNo()}, 0, 1) == 0)
                dataSet->deleteRecord();
            return;
        }
    } catch (const std::exception& e) {
        // Errors are shown here because an exception must not pass through Qt's event loop. The
        // program's own exceptions carry their message as a QString, others give UTF-8 bytes.
        const auto* own = dynamic_cast<const platform::Exception*>(&e);
        ZylShowError(own ? own->message() : QString::fromUtf8(e.what()));
        return;
    }
    QTableView::keyPressEvent(event);
}

// Tells listeners when the focus enters or leaves the grid, counting its child widgets, cell
// editors among them, as part of it. Moves from or to another window, or to no widget at all, are
// neither: switching to another program or opening a dialog must not look like leaving.
void TZylGrid::followApplicationFocus(QWidget* old, QWidget* now) {
    const bool wasHere = old && (old == this || isAncestorOf(old));
    const bool isHere = now && (now == this || isAncestorOf(now));
    if (!wasHere && isHere && old && old->window() == window()) {
        emit gridEntered();
        return;
    }
    if (!wasHere || !now || isHere || now->window() != window())
        return;
    platform::DataSet* dataSet = dataSource_ ? dataSource_->dataSet() : nullptr;
    // A new row that nobody typed into is dropped on leaving. This happens before the notice, so
    // that listeners find the insert already cancelled.
    if (dataSet && dataSet->state() == platform::dsInsert && !dataSet->isModified())
        dataSet->cancel();
    emit gridExited();
}

void TZylGrid::setEditing(bool on) {
    if (on == editing_)
        return;
    editing_ = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    // The cells' flags changed.
    if (rowCount() > 0 && columnCount() > 0)
        emit model_->dataChanged(model_->index(0, 0), model_->index(rowCount() - 1, columnCount() - 1));
}

void TZylGrid::setKeyField(const QString& fieldName) {
    // Field names differ by more than case or are the same; a mere change of case costs no
    // rebuild.
    if (fieldName.compare(keyField_, Qt::CaseInsensitive) == 0)
        return;
    keyField_ = fieldName;
    columnsChanged();
}

QVariant TZylGrid::rowKey(int row) const {
    const int data = model_->dataRowOf(row);
    return data < 0 ? QVariant() : model_->dataRowKey(data);
}

// Searches row by row and returns the first match. Rows the model has not fetched yet and rows it
// does not list are not found and give -1, as do a null key and a grid without a key field.
int TZylGrid::rowOfKey(const QVariant& key) const {
    if (keyField_.isEmpty() || key.isNull())
        return -1;
    for (int r = 0; r < rowCount(); ++r)
        if (!isGroupRow(r) && rowKey(r) == key)
            return r;
    return -1;
}

// The view has the widths already: the columns keep them without a rebuild, which would
// read every row again.
void TZylGrid::applyBestFit() {
    for (int c = 0; c < columnCount(); ++c) {
        // A hidden column shows nothing to fit; measuring its texts costs as much as a shown one's.
        if (!column(c)->visible())
            continue;
        resizeColumnToContents(c);
        // Stored explicitly, because a column that already has the fitting width is not resized
        // and sends no sectionResized.
        column(c)->rememberWidth(columnWidth(c));
    }
}

// How many of a column's longest texts best fit lays out: a shorter text is wider only
// with much wider characters. Their lengths are read from the first rows up to a bound
// that keeps the reading well below what laying out Qt's 1,000 rows costs.
constexpr int kZylGridLongestTextsMeasured = 100;
constexpr int kZylGridRowsScannedForFit = 20000;

// Gives the width best fit needs for a column. Laying out every text would be slow, so the text
// lengths are compared first and just the longest are measured through the delegate. With 20,000
// rows scanned, 100 are laid out; with 80 rows all of them are.
int TZylGrid::sizeHintForColumn(int column) const {
    const TZylGridColumn* shown = column >= 0 && column < columnCount() ? this->column(column) : nullptr;
    // Pictures and check boxes are no texts; a group row's text spans the columns.
    if (!shown || shown->columnClass() == TZylGridColumnClass::Graphic
        || shown->columnClass() == TZylGridColumnClass::Check || !groupColumns_.isEmpty())
        return QTableView::sizeHintForColumn(column);
    std::vector<std::pair<qsizetype, int>> rows;   // length of the shown text, row
    const int scanned = std::min(model_->rowCount(), kZylGridRowsScannedForFit);
    rows.reserve(size_t(scanned));
    for (int r = 0; r < scanned; ++r)
        if (!isRowHidden(r))
            rows.emplace_back(model_->index(r, column).data(Qt::DisplayRole).toString().size(), r);
    if (rows.size() > size_t(kZylGridLongestTextsMeasured)) {
        const auto longer = [](const auto& a, const auto& b) { return a.first > b.first; };
        // Brings the longest texts to the front without sorting them, which is enough here and
        // cheaper than a full sort.
        std::nth_element(rows.begin(), rows.begin() + kZylGridLongestTextsMeasured, rows.end(), longer);
        rows.resize(size_t(kZylGridLongestTextsMeasured));
    }
    // Makes sure that the style's font and sizes are in place before measuring with them.
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    for (const auto& [length, row] : rows) {
        const QModelIndex index = model_->index(row, column);
        hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    // The grid line takes one pixel of the column's width.
    return showGrid() ? hint + 1 : hint;
}

// Reads the rows anew, restores the column looks and puts the focus on the dataset's row, in this
// order, since the row can be looked up only after the reload. The focus is left alone while the
// controls are disabled or the dataset has no bookmark.
void TZylGrid::rebuild() {
    pendingRebuild_ = false;
    // Qt clears the selection on a model reset without sending selectionChanged, so trackSelection
    // would not hear of it and old row numbers would remain.
    selectedRows_.clear();
    model_->reload(loadAllRecords_, groupColumns_, sortColumn_, sortAscending_);
    applyColumnLooks();
    platform::DataSet* dataSet = dataSource_ ? dataSource_->dataSet() : nullptr;
    if (dataSet && dataSet->isActive() && dataSet->bookmark() != 0 && !dataSource_->controlsDisabled()) {
        const int row = model_->rowOfBookmark(dataSet->bookmark());
        if (row >= 0)
            setFocusedRow(row);
    }
}

void TZylGrid::applyColumnLooks() {
    // Tells the sectionResized handler that the widths set below are the grid's doing; restored on
    // every way out.
    const QScopedValueRollback<bool> applying(applyingLooks_, true);
    // The button delegates are made when a column first needs them and found again as children of
    // the grid on later rebuilds, so repeated rebuilds do not pile them up.
    auto* buttonDelegate = findChild<TZylGridButtonDelegate*>(QString(), Qt::FindDirectChildrenOnly);
    auto* cellButtonDelegate = findChild<TZylGridCellButtonDelegate*>(QString(), Qt::FindDirectChildrenOnly);
    TZylGridCaptionWidths* captionWidths = TZylGridCaptionWidths::of(horizontalHeader());
    for (int c = 0; c < columnCount(); ++c) {
        const TZylGridColumn* col = column(c);
        if (col->columnClass() == TZylGridColumnClass::Button && !buttonDelegate)
            buttonDelegate = new TZylGridButtonDelegate(this);
        if (col->buttonAlwaysShownLeft() && !cellButtonDelegate)
            cellButtonDelegate = new TZylGridCellButtonDelegate(this);
        // A null delegate removes one left from an earlier set of columns, and the column falls
        // back to the grid's edit delegate.
        QAbstractItemDelegate* delegate = nullptr;
        if (col->buttonAlwaysShownLeft())
            delegate = cellButtonDelegate;
        else if (col->columnClass() == TZylGridColumnClass::Button)
            delegate = buttonDelegate;
        setItemDelegateForColumn(c, delegate);
        setColumnHidden(c, !col->visible());
        if (!col->visible())
            continue;
        const int width = col->width() > 0 ? col->width() : columnWidth(c);
        // A caption is never cut where nobody chose the width.
        const int caption = col->widthKept() ? 0 : captionWidths->width(c, col->caption());
        // With a width of 60 and a caption needing 85 the column becomes 85 wide; if the width was
        // kept it stays 60.
        setColumnWidth(c, std::max(width, caption));
    }
}

void TZylGrid::trackSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    // The selection lists cells, so a selected row turns up once per column; it is entered once.
    // Rows stay in the order in which they were selected.
    for (const QModelIndex& index : deselected.indexes())
        selectedRows_.removeAll(index.row());
    for (const QModelIndex& index : selected.indexes())
        if (!selectedRows_.contains(index.row()))
            selectedRows_.append(index.row());
}

// The dataset follows the row the user moves to, unless a routine walks it.
void TZylGrid::followDataSet() {
    // Moves the focus to the dataset's current row, fetching further rows if the copy does not
    // reach that far yet.
    platform::DataSet* dataSet = dataSource_ ? dataSource_->dataSet() : nullptr;
    // A row being edited or inserted is the dataset's own business until it is posted.
    if (followingDataSet_ || !dataSet || dataSet->state() != platform::dsBrowse || pendingRebuild_)
        return;
    // A detail reads its rows again when its master moves and tells only of the move
    // (once the update ends, when the grid is being updated).
    if (model_->outdated()) {
        columnsChanged();
        return;
    }
    if (dataSet->isEmpty())
        return;
    // Reading on disables and enables the controls, which tells the current row again.
    followingDataSet_ = true;
    const Bookmark bookmark = dataSet->bookmark();
    int row = model_->rowOfBookmark(bookmark);
    while (row < 0 && model_->canFetchMore({})) {
        const int before = model_->rowCount();
        model_->fetchMore({});
        // A fetch that brought no row ends the search, or the loop would spin for as long as the
        // model says there is more.
        if (model_->rowCount() == before)
            break;
        row = model_->rowOfBookmark(bookmark);
    }
    // A row already focused is left alone, as setFocusedRow would move the focus to column 0.
    if (row >= 0 && row != focusedRow())
        setFocusedRow(row);
    followingDataSet_ = false;
}

// Rows the copy gains or loses move the view's focus; the dataset's row stays and the
// focus goes back to it (to the row being inserted, which has no bookmark). A focus
// already on that row stays in its cell: a field the cell's own commit set (a validation
// filling the row) must not move it, nor close the editor being committed.
void TZylGrid::followChange(platform::DataSetChange change) {
    bool followed = false;
    {
        // Keeps followFocus quiet: the view shifts its focus as rows come and go, and the dataset
        // must not be sent after it. The flag ends with this block, before the focus is set on
        // purpose.
        const QScopedValueRollback<bool> adjusting(adjustingRows_, true);
        followed = model_->followChange(change);
        // The rebuild puts the focus on the dataset's row; the dataset may be on its way
        // to another one (a post on leaving a row), which it tells when there.
        if (!followed)
            refresh();
    }
    // The refresh has dealt with the focus, or will do so when the update ends.
    if (!followed)
        return;
    if (model_->insertingRow() >= 0) {
        if (model_->insertingRow() != focusedRow())
            setFocusedRow(model_->insertingRow());
    } else
        followDataSet();
}

// Sends the dataset to the row the view has focused, the counterpart of followDataSet. Nothing
// happens while rows are being adjusted or the controls are disabled, as when a routine walks the
// dataset.
void TZylGrid::followFocus(const QModelIndex& current) {
    platform::DataSet* dataSet = dataSource_ ? dataSource_->dataSet() : nullptr;
    if (adjustingRows_ || !current.isValid() || !dataSet || !dataSet->isActive() || dataSource_->controlsDisabled())
        return;
    const Bookmark bookmark = rowBookmark(current.row());
    // The comparison breaks the circle: when the focus came from the dataset, both bookmarks are
    // equal and the dataset stays put. Group rows and the row being inserted have no bookmark and
    // move nothing.
    if (bookmark != 0 && dataSet->bookmarkValid(bookmark) && dataSet->bookmark() != bookmark)
        dataSet->gotoBookmark(bookmark);
}

void TZylGrid::commitData(QWidget* editor) {
    // A commit can move the focus, for instance by a message, and so ask for a commit of the same
    // editor again; the inner request is dropped.
    if (committing_ == editor)
        return;
    committing_ = editor;
    const auto done = qScopeGuard([this] { committing_ = nullptr; });
    QTableView::commitData(editor);
    // Asked right after the commit, so that the refusal is tied to this editor; closeEditor reads
    // it next.
    if (model_->takeValidationRefusal())
        refusedEditor_ = editor;
}

// Keeps an editor open while its commit is running and when its value was refused; otherwise
// closes it as the base class does.
void TZylGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (committing_ == editor)
        return;
    if (editor && refusedEditor_ == editor) {
        // The refusal holds back one closing. The next attempt goes through unless another commit
        // is refused before it, so Escape can still leave the cell.
        refusedEditor_ = nullptr;
        editor->setFocus();
        return;
    }
    QTableView::closeEditor(editor, hint);
}
