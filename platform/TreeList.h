#pragma once
// The tree list: a tree of captioned rows with expand buttons, shown in a QTreeView
// over an item model of its own. Each row carries an uncounted pointer for its owner.
//  - Updates: between beginUpdate and the outermost endUpdate the view hears no per-row
//    signal: rows appended below one parent reach it as one insertion, caption and
//    button changes as one changed range per parent. Removals are one removal each.
//  - Expanding: OnExpanding runs before a row opens, whatever opens it (branch click,
//    double click, Right, "+", "*", setExpanded), so its owner can load the children
//    first; loading never depends on the view being visible.
//  - Focus: OnChangeNode tells every move of the focus by the user or by code, not the
//    moves caused by removing the focused row (or an ancestor) or clearing the list.
//  - Dragging: a press on a row and a move beyond the start distance ask OnStartDrag for
//    a drag object and start the drag engine; drags over the list ask OnDragOver and
//    OnDragDrop.
//  - Columns: a row has a text per column (column 0 is its caption) and an image index,
//    used when no OnGetImageIndex answers for the list.
//  - Vetoes: OnChangingNode is asked before the user's key or click moves the focus (code's
//    setFocusedNode is not asked); raising keeps the old row, the error going to OnError.
//  - Editing: an editable list edits a cell on F2 or a click on the focused row where
//    OnCanEdit allows; the commit calls OnEdited, whose raising refuses the text. A column's
//    editor is a line edit or an editable drop-down of given items; under
//    keepEditorOnRefusal a text refused on Enter stays in the open editor with the reason
//    shown there (Esc leaves it), else the editor closes and OnError tells the reason.
//  - Removing: OnDeletingNode hears every row deleteNode, deleteChildren or clear removes,
//    children before their parent, while all of them are still there.
//  - Going: aboutToBeDestroyed comes first thing in the destructor, while every row is
//    still there; owners that hold rows or handed the list handlers detach then.

#include "platform/NodeMemory.h"

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QTreeView>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class DragControlObject;
class TreeList;
class TreeListModel;
enum class DragState;

class TreeListNode : public NodeMemory {
public:
    ~TreeListNode();
    TreeListNode(const TreeListNode&) = delete;
    TreeListNode& operator=(const TreeListNode&) = delete;

    // None for a top-level row.
    TreeListNode* parent() const;
    int index() const { return row_; }
    int childCount() const { return int(children_.size()); }
    TreeListNode* child(int index) const;
    TreeList* treeList() const { return owner_; }

    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    // Column 0 is the caption; a column without text is empty.
    QString text(int column) const;
    void setText(int column, const QString& text);
    // -1: no image.
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int index);
    // The expand button; a row with children shows one anyway.
    bool hasChildren() const { return button_; }
    void setHasChildren(bool value);
    void* data() const { return data_; }
    void setData(void* data) { data_ = data; }
    bool isSelected() const { return selected_; }

private:
    friend class TreeList;
    friend class TreeListModel;
    TreeListNode(TreeList* owner, TreeListNode* parent) : owner_(owner), parent_(parent) {}

    TreeList* owner_;
    TreeListNode* parent_;   // the invisible root for top-level rows
    int row_ = 0;
    QString caption_;
    QStringList texts_;      // columns 1 and on
    int imageIndex_ = -1;
    bool button_ = false;
    bool selected_ = false;
    void* data_ = nullptr;
    std::vector<std::unique_ptr<TreeListNode>> children_;
    int shown_ = 0;          // the first shown_ children are known to the view
};

class TreeList : public QTreeView {
    Q_OBJECT
public:
    explicit TreeList(QWidget* parent = nullptr);
    ~TreeList() override;

