/*
 * Drives a QTreeView from a tree of nodes that the list itself owns. Children may exist before the
 * view hears of them: shown_ counts the rows it has been told of, and TreeListModel exposes no
 * others. Additions and changes inside beginUpdate and endUpdate are collected and announced by
 * flushPending, which may also run early when an index is needed for a row still waiting. User
 * input passes through userAction, which hands exceptions from handlers to OnError. Nodes report
 * their own destruction through forget, so that the pending sets and the selection order hold no
 * dead pointers.
 */
#include "platform/TreeList.h"

#include "platform/DragControlObject.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"
#include "platform/Exception.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <map>

namespace platform {

// The view's window on the rows: only the rows it has been told of (shown_) exist for it.
class TreeListModel : public QAbstractItemModel {
public:
    explicit TreeListModel(TreeList* list) : QAbstractItemModel(list), list_(list) {}

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        const TreeListNode* owner = nodeOrRoot(parent);
        // Rows from shown_ on are refused even where the child exists, since handing out an index
        // for a row not yet announced would break the model's contract with the view.
        if (column < 0 || column >= list_->columnCount_ || row < 0 || row >= owner->shown_)
            return {};
        return createIndex(row, column, owner->children_[size_t(row)].get());
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid())
            return {};
        return indexOf(static_cast<TreeListNode*>(child.internalPointer())->parent_);
    }
    int rowCount(const QModelIndex& parent) const override
    {
        // By Qt's convention only the cells of column 0 have children.
        return parent.column() > 0 ? 0 : nodeOrRoot(parent)->shown_;
    }
    int columnCount(const QModelIndex&) const override { return list_->columnCount_; }
    bool hasChildren(const QModelIndex& parent) const override
    {
        const TreeListNode* node = nodeOrRoot(parent);
        // A node with its button set counts as having children before there are any, so the view
        // draws the branch mark and OnExpanding can fill the node when it is opened.
        return node->button_ || node->shown_ > 0;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* node = static_cast<TreeListNode*>(index.internalPointer());
        if (!node)
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return node->text(index.column());
        if (role == Qt::DecorationRole && index.column() == 0) {
            const QIcon icon = list_->iconOf(node);
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(list_->columnCaption(section))
                                                                        : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        auto* node = static_cast<TreeListNode*>(index.internalPointer());
        return list_->mayEdit(node, index.column()) ? flags | Qt::ItemIsEditable : flags;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        // The result is commitEdit's verdict: false means that the OnEdited handler threw and the
        // node's text was not set here.
        return list_->commitEdit(static_cast<TreeListNode*>(index.internalPointer()), index.column(), value.toString());
    }

    QModelIndex indexOf(TreeListNode* node) const
    {
        // Relies on row_ being the node's place among its siblings, so changes to children_ must
        // be followed by renumber before this is called. The root has no index of its own and maps
        // to the invalid one, as Qt expects.
        return !node || node == list_->root_.get() ? QModelIndex() : createIndex(node->row_, 0, node);
    }

    // The protected notifications, for the list.
    using QAbstractItemModel::beginInsertColumns;
    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveColumns;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::changePersistentIndexList;
    using QAbstractItemModel::endInsertColumns;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveColumns;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;
    using QAbstractItemModel::persistentIndexList;

private:
    const TreeListNode* nodeOrRoot(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<const TreeListNode*>(index.internalPointer()) : list_->root_.get();
    }

    TreeList* list_;
};

namespace {

// Leaves out the focus frame when the list hides it, and makes each column's editor.
class FocusRectDelegate : public QStyledItemDelegate {
public:
    explicit FocusRectDelegate(TreeList* list) : QStyledItemDelegate(list), list_(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = nullptr;
        if (list_->columnEditorKind(index.column()) == TreeList::EditorKind::DropDown) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            // Typed text must not join the choices when Enter is pressed.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->addItems(list_->columnEditorItems(index.column()));
            box->setMaxVisibleItems(list_->columnEditorRows(index.column()));
            editor = box;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        }
        // The event filter is given just the editor, so the cell travels with it. A persistent
        // index follows its row when others are inserted or removed above, and turns invalid when
        // the row itself goes, which commitFromEditor checks.
        editor->setProperty("zylTreeListIndex", QVariant::fromValue(QPersistentModelIndex(index)));
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setEditText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (list_->hideFocusRect())
            option->state &= ~QStyle::State_HasFocus;
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        // Enter is taken over only when refused text should stay in the editor: the commit happens
        // first and its result decides whether the editor closes. Other keys, and Enter in the
        // other mode, follow Qt's usual path.
        if (editor && list_->keepEditorOnRefusal() && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const QModelIndex index = editor->property("zylTreeListIndex").value<QPersistentModelIndex>();
                if (!list_->commitFromEditor(index, textOf(editor))) {
                    // The typed text stays; the reason shows by the editor.
                    editor->setToolTip(list_->editorMessage());
                    QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), list_->editorMessage(),
                                       editor);
                    return true;
                }
                // The text has already been stored, so the editor is closed without emitting
                // commitData, which would run OnEdited a second time.
                emit const_cast<FocusRectDelegate*>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static QString textOf(QWidget* editor)
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            return box->currentText();
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            return line->text();
        return {};
    }

    TreeList* list_;
};

} // namespace

// --- TreeListNode ---

TreeListNode::~TreeListNode()
{
    // The children go first, while this node is still whole; each of them reports itself to the
    // list in turn.
    children_.clear();
    if (owner_)
        owner_->forget(this);
}

TreeListNode* TreeListNode::parent() const
{
    // Top-level nodes hang under a hidden root, the one node without a parent. Callers get null
    // for them instead of the root.
    return parent_ && parent_->parent_ ? parent_ : nullptr;
}

TreeListNode* TreeListNode::child(int index) const
{
    Q_ASSERT(index >= 0 && index < childCount());
    return children_[size_t(index)].get();
}

void TreeListNode::setCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    owner_->nodeChanged(this);
}

QString TreeListNode::text(int column) const
{
    if (column == 0)
        return caption_;
    // texts_ starts at column 1, because column 0 is the caption: column 3 is read from entry 2.
    // Columns never set read as empty.
    return column > 0 && column <= texts_.size() ? texts_.at(column - 1) : QString();
}

void TreeListNode::setText(int column, const QString& text)
{
    Q_ASSERT(column >= 0);
    if (column == 0) {
        setCaption(text);
        return;
    }
    if (this->text(column) == text)
        return;
    // Fills the gap with empty texts: setting column 3 on a node without texts grows the list to
    // three entries and writes the last. Setting an empty text on a missing column has already
    // returned above.
    while (texts_.size() < column)
        texts_ << QString();
    texts_[column - 1] = text;
    owner_->nodeChanged(this);
}

void TreeListNode::setImageIndex(int index)
{
    if (imageIndex_ == index)
        return;
    imageIndex_ = index;
    owner_->nodeChanged(this);
}

void TreeListNode::setHasChildren(bool value)
{
    if (button_ == value)
        return;
    button_ = value;
    // QTreeView remembers for each laid-out row whether it has children, so a changed button needs
    // a new layout, not just a repaint. The flag must be set before nodeChanged, which acts on it
    // or leaves it for the flush.
    owner_->pendingLayout_ = true;
    owner_->nodeChanged(this);
}

// --- TreeList ---

TreeList::TreeList(QWidget* parent)
    : QTreeView(parent), model_(new TreeListModel(this)), root_(new TreeListNode(nullptr, nullptr))
{
    // The root is built without an owner; it needs one to pass the ownership checks where it
    // stands in for a null parent.
    root_->owner_ = this;
    setModel(model_);
    setItemDelegate(new FocusRectDelegate(this));
    setHeaderHidden(false);
    header()->setStretchLastSection(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    // Opening goes through setExpanded only, so OnExpanding always runs first.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHideSelection(true);
    viewport()->installEventFilter(this);
    // Connected after setModel, which gives the view a new selection model; a connection to an
    // earlier one would hear nothing.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // A move between cells of one row is no move of the focused row.
                if (silentFocus_ == 0 && OnChangeNode && nodeOf(previous) != nodeOf(current))
                    OnChangeNode(nodeOf(previous), nodeOf(current));
            });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TreeList::selectionMoved);
}

TreeList::~TreeList()
{
    // Listeners are told while the nodes and handlers still exist. After that the handlers are
    // dropped, so that the teardown calls none of them.
    emit aboutToBeDestroyed();
    clearHandlers();
    ++silentFocus_;
    // The model reads the nodes, so it must go before them. The root is reset here in the body
    // rather than left to member destruction, since dying nodes still call forget, which uses the
    // sets and the selection order.
    delete model_;
    pendingInserts_.clear();
    lastPendingInsert_ = nullptr;
    pendingChanges_.clear();
    selectionOrder_.clear();
    root_.reset();
}