    // A new last child of parent, or a new last top-level row when parent is none.
    TreeListNode* addChild(TreeListNode* parent);
    // A new row before sibling, below the same parent.
    TreeListNode* insertBefore(TreeListNode* sibling);
    void deleteNode(TreeListNode* node);
    void deleteChildren(TreeListNode* node);
    void clear();
    // Puts the children of parent (none: the top level) in this order, one layout change;
    // order must hold exactly those children.
    void setChildOrder(TreeListNode* parent, const std::vector<TreeListNode*>& order);
    int columnCount() const { return columnCount_; }
    // At least one column; the header shows the captions given, none by default.
    void setColumnCount(int count);
    // The header's caption of a column (setting one beyond the count is an error).
    void setColumnCaption(int column, const QString& caption);
    QString columnCaption(int column) const { return columnCaptions_.value(column); }
    int topLevelCount() const { return root_->childCount(); }
    TreeListNode* topLevelNode(int index) const { return root_->child(index); }

    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return updateCount_ > 0; }

    bool isExpanded(TreeListNode* node);
    // Opening asks OnExpanding first.
    void setExpanded(TreeListNode* node, bool expanded);
    TreeListNode* focusedNode() const;
    // None takes the focus off every row.
    void setFocusedNode(TreeListNode* node);
    // In the order the rows were selected.
    std::vector<TreeListNode*> selectedNodes() const { return selectionOrder_; }
    int selectedCount() const { return int(selectionOrder_.size()); }
    void setSelected(TreeListNode* node, bool selected);
    bool multiSelect() const;
    void setMultiSelect(bool value);
    bool hideSelection() const { return hideSelection_; }
    void setHideSelection(bool value);
    bool hideFocusRect() const { return hideFocusRect_; }
    void setHideFocusRect(bool value);
    // Repaints one row.
    void invalidateNode(TreeListNode* node);
    bool isEditable() const { return editable_; }
    void setEditable(bool value);
    enum class EditorKind { LineEdit, DropDown };
    // The editor of the column's cells; a drop-down offers the items, that many rows at once.
    void setColumnEditor(int column, EditorKind kind, const QStringList& items = {}, int visibleRows = 8);
    EditorKind columnEditorKind(int column) const { return columnEditors_.value(column).kind; }
    QStringList columnEditorItems(int column) const { return columnEditors_.value(column).items; }
    int columnEditorRows(int column) const { return columnEditors_.value(column).visibleRows; }
    bool keepEditorOnRefusal() const { return keepEditorOnRefusal_; }
    void setKeepEditorOnRefusal(bool value) { keepEditorOnRefusal_ = value; }
    // The reason the open editor's text was refused; empty once a text is taken.
    QString editorMessage() const { return editorMessage_; }
    // Commits the open editor's text on Enter under keepEditorOnRefusal: false, with the
    // reason kept for the editor, when the text was refused.
    bool commitFromEditor(const QModelIndex& index, const QString& text);
    // Icons by image index; the index of a row comes from OnGetImageIndex, else the row's own.
    void setImages(std::function<QIcon(int index)> images);
    TreeListNode* nodeAt(QPoint viewportPos) const;
    // The row's place in the view, once the view knows the row.
    QModelIndex indexOf(TreeListNode* node);
    TreeListNode* nodeOf(const QModelIndex& index) const;

    std::function<void()> OnClick;
    std::function<void(TreeListNode* oldNode, TreeListNode* newNode)> OnChangeNode;
    // Raising refuses the user's move.
    std::function<void(TreeListNode* oldNode, TreeListNode* newNode)> OnChangingNode;
    // Without it every cell of an editable list may be edited.
    std::function<bool(TreeListNode* node, int column)> OnCanEdit;
    // Raising refuses the text; the cell keeps its own.
    std::function<void(TreeListNode* node, int column, const QString& text)> OnEdited;
    std::function<void(TreeListNode* node)> OnDeletingNode;
    std::function<void(TreeListNode* node, bool& allow)> OnExpanding;
    // The drag object of a drag starting now; none starts no drag.
    std::function<DragControlObject*()> OnStartDrag;
    std::function<void(QObject* source, QPoint pos, DragState state, bool& accept)> OnDragOver;
    std::function<void(QObject* source, QPoint pos)> OnDragDrop;
    std::function<int(TreeListNode* node)> OnGetImageIndex;
    // A failure of what the user's key or mouse started (code gets its own failures).
    std::function<void(std::exception_ptr error)> OnError;
    // Drops every handler above; an owner whose handlers reach back into it calls this
    // first in its own destructor.
    void clearHandlers();
    // Typing a caption's start; asks OnChangingNode like the other moves of the user.
    void keyboardSearch(const QString& search) override;

signals:
    void aboutToBeDestroyed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The user's key moves; code's moves do not come here.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TreeListNode;
    friend class TreeListModel;

    static void renumber(TreeListNode* owner, size_t from);
    bool isExposed(const TreeListNode* node) const;
    void ensureExposed(TreeListNode* node);
    void flushPending();
    void nodeChanged(TreeListNode* node);
    void forget(TreeListNode* node);
    void dropFromSelection(const QSet<const void*>& nodes);
    // Around removals: their focus moves are not told, their selected rows leave at the end.
    void beginRemoving();
    void endRemoving();
    void expandRecursively(TreeListNode* node);
    // Tells OnDeletingNode of node's rows below it, then of node itself unless it is the root.
    void tellDeleting(TreeListNode* node);
    // Whether the user may move the focus from the focused row to node.
    bool mayChangeTo(TreeListNode* node);
    bool mayEdit(TreeListNode* node, int column) const;
    bool commitEdit(TreeListNode* node, int column, const QString& text);
    static QString messageOf(std::exception_ptr error);
    // Runs what a user's gesture asks for; a failure goes to OnError (rethrown without one).
    void userAction(const std::function<void()>& action);
    bool onBranch(QPoint viewportPos) const;
    QIcon iconOf(TreeListNode* node) const;
    void selectionMoved(const QItemSelection& selected, const QItemSelection& deselected);

    TreeListModel* model_;
    std::unique_ptr<TreeListNode> root_;
    int updateCount_ = 0;
    QSet<TreeListNode*> pendingInserts_;
    TreeListNode* lastPendingInsert_ = nullptr;   // the parent added to pendingInserts_ last
    QSet<TreeListNode*> pendingChanges_;
    bool pendingLayout_ = false;
    int silentFocus_ = 0;
    int removing_ = 0;
    QSet<const void*> removedSelected_;
    std::vector<TreeListNode*> selectionOrder_;
    bool hideSelection_ = true;
    bool hideFocusRect_ = false;
    std::function<QIcon(int)> images_;
    QPoint pressPos_;
    bool pressOnNode_ = false;
    bool pressOnBranch_ = false;
    bool dragStarted_ = false;
    bool pressOnFocused_ = false;
    int columnCount_ = 1;
    QStringList columnCaptions_;
    bool editable_ = false;
    struct ColumnEditor {
        EditorKind kind = EditorKind::LineEdit;
        QStringList items;
        int visibleRows = 8;
    };
    QHash<int, ColumnEditor> columnEditors_;
    bool keepEditorOnRefusal_ = false;
    bool refusalToEditor_ = false;
    QString editorMessage_;
};

} // namespace platform