void TreeList::clearHandlers()
{
    OnClick = nullptr;
    OnChangeNode = nullptr;
    OnChangingNode = nullptr;
    OnCanEdit = nullptr;
    OnEdited = nullptr;
    OnDeletingNode = nullptr;
    OnExpanding = nullptr;
    OnStartDrag = nullptr;
    OnDragOver = nullptr;
    OnDragDrop = nullptr;
    OnGetImageIndex = nullptr;
    OnError = nullptr;
}

void TreeList::setColumnCount(int count)
{
    Q_ASSERT(count >= 1);
    if (count > columnCount_) {
        // The count has to change between the begin and end calls. Going from 3 to 5 columns
        // announces 3 to 4 as new; going back announces the same two as removed.
        model_->beginInsertColumns({}, columnCount_, count - 1);
        columnCount_ = count;
        model_->endInsertColumns();
    } else if (count < columnCount_) {
        model_->beginRemoveColumns({}, count, columnCount_ - 1);
        columnCount_ = count;
        model_->endRemoveColumns();
    }
}

void TreeList::setColumnCaption(int column, const QString& caption)
{
    Q_ASSERT(column >= 0 && column < columnCount_);
    while (columnCaptions_.size() <= column)
        columnCaptions_.append(QString());
    columnCaptions_[column] = caption;
    model_->headerDataChanged(Qt::Horizontal, column, column);
}

void TreeList::setEditable(bool value)
{
    editable_ = value;
    // Only the edit key is left to Qt. Editing by mouse is started in mouseReleaseEvent, on a
    // click in the row that already had the focus.
    setEditTriggers(value ? QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
}

bool TreeList::mayEdit(TreeListNode* node, int column) const
{
    if (!editable_ || !node)
        return false;
    try {
        return !OnCanEdit || OnCanEdit(node, column);
    } catch (...) {
        return false;   // asked while painting and editing alike; the handler reports its own faults
    }
}

void TreeList::setColumnEditor(int column, EditorKind kind, const QStringList& items, int visibleRows)
{
    // Replaces an earlier setting for the column. It is read when an editor is created, so one
    // already open stays as it is.
    columnEditors_[column] = ColumnEditor{kind, items, visibleRows};
}

bool TreeList::commitFromEditor(const QModelIndex& index, const QString& text)
{
    if (!index.isValid())
        return false;
    editorMessage_.clear();
    // While the flag is set, commitEdit keeps a refusal's message in editorMessage_ and does not
    // call OnError. The flag covers just this call, because commits by other routes, such as loss
    // of focus, have no editor left to show the reason.
    refusalToEditor_ = true;
    const bool taken = model_->setData(index, text, Qt::EditRole);
    refusalToEditor_ = false;
    return taken;
}

QString TreeList::messageOf(std::exception_ptr error)
{
    try {
        // Rethrowing is the way to learn the type inside an exception_ptr. Exceptions of unknown
        // type yield an empty message.
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

bool TreeList::commitEdit(TreeListNode* node, int column, const QString& text)
{
    // Kept to tell whether the handler replaced the text: if it turned "a" into "A1" itself, the
    // typed text is not written over it. The node is read again after OnEdited, so the handler
    // must not delete it.
    const QString before = node->text(column);
    try {
        if (OnEdited)
            OnEdited(node, column, text);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (refusalToEditor_) {
            editorMessage_ = messageOf(error);
            return false;
        }
        // Told once the editor has gone: a box shown while it closes would take its focus
        // and have it commit again.
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                if (OnError)
                    OnError(error);
            },
            Qt::QueuedConnection);
        return false;
    }
    // The handler may have set a text of its own.
    if (node->text(column) == before)
        node->setText(column, text);
    return true;
}

bool TreeList::mayChangeTo(TreeListNode* node)
{
    TreeListNode* old = focusedNode();
    if (!OnChangingNode || node == old)
        return true;
    bool allowed = false;
    // The handler refuses a move by throwing. The assignment after it is then skipped, userAction
    // passes the exception to OnError, and allowed stays false. Without OnError the exception goes
    // on to the caller.
    userAction([&] {
        OnChangingNode(old, node);
        allowed = true;
    });
    return allowed;
}

void TreeList::tellDeleting(TreeListNode* node)
{
    // Children are reported before their parent, and callers do this before they take anything
    // out, so the handler still sees a complete tree. It must not add or remove children of the
    // nodes being walked.
    for (const auto& child : node->children_)
        tellDeleting(child.get());
    if (OnDeletingNode)
        OnDeletingNode(node);
}

void TreeList::renumber(TreeListNode* owner, size_t from)
{
    // Restores the rule that row_ equals the position in children_, starting at the first position
    // that may have shifted.
    for (size_t i = from; i < owner->children_.size(); ++i)
        owner->children_[i]->row_ = int(i);
}

TreeListNode* TreeList::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TreeListNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TreeList::indexOf(TreeListNode* node)
{
    // May announce pending rows in the middle of an update, as the view can't address a row it has
    // not been told of.
    ensureExposed(node);
    return model_->indexOf(node);
}

bool TreeList::isExposed(const TreeListNode* node) const
{
    // The node and each of its ancestors must lie below their parent's shown_: with shown_ at 3,
    // rows 0 to 2 are known and row 3 is not. One unknown ancestor hides the whole branch. The
    // root passes, having no parent.
    for (const TreeListNode* n = node; n && n->parent_; n = n->parent_)
        if (n->row_ >= n->parent_->shown_)
            return false;
    return true;
}

void TreeList::ensureExposed(TreeListNode* node)
{
    if (node && !isExposed(node))
        flushPending();
}

void TreeList::forget(TreeListNode* node)
{
    // Runs from the node's destructor, when its fields can still be read but its children are
    // gone.
    pendingInserts_.remove(node);
    if (lastPendingInsert_ == node)
        lastPendingInsert_ = nullptr;
    pendingChanges_.remove(node);
    if (!node->selected_)
        return;
    // Rows removed in bulk leave the selection in one pass afterwards.
    if (removing_ > 0)
        removedSelected_.insert(node);
    else
        dropFromSelection({node});
}

void TreeList::dropFromSelection(const QSet<const void*>& nodes)
{
    const auto kept = std::remove_if(selectionOrder_.begin(), selectionOrder_.end(), [&](TreeListNode* node) {
        if (!nodes.contains(node))
            return false;
        // Nodes in removedSelected_ have been destroyed; their address may be compared, but
        // writing the flag would touch freed memory. The rest keep their relative order.
        if (!removedSelected_.contains(node))
            node->selected_ = false;
        return true;
    });
    selectionOrder_.erase(kept, selectionOrder_.end());
}

void TreeList::beginRemoving()
{
    ++removing_;
    // While rows are being removed, Qt moves the current index by itself. OnChangeNode stays quiet
    // so that it is not called with nodes on their way out.
    ++silentFocus_;
}

void TreeList::endRemoving()
{
    --silentFocus_;
    // Removals can nest; only the outermost one cleans the selection order.
    if (--removing_ > 0 || removedSelected_.isEmpty())
        return;
    dropFromSelection(removedSelected_);
    removedSelected_.clear();
}

TreeListNode* TreeList::addChild(TreeListNode* parent)
{
    TreeListNode* owner = parent ? parent : root_.get();
    Q_ASSERT(owner->owner_ == this);
    auto* node = new TreeListNode(this, owner);
    node->row_ = owner->childCount();
    owner->children_.emplace_back(node);
    // Nothing needs recording here: when the unknown ancestor is announced, flushPending marks all
    // of its descendants as shown.
    if (!isExposed(owner))
        return node;   // shown with its parent
    if (isUpdating()) {
        // A level of many children is added to one parent: its set entry once.
        if (owner != lastPendingInsert_) {
            pendingInserts_.insert(owner);
            lastPendingInsert_ = owner;
        }
        return node;
    }
    const int row = node->row_;
    // Rows must be announced without a gap. If earlier siblings still wait, this one is not next
    // in line and waits with them.
    if (row == owner->shown_) {
        model_->beginInsertRows(model_->indexOf(owner), row, row);
        owner->shown_ = row + 1;
        model_->endInsertRows();
    }
    return node;
}

TreeListNode* TreeList::insertBefore(TreeListNode* sibling)
{
    Q_ASSERT(sibling && sibling->owner_ == this);
    TreeListNode* owner = sibling->parent_;
    const int row = sibling->row_;
    // An insertion among known rows is announced at once, even during an update, because it shifts
    // rows the view already has. With 3 shown rows, inserting before row 1 moves rows 1 and 2 to 2
    // and 3 and makes shown_ 4. Next to a waiting sibling the new node just waits too.
    const bool known = isExposed(sibling);
    if (known)
        model_->beginInsertRows(model_->indexOf(owner), row, row);
    auto* node = new TreeListNode(this, owner);
    owner->children_.emplace(owner->children_.begin() + row, node);
    renumber(owner, size_t(row));
    if (known) {
        ++owner->shown_;
        model_->endInsertRows();
    }
    return node;
}

void TreeList::deleteNode(TreeListNode* node)
{
    Q_ASSERT(node && node->owner_ == this && node != root_.get());
    TreeListNode* owner = node->parent_;
    const int row = node->row_;
    tellDeleting(node);
    // Asked after tellDeleting, since a handler that focuses or selects the node flushes pending
    // rows and so makes it known.
    const bool known = isExposed(node);
    beginRemoving();
    if (known)
        model_->beginRemoveRows(model_->indexOf(owner), row, row);
    // Holds the node and its subtree until this method returns. The view may still carry indexes
    // that point to it while the removal is being announced.
    std::unique_ptr<TreeListNode> doomed = std::move(owner->children_[size_t(row)]);
    owner->children_.erase(owner->children_.begin() + row);
    renumber(owner, size_t(row));
    if (known) {
        --owner->shown_;
        model_->endRemoveRows();
    }
    endRemoving();
}

void TreeList::deleteChildren(TreeListNode* node)
{
    TreeListNode* owner = node ? node : root_.get();
    Q_ASSERT(owner->owner_ == this);
    if (owner->children_.empty())
        return;
    for (const auto& child : owner->children_)
        tellDeleting(child.get());
    // Only the rows the view knows are announced as removed, although waiting children go as well.
    // With 5 children and shown_ at 2, it is told of rows 0 and 1.
    const bool known = isExposed(owner) && owner->shown_ > 0;
    beginRemoving();
    if (known)
        model_->beginRemoveRows(model_->indexOf(owner), 0, owner->shown_ - 1);
    std::vector<std::unique_ptr<TreeListNode>> doomed;
    doomed.swap(owner->children_);
    owner->shown_ = 0;
    // No rows of this parent are left to announce.
    pendingInserts_.remove(owner);
    if (lastPendingInsert_ == owner)
        lastPendingInsert_ = nullptr;
    if (known)
        model_->endRemoveRows();
    // Freed before endRemoving, so that forget gathers the selected nodes and they leave the
    // selection order in one pass.
    doomed.clear();
    endRemoving();
}

void TreeList::clear()
{
    for (const auto& child : root_->children_)
        tellDeleting(child.get());
    beginRemoving();
    // A reset replaces the row-by-row notices. Qt's selection model clears itself on a reset
    // without sending selectionChanged, so selectionOrder_ is cleaned through forget and
    // endRemoving instead.
    model_->beginResetModel();
    std::vector<std::unique_ptr<TreeListNode>> doomed;
    doomed.swap(root_->children_);
    root_->shown_ = 0;
    model_->endResetModel();
    doomed.clear();
    pendingInserts_.clear();
    lastPendingInsert_ = nullptr;
    pendingChanges_.clear();
    endRemoving();
}

void TreeList::setChildOrder(TreeListNode* parent, const std::vector<TreeListNode*>& order)
{
    TreeListNode* owner = parent ? parent : root_.get();
    Q_ASSERT(owner->owner_ == this && order.size() == owner->children_.size());
    // With some children still waiting, a new order could put an unannounced one among the shown
    // rows, so all of them are announced first.
    if (owner->shown_ != owner->childCount() && isExposed(owner))
        flushPending();
    const bool known = isExposed(owner) && owner->shown_ > 0;
    if (known)
        emit model_->layoutAboutToBeChanged({model_->indexOf(owner)}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::unique_ptr<TreeListNode>> reordered(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        TreeListNode* node = order[i];
        // The order must name each child once. A duplicate would find its slot already moved out,
        // which the last condition catches. The old row_ values stay in use until renumber below.
        Q_ASSERT(node && node->parent_ == owner && owner->children_[size_t(node->row_)]);
        reordered[i] = std::move(owner->children_[size_t(node->row_)]);
    }
    owner->children_.swap(reordered);
    renumber(owner, 0);
    if (known) {
        const QModelIndexList before = model_->persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before) {
            auto* node = static_cast<TreeListNode*>(index.internalPointer());
            // The index still points to its node, and the node now knows its new row. Indexes
            // under other parents keep their place.
            after << (node->parent_ == owner ? model_->indexOf(node) : index);
        }
        model_->changePersistentIndexList(before, after);
        emit model_->layoutChanged({model_->indexOf(owner)}, QAbstractItemModel::VerticalSortHint);
    }
}

// Calls nest, and each needs its endUpdate: the waiting rows and changes are announced when the
// count is back at zero.
void TreeList::beginUpdate() { ++updateCount_; }

void TreeList::endUpdate()
{
    Q_ASSERT(updateCount_ > 0);
    if (--updateCount_ == 0)
        flushPending();
}

void TreeList::flushPending()
{
    // The set is emptied before anything is announced, so rows added by code that reacts to the
    // notices start a new one and don't change the set being walked.
    const QSet<TreeListNode*> inserts = std::exchange(pendingInserts_, {});
    lastPendingInsert_ = nullptr;
    for (TreeListNode* owner : inserts) {
        if (!isExposed(owner) || owner->shown_ >= owner->childCount())
            continue;   // a parent not shown yet brings its rows along when it is shown
        // With shown_ at 2 and 5 children, rows 2 to 4 are announced and shown_ becomes 5.
        model_->beginInsertRows(model_->indexOf(owner), owner->shown_, owner->childCount() - 1);
        // Descendants of a new row get no notice of their own: their counts are raised while the
        // insertion is open, and the view finds them when it asks about the new row.
        std::function<void(TreeListNode*)> showAll = [&](TreeListNode* node) {
            node->shown_ = node->childCount();
            for (const auto& child : node->children_)
                showAll(child.get());
        };
        for (size_t i = size_t(owner->shown_); i < owner->children_.size(); ++i)
            showAll(owner->children_[i].get());
        owner->shown_ = owner->childCount();
        model_->endInsertRows();
    }
    // One changed range per parent.
    const QSet<TreeListNode*> changes = std::exchange(pendingChanges_, {});
    std::map<TreeListNode*, std::pair<int, int>> ranges;
    for (TreeListNode* node : changes) {
        if (!isExposed(node))
            continue;
        // Widens the range to cover the changed rows of one parent: rows 2, 7 and 4 become 2 to 7.
        // Unchanged rows in between are refreshed too, in exchange for a single signal.
        auto [it, added] = ranges.try_emplace(node->parent_, node->row_, node->row_);
        if (!added) {
            it->second.first = std::min(it->second.first, node->row_);
            it->second.second = std::max(it->second.second, node->row_);
        }
    }
    for (const auto& [owner, range] : ranges) {
        const QModelIndex parentIndex = model_->indexOf(owner);
        emit model_->dataChanged(model_->index(range.first, 0, parentIndex),
                                 model_->index(range.second, columnCount_ - 1, parentIndex));
    }
    if (std::exchange(pendingLayout_, false))
        scheduleDelayedItemsLayout();
}

void TreeList::nodeChanged(TreeListNode* node)
{
    // A row the view doesn't know needs no notice, as its data is read when it is first shown.
    if (!isExposed(node))
        return;
    if (isUpdating()) {
        pendingChanges_.insert(node);
        return;
    }
    const QModelIndex index = model_->indexOf(node);
    emit model_->dataChanged(index, index.siblingAtColumn(columnCount_ - 1));
    if (std::exchange(pendingLayout_, false))
        scheduleDelayedItemsLayout();
}

void TreeList::invalidateNode(TreeListNode* node)
{
    // Repaints without reporting changed data, for cases where only the look of the node differs.
    if (node && isExposed(node))
        viewport()->update(visualRect(model_->indexOf(node)));
}

bool TreeList::isExpanded(TreeListNode* node)
{
    return node && isExposed(node) && QTreeView::isExpanded(model_->indexOf(node));
}

void TreeList::setExpanded(TreeListNode* node, bool expanded)
{
    Q_ASSERT(node && node->owner_ == this);
    if (!expanded) {
        if (isExposed(node))
            collapse(model_->indexOf(node));
        return;
    }
    // Skips OnExpanding when the node is already open or has neither a button nor children.
    if (isExpanded(node) || (!node->hasChildren() && node->childCount() == 0))
        return;
    bool allow = true;
    // The handler may create the children just in time, or forbid the opening through its second
    // argument. What it throws reaches the caller; the keyboard and mouse paths wrap this call in
    // userAction.
    if (OnExpanding)
        OnExpanding(node, allow);
    if (!allow)
        return;
    ensureExposed(node);
    if (node->owner_ == this && isExposed(node))
        expand(model_->indexOf(node));
}

void TreeList::expandRecursively(TreeListNode* node)
{
    setExpanded(node, true);
    // The count is read afresh on each turn, after setExpanded, because OnExpanding may just have
    // added these children.
    for (int i = 0; i < node->childCount(); ++i)
        expandRecursively(node->child(i));
}

TreeListNode* TreeList::focusedNode() const { return nodeOf(currentIndex()); }

void TreeList::setFocusedNode(TreeListNode* node)
{
    if (node && node == focusedNode())
        return;   // already there, maybe in another of its cells
    // NoUpdate moves the focus and leaves the selection alone. Focus set from code does not pass
    // through OnChangingNode, but OnChangeNode still hears of it.
    selectionModel()->setCurrentIndex(node ? indexOf(node) : QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TreeList::setSelected(TreeListNode* node, bool selected)
{
    Q_ASSERT(node && node->owner_ == this);
    const QModelIndex index = indexOf(node);
    QItemSelectionModel::SelectionFlags command = selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    // Going straight to the selection model bypasses the view's selection mode, so single
    // selection has to be enforced here by clearing the rest.
    if (selected && !multiSelect())
        command = QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(index, command | QItemSelectionModel::Rows);
}

void TreeList::selectionMoved(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Deselected rows may be gone already: they are compared, never read.
    QSet<const void*> gone;
    for (const QModelIndex& index : deselected.indexes())
        gone.insert(index.internalPointer());
    if (!gone.isEmpty())
        dropFromSelection(gone);
    for (const QModelIndex& index : selected.indexes()) {
        TreeListNode* node = nodeOf(index);
        // A selected row arrives with one index per column; the flag lets it join the order once.
        // New rows go to the end: after A, B, C, deselecting and reselecting A gives B, C, A.
        if (node && !node->selected_) {
            node->selected_ = true;
            selectionOrder_.push_back(node);
        }
    }
}

bool TreeList::multiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

void TreeList::setMultiSelect(bool value)
{
    setSelectionMode(value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TreeList::setHideSelection(bool value)
{
    hideSelection_ = value;
    QPalette colours = palette();
    // Colours are read from the application's palette, since the list's own may already carry
    // those of an earlier call.
    const QPalette standard = QApplication::palette(this);
    // Without focus, a hidden selection is painted in the plain background and text colours;
    // otherwise it looks the same as with focus.
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     value ? standard.color(QPalette::Inactive, QPalette::Base)
                           : standard.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     value ? standard.color(QPalette::Inactive, QPalette::Text)
                           : standard.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

void TreeList::setHideFocusRect(bool value)
{
    hideFocusRect_ = value;
    viewport()->update();
}

void TreeList::setImages(std::function<QIcon(int index)> images)
{
    images_ = std::move(images);
    viewport()->update();
}

QIcon TreeList::iconOf(TreeListNode* node) const
{
    if (!images_)
        return {};
    try {
        // A handler takes precedence over the node's own index. Negative numbers mean no picture.
        const int index = OnGetImageIndex ? OnGetImageIndex(node) : node->imageIndex_;
        return index >= 0 ? images_(index) : QIcon();
    } catch (...) {
        return {};   // painting never fails; the handler reports its own faults
    }
}

TreeListNode* TreeList::nodeAt(QPoint viewportPos) const { return nodeOf(indexAt(viewportPos)); }

bool TreeList::onBranch(QPoint viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return false;
    const QRect rect = visualRect(index);
    // The branch mark sits in the one indentation step left of the cell. With a cell starting at
    // 60 and an indentation of 20, x from 40 to 59 counts.
    return viewportPos.x() < rect.left() && viewportPos.x() >= rect.left() - indentation();
}

void TreeList::userAction(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        // With no OnError set, the exception continues to whoever triggered the action.
        if (!OnError)
            throw;
        OnError(std::current_exception());
    }
}

void TreeList::keyPressEvent(QKeyEvent* event)
{
    TreeListNode* node = focusedNode();
    if (node) {
        const bool opens = node->hasChildren() || node->childCount() > 0;
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Plus:
            // When the node is already open, or has nothing to open, the key falls through to
            // QTreeView's own handling.
            if (opens && !isExpanded(node)) {
                userAction([&] { setExpanded(node, true); });
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Minus:
            if (isExpanded(node)) {
                setExpanded(node, false);
                return;
            }
            break;
        case Qt::Key_Asterisk:
            // Opens the whole branch, asking OnExpanding for each closed node that can be opened.
            userAction([&] { expandRecursively(node); });
            return;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

void TreeList::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    dragStarted_ = false;
    pressPos_ = pos;
    pressOnNode_ = event->button() == Qt::LeftButton && nodeAt(pos);
    pressOnBranch_ = event->button() == Qt::LeftButton && onBranch(pos);
    pressOnFocused_ = false;
    // A press on the branch mark opens or closes the node and ends there: focus and selection
    // stay, and the flag makes the release pass without a click.
    if (pressOnBranch_) {
        TreeListNode* node = nodeAt(pos);
        if (node->hasChildren() || node->childCount() > 0)
            userAction([&] { setExpanded(node, !isExpanded(node)); });
        pressOnNode_ = false;
        return;
    }
    if (TreeListNode* node = nodeAt(pos)) {
        // Must be noted before QTreeView moves the focus. Otherwise the first click on a row would
        // look like a click on the focused row and open its editor.
        pressOnFocused_ = editable_ && event->button() == Qt::LeftButton && node == focusedNode();
        // The handler is asked before the base class sees the press, as that is what moves the
        // focus and selection. A refused press can't start a drag either.
        if (!mayChangeTo(node)) {
            pressOnNode_ = false;
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void TreeList::mouseMoveEvent(QMouseEvent* event)
{
    if (pressOnNode_ && !dragStarted_ && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        // Set even if no drag object comes back, so the rest of this movement neither asks again
        // nor reaches QTreeView, where it could change the selection.
        dragStarted_ = true;
        pressOnNode_ = false;
        userAction([&] {
            if (DragControlObject* drag = OnStartDrag ? OnStartDrag() : nullptr)
                DragEngine::instance().start(drag);
        });
        return;
    }
    if (!dragStarted_)
        QTreeView::mouseMoveEvent(event);
}

void TreeList::mouseReleaseEvent(QMouseEvent* event)
{
    pressOnNode_ = false;
    // The release that ends a branch press or a drag is no click: it opens no editor and does not
    // call OnClick.
    if (std::exchange(pressOnBranch_, false) || std::exchange(dragStarted_, false))
        return;
    QTreeView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // Editing needs both ends of the click on the focused row, and a cell that flags reports as
    // editable, which includes OnCanEdit's answer.
    if (std::exchange(pressOnFocused_, false) && nodeOf(index) && nodeOf(index) == focusedNode()
        && (model_->flags(index) & Qt::ItemIsEditable))
        edit(index);
    if (OnClick)
        userAction(OnClick);
}

QModelIndex TreeList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = QTreeView::moveCursor(cursorAction, modifiers);
    if (!target.isValid() || mayChangeTo(nodeOf(target)))
        return target;
    // Returning the current index makes a refused key press a move to the same place.
    return currentIndex();
}

void TreeList::keyboardSearch(const QString& search)
{
    if (!OnChangingNode) {
        QTreeView::keyboardSearch(search);
        return;
    }
    // The veto must hear of the row before the focus moves there: the next shown row
    // whose caption starts with the typed text.
    if (search.isEmpty())
        return;
    const QModelIndex start = currentIndex().siblingAtColumn(0);
    QModelIndex index = start.isValid() ? indexBelow(start) : model_->index(0, 0, {});
    // The first pass runs from below the current row to the end, the second from the top. With row
    // 3 current among 0 to 5, it visits 4, 5, 0, 1, 2 and stops at 3. Without a current row, the
    // pass count ends the search.
    for (int seen = 0; seen < 2; ++seen) {
        for (; index.isValid(); index = indexBelow(index)) {
            if (index == start)
                return;
            if (nodeOf(index)->caption().startsWith(search, Qt::CaseInsensitive)) {
                // The first match settles the search; if the move is refused, no later match is
                // tried.
                if (mayChangeTo(nodeOf(index)))
                    setCurrentIndex(index);
                return;
            }
        }
        index = model_->index(0, 0, {});
    }
}

void TreeList::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    TreeListNode* node = nodeAt(pos);
    // The branch mark is left out because the press has already toggled the node; toggling here
    // too would undo it.
    if (!node || onBranch(pos) || event->button() != Qt::LeftButton)
        return;
    if (node->hasChildren() || node->childCount() > 0)
        userAction([&] { setExpanded(node, !isExpanded(node)); });
}

bool TreeList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport()) {
        if (event->type() == DragOverEvent::eventType() && OnDragOver) {
            auto* over = static_cast<DragOverEvent*>(event);
            // A drop is refused unless the handler accepts it. Without a handler, the event goes
            // on to QTreeView.
            bool accept = false;
            OnDragOver(over->dragObject(), over->pos(), over->state(), accept);
            over->setDropAccepted(accept);
            return true;
        }
        if (event->type() == DragDropEvent::eventType() && OnDragDrop) {
            auto* drop = static_cast<DragDropEvent*>(event);
            OnDragDrop(drop->dragObject(), drop->pos());
            return true;
        }
    }
    return QTreeView::eventFilter(watched, event);
}

} // namespace platform
