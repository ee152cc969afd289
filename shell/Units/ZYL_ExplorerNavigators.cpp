// The up button, the path combo box and the directory tree.
#include "shell/Units/ZYL_ExplorerNavigators.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDragDetect.h"
#include "foundation/ZylImageList.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"
#include "platform/PopupMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {


// The layout belongs to owner and has zero margins, so child covers owner completely and follows
// its later resizes.
void fill(QWidget* owner, QWidget* child) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

// A folder with an arrow pointing up, drawn once.
QIcon upGlyph() {
    QPixmap picture(15, 13);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(128, 128, 0));
    painter.setBrush(QColor(255, 255, 128));
    // An outline one pixel wide makes the rectangle one pixel larger each way: x 0 to 10 and y 4
    // to 12, which ends on the last row of the 13-pixel picture.
    painter.drawRect(0, 4, 10, 8);
    painter.drawRect(0, 2, 4, 2);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    const QPoint arrow[] = {{11, 0}, {14, 4}, {8, 4}};
    painter.drawPolygon(arrow, 3);
    painter.drawLine(11, 4, 11, 9);
    painter.drawLine(11, 9, 6, 9);
    return QIcon(picture);
}

// The object behind a weak handle; null once it is gone.
TZylDirectoryContentObject* alive(const zyl::Ref<IZylDirectoryContentObject>& handle) {
    if (!handle)
        return nullptr;
    // An Exception from GetObject becomes null here, so callers need a single test for an unset
    // handle and a lost object. Exceptions of other types pass through.
    try {
        return handle->GetObject();
    } catch (const Exception&) {
        return nullptr;
    }
}

// Tree nodes keep the weak handle of their directory and its address for look-ups.
class DirectoryNode : public QTreeWidgetItem {
public:
    // The indicator is forced on because children are not read until the node is expanded; without
    // it an unread directory would offer nothing to open. Text and flags are set before the node
    // joins a tree, so no itemChanged is raised for them.
    explicit DirectoryNode(TZylDirectoryObject* directory) : Key(directory), Handle(directory->GetInterface()) {
        setText(0, directory->GetName());
        setFlags(flags() | Qt::ItemIsEditable);
        setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // Serves as the look-up key in Nodes and is compared, not dereferenced; the object itself is
    // reached through Handle, which can tell when it is gone.
    const TZylDirectoryContentObject* Key;
    zyl::Ref<IZylDirectoryContentObject> Handle;
};

// A tree whose in-place editing asks first.
class NavigatorTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<bool(QTreeWidgetItem*)> canEdit;

protected:
    // User triggers such as the edit key or a click on the selected node ask canEdit first.
    // NoEditTriggers marks an edit started from code and skips the question. Returning false
    // leaves the node unedited.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        if (trigger != NoEditTriggers && canEdit && !canEdit(itemFromIndex(index)))
            return false;
        return QTreeWidget::edit(index, trigger, event);
    }
};

// Shows an error from the event loop, outside Qt's own code.
void raiseLater(QObject* context, std::exception_ptr error) {
    // The exception_ptr keeps the error alive after the catch block that took it has ended. The
    // queued call is tied to context and is dropped if context is destroyed before the event loop
    // reaches it.
    QMetaObject::invokeMethod(context, [error] { std::rethrow_exception(error); }, Qt::QueuedConnection);
}

} // namespace

// ---------------------------------------------------------------- up button

TZylDirectoryNavigatorUpBtn::TZylDirectoryNavigatorUpBtn(QWidget* owner)
    : TZylDirectoryNavigator(owner), Button(new QToolButton(this)) {
    resize(21, 21);
    fill(this, Button);
    Button->setAutoRaise(true);
    Button->setIcon(upGlyph());
    Button->setIconSize(QSize(15, 13));
    connect(Button, &QToolButton::clicked, this, [this] { GoUp(); });
}

// ---------------------------------------------------------------- path combo box

TZylDirectoryNavigatorComboBox::TZylDirectoryNavigatorComboBox(QWidget* owner)
    : TZylDirectoryNavigator(owner), ComboBox(new QComboBox(this)) {
    resize(145, 21);
    fill(this, ComboBox);
    // The activated signal is raised by a user's choice and not by setCurrentIndex, so Refresh can
    // set the current row without navigating again.
    connect(ComboBox, &QComboBox::activated, this, &TZylDirectoryNavigatorComboBox::Choose);
}

// Two spaces per level, starting with two for the root: index 0 gives 2 spaces and index 2 gives
// 6.
QString TZylDirectoryNavigatorComboBox::Indented(int index, const QString& name) {
    return QString(2 * (index + 1), QLatin1Char(' ')) + name;
}

// Follows the parents up from the viewer's directory and prepends each one, so the root comes
// first. For a path A, B, C the rows are 0, 1, 2 and row 2 becomes current. Rows and Entries must
// stay in step, since Choose and ObjectNotify use one index for both.
void TZylDirectoryNavigatorComboBox::Refresh() {
    const zyl::Ref<IZylDirectoryContentViewer> viewer = Viewer();
    ZYL_ASSERT_MSG(viewer, QStringLiteral("No ContentViewer assigned"));
    QList<TZylDirectoryObject*> path;
    for (TZylDirectoryObject* d = viewer->GetDirectory(); d; d = d->GetParent())
        path.prepend(d);
    const QSignalBlocker blocker(ComboBox);
    ComboBox->clear();
    Entries.clear();
    for (int i = 0; i < path.size(); ++i) {
        ComboBox->addItem(Indented(i, path.at(i)->GetName()));
        Entries.append({path.at(i), path.at(i)->GetInterface()});
    }
    // With no directory the path is empty and the index is -1, which leaves the combo box without
    // a current row.
    ComboBox->setCurrentIndex(int(path.size()) - 1);
}

// Does nothing for an index outside Entries or for a directory that has since gone, so a stale row
// cannot lead the viewer to a dead object.
void TZylDirectoryNavigatorComboBox::Choose(int index) {
    const zyl::Ref<IZylDirectoryContentViewer> viewer = Viewer();
    if (!viewer || index < 0 || index >= Entries.size())
        return;
    if (auto* directory = dynamic_cast<TZylDirectoryObject*>(alive(Entries.at(index).handle)))
        viewer->SetDirectory(directory);
}

// Finds the row by address alone, so directories outside the shown path are ignored without being
// touched.
void TZylDirectoryNavigatorComboBox::ObjectNotify(TZylDirectoryContentObject* directory, uint8_t kind) {
    int index = -1;
    for (int i = 0; i < Entries.size() && index < 0; ++i)
        if (Entries.at(i).key == directory)
            index = i;
    if (index < 0)
        return;
    if (kind == ckNameChanged) {
        const QSignalBlocker blocker(ComboBox);
        ComboBox->setItemText(index, Indented(index, directory->GetName()));
    } else if (kind == ckRemoved && index > 0) {
        // When a directory on the path goes, the viewer moves to its parent, the row above. In A,
        // B, C the removal of B (index 1) chooses A (index 0), even though C was current. The root
        // has no row above it and is left alone.
        Choose(index - 1);
    }
}

// ---------------------------------------------------------------- tree

TZylDirectoryNavigatorTreeView::TZylDirectoryNavigatorTreeView(QWidget* owner)
    : TZylDirectoryNavigator(owner), TreeView(new NavigatorTree(this)), SelectionTimer(new QTimer(this)),
      Menus(new TZylDirectoryContentViewerOperationsImp(this)) {
    resize(97, 121);
    fill(this, TreeView);
    TreeView->setHeaderHidden(true);
    TreeView->setIconSize(QSize(16, 16));
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Right clicks are handled in ViewportMouse, which opens the popup on release, so Qt's own
    // context menu handling is switched off.
    TreeView->setContextMenuPolicy(Qt::PreventContextMenu);
    // Two filters are needed because the events arrive at different widgets: the end of a drag at
    // the tree, the mouse events at its viewport.
    TreeView->installEventFilter(this);
    TreeView->viewport()->installEventFilter(this);
    // Renaming needs a viewer, a living directory and a content controller. The controller is then
    // handed allow as true and can veto by clearing it.
    static_cast<NavigatorTree*>(TreeView)->canEdit = [this](QTreeWidgetItem* node) {
        const zyl::Ref<IZylDirectoryContentViewer> viewer = Viewer();
        TZylDirectoryObject* directory = DirectoryOf(node);
        if (!viewer || !directory || !viewer->GetContentController())
            return false;
        bool allow = true;
        viewer->GetContentController()->CanRename(directory, allow);
        return allow;
    };
    // Each change of the current node restarts the wait, so moving through the tree with the arrow
    // keys does not open every directory passed. Changes at 0, 200 and 400 ms give one timeout, at
    // about 900 ms.
    SelectionTimer->setSingleShot(true);
    SelectionTimer->setInterval(500);
    connect(SelectionTimer, &QTimer::timeout, this, &TZylDirectoryNavigatorTreeView::SelectionSettled);
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] {
        // Refresh sets the current node to match the viewer; starting the timer for that would
        // send the viewer back to where it already is.
        if (!Loading)
            SelectionTimer->start();
    });
    connect(TreeView, &QTreeWidget::itemExpanded, this, &TZylDirectoryNavigatorTreeView::Expanded);
    // itemChanged is raised for changes made by code as well as by the user, which is why the
    // methods here block the tree's signals around their own changes to nodes already in it.
    connect(TreeView, &QTreeWidget::itemChanged, this, &TZylDirectoryNavigatorTreeView::Renamed);
}

TZylDirectoryNavigatorTreeView::~TZylDirectoryNavigatorTreeView() {
    SelectionTimer->stop();
    // The child widgets are destroyed after this destructor has run and the members are gone.
    // Signals and filtered events from their teardown must not reach this object by then.
    TreeView->disconnect(this);
    TreeView->removeEventFilter(this);
    TreeView->viewport()->removeEventFilter(this);
    delete DragObject.data();
}

bool TZylDirectoryNavigatorTreeView::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylDirectoryContentViewerBase, zyl::IUnknown>(this, iid, out);
}

TZylDirectoryContentViewerOperationsPopupMenu* TZylDirectoryNavigatorTreeView::GetPopupMenu() const {
    return Menus->GetPopupMenu();
}

// The static cast relies on NewNode being the source of the tree's nodes. The result is null for a
// null node and for a directory that no longer exists, so callers must test it.
TZylDirectoryObject* TZylDirectoryNavigatorTreeView::DirectoryOf(QTreeWidgetItem* node) const {
    auto* own = static_cast<DirectoryNode*>(node);
    return own ? dynamic_cast<TZylDirectoryObject*>(alive(own->Handle)) : nullptr;
}

// Takes the icon from the parent's small images, or from the directory's own when it is a root; an
// image index outside the list leaves the node without an icon. The node is entered in Nodes at
// once, so callers check that the directory has none yet and then put the node into the tree.
QTreeWidgetItem* TZylDirectoryNavigatorTreeView::NewNode(TZylDirectoryObject* directory) {
    auto* node = new DirectoryNode(directory);
    if (TImageList* images = directory->GetParent() ? directory->GetParent()->GetSmallImages()
                                                   : directory->GetSmallImages())
        if (directory->GetImageIndex() >= 0 && directory->GetImageIndex() < images->Count())
            node->setIcon(0, images->Icon(directory->GetImageIndex()));
    Nodes.insert(directory, node);
    return node;
}

// Drops the node and its sub-tree from the look-up before Qt frees them.
void TZylDirectoryNavigatorTreeView::Forget(QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i)
        Forget(node->child(i));
    const auto* own = static_cast<DirectoryNode*>(node);
    // The entry is removed only while it still points to this node, so a newer node for the same
    // address would keep its entry.
    if (Nodes.value(own->Key) == node)
        Nodes.remove(own->Key);
    // These are plain pointers and would dangle once the node is freed.
    if (PopupNode == node)
        PopupNode = nullptr;
    if (PressedNode == node)
        PressedNode = nullptr;
}

// Can be called repeatedly: sub-directories that already have a node are skipped, so nodes added
// earlier by ObjectNotify are not doubled.
void TZylDirectoryNavigatorTreeView::AddChildNodes(QTreeWidgetItem* node) {
    TZylDirectoryObject* directory = DirectoryOf(node);
    ZYL_ASSERT_MSG(directory, QStringLiteral("Node has no data"));
    const int count = directory->GetSubDirectoryCount();
    QList<QTreeWidgetItem*> added;
    for (int i = 0; i < count; ++i) {
        TZylDirectoryObject* sub = directory->GetSubDirectory(i);
        if (!Nodes.contains(sub))
            added.append(NewNode(sub));
    }
    const QSignalBlocker blocker(TreeView);
    node->addChildren(added);
}

void TZylDirectoryNavigatorTreeView::Expanded(QTreeWidgetItem* node) {
    if (!DirectoryOf(node))
        return;
    AddChildNodes(node);
    // Reading the directory showed that it has no sub-directories, so the arrow goes away and the
    // node closes again. ObjectNotify brings the arrow back when one is added.
    if (node->childCount() == 0) {
        const QSignalBlocker blocker(TreeView);
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        node->setExpanded(false);
    }
}

void TZylDirectoryNavigatorTreeView::Refresh() {
    const zyl::Ref<IZylDirectoryContentViewer> viewer = Viewer();
    ZYL_ASSERT_MSG(viewer, QStringLiteral("No ContentViewer assigned"));
    QList<TZylDirectoryObject*> path;
    for (TZylDirectoryObject* d = viewer->GetDirectory(); d; d = d->GetParent())
        path.prepend(d);
    if (path.isEmpty())
        return;
    Loading = true;
    // Clears Loading on every way out, including an exception; a flag left on would stop the tree
    // from ever navigating again.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{Loading};
    // A root seen for the first time is added as a further top-level node; those already present
    // stay.
    QTreeWidgetItem* node = Nodes.value(path.first());
    if (!node) {
        node = NewNode(path.first());
        const QSignalBlocker blocker(TreeView);
        TreeView->addTopLevelItem(node);
    }
    // Walks down from the root and reads a level only when the next directory on the path has no
    // node yet. Each node found must be a child of the one before it, which the assertion checks.
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (!Nodes.contains(path.at(i)))
            AddChildNodes(node);
        QTreeWidgetItem* next = Nodes.value(path.at(i));
        ZYL_ASSERT_MSG(next && next->parent() == node, QStringLiteral("Node does not exist in controller"));
        node = next;
    }
    // Opens the ancestors but not the node itself. Opening them raises itemExpanded, so Expanded
    // also fills in the siblings along the path.
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    TreeView->setCurrentItem(node);
}

void TZylDirectoryNavigatorTreeView::ObjectNotify(TZylDirectoryContentObject* directory, uint8_t kind) {
    // Every node is found by address: a directory being destroyed has already left its
    // parent, so no walk down from the root would reach it.
    const QSignalBlocker blocker(TreeView);
    switch (kind) {
    case ckNameChanged:
        if (QTreeWidgetItem* node = Nodes.value(directory))
            node->setText(0, directory->GetName());
        break;
    case ckAdded: {
        auto* sub = dynamic_cast<TZylDirectoryObject*>(directory);
        QTreeWidgetItem* parentNode = Nodes.value(directory->GetParent());
        // A new directory whose parent has no node is skipped; AddChildNodes picks it up when that
        // parent is read.
        if (sub && parentNode && !Nodes.contains(sub)) {
            parentNode->addChild(NewNode(sub));
            parentNode->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        break;
    }
    case ckRemoved:
        if (QTreeWidgetItem* node = Nodes.value(directory)) {
            // Forget has to come first, while the sub-tree can still be walked. Signals are
            // blocked here, so a change of current node caused by the delete does not start the
            // navigation timer.
            Forget(node);
            delete node;
        }
        break;
    default:
        break;
    }
}

TZylDirectoryContentObject* TZylDirectoryNavigatorTreeView::GetObjectAt(int x, int y) {
    // The position is relative to this widget, while itemAt expects viewport coordinates.
    const QPoint point = TreeView->viewport()->mapFrom(this, QPoint(x, y));
    QTreeWidgetItem* node = TreeView->itemAt(point);
    return node ? DirectoryOf(node) : nullptr;
}

// OnObjectOperation is asked first and ends the matter by setting handled. Otherwise exploring
// goes to the viewer and deleting to its directory controller, both doing nothing when these are
// missing, and other operations go to the object itself.
void TZylDirectoryNavigatorTreeView::ExecuteObjectOperation(TZylDirectoryContentObject* obj,
                                                            TZylDirectoryOperation* operation) {
    bool handled = false;
    if (OnObjectOperation)
        OnObjectOperation(this, obj, operation, handled);
    const zyl::Ref<IZylDirectoryContentViewer> viewer = Viewer();
    if (handled)
        return;
    if (operation->Name == kZylDirectoryOperationExplore) {
        if (viewer)
            viewer->SetDirectory(dynamic_cast<TZylDirectoryObject*>(obj));
    } else if (operation->Name == kZylDirectoryOperationDelete) {
        if (viewer && viewer->GetDirectoryController())
            viewer->GetDirectoryController()->DeleteObject(obj);
    } else {
        obj->ExecuteOperation(this, operation);
    }
}

void TZylDirectoryNavigatorTreeView::SelectionSettled() {
    TZylDirectoryObject* directory = DirectoryOf(TreeView->currentItem());
    if (!directory)
        return;
    TZylDirectoryOperations* operations = directory->GetOperations();
    const int index = operations->IndexOfName(kZylDirectoryOperationExplore);
    if (index >= 0) {
        ExecuteObjectOperation(directory, operations->GetItem(index));
        return;
    }
    TZylDirectoryOperation temporary(kZylDirectoryOperationExplore, QString());
    ExecuteObjectOperation(directory, &temporary);
}

void TZylDirectoryNavigatorTreeView::Renamed(QTreeWidgetItem* node) {
    TZylDirectoryObject* directory = DirectoryOf(node);
    const zyl::Ref<IZylDirectoryContentViewer> viewer = Viewer();
    if (!directory || !viewer || !viewer->GetContentController())
        return;
    const QString typed = node->text(0);
    const QString old = directory->GetName();
    // Changes that leave the text equal to the name, such as a new icon, end here.
    if (typed == old)
        return;
    const QPointer<TZylDirectoryNavigatorTreeView> self(this);
    // The rename may destroy the directory or this widget, so both are checked again before the
    // node's text is set.
    const zyl::Ref<IZylDirectoryContentObject> handle = directory->GetInterface();
    try {
        directory->AssignName(typed);
        viewer->GetContentController()->RenameObject(directory, typed);
    } catch (...) {
        // The old name goes back before the user sees why.
        if (alive(handle))
            directory->AssignName(old);
        // Throwing from here would unwind through the tree's signal emission, so the error is
        // posted to the event loop instead.
        raiseLater(this, std::current_exception());
    }
    if (self && alive(handle)) {
        const QSignalBlocker blocker(TreeView);
        // Reading the name back covers both outcomes: the name the directory now has after a
        // success, the old one after a failure.
        node->setText(0, directory->GetName());
    }
}

void TZylDirectoryNavigatorTreeView::Popup(const QPoint& viewportPoint) {
    PopupNode = TreeView->itemAt(viewportPoint);
    TZylDirectoryObject* directory = DirectoryOf(PopupNode);
    if (!directory)
        return;
    ObjectOperations.Clear();
    // The operations are copied into a member because the menu handler looks them up by name when
    // an item is chosen, so the list must outlive this call.
    ObjectOperations.Assign(*directory->GetOperations());
    const zyl::Ref<IZylDirectoryContentObject> handle = directory->GetInterface();
    // The handler holds the handle rather than the directory, which may vanish while the menu is
    // open; the choice then does nothing.
    Menus->FillMenu(&ObjectOperations, [this, handle](QObject* item) {
        const int index = ObjectOperations.IndexOfName(item->objectName());
        if (index < 0)
            return;
        if (TZylDirectoryContentObject* target = alive(handle))
            ExecuteObjectOperation(target, ObjectOperations.GetItem(index));
    });
    TZylDirectoryContentViewerOperationsPopupMenu* menu = Menus->GetPopupMenu();
    menu->Target = directory;
    if (!menu->actions().isEmpty())
        platform::popupMenu(menu, TreeView->viewport()->mapToGlobal(viewportPoint));
}

// A drag object from OnStartDrag takes precedence. Otherwise the directory of PressedNode is
// dragged, so ViewportMouse must record that node before calling this; with neither, no drag
// starts.
void TZylDirectoryNavigatorTreeView::StartDrag() {
    platform::DragControlObject* drag = nullptr;
    if (OnStartDrag)
        OnStartDrag(this, drag);
    if (!drag) {
        TZylDirectoryObject* directory = DirectoryOf(PressedNode);
        if (!directory)
            return;
        auto* own = new TZylDirectoryObjectDragObject(TreeView);
        own->Objects.Add(directory->GetInterface());
        drag = own;
    }
    // Stored before the start, because eventFilter recognises the end of the drag by comparing
    // with this pointer.
    DragObject = drag;
    platform::DragEngine::instance().start(drag);
}

void TZylDirectoryNavigatorTreeView::ExecuteDropOperation(TZylDirectoryContentObject* target,
                                                          TZylDirectoryOperation* operation) {
    if (!target)
        return;
    TZylDroppedObjects dropped;
    // Points at the member list that DragDrop filled, since a choice from the menu can come after
    // DragDrop's own locals are gone.
    dropped.Objects = &Dropped;
    bool handled = false;
    if (OnDropObjectOperation)
        OnDropObjectOperation(this, target, dropped, operation, handled);
    if (!handled)
        target->ExecuteDropOperation(this, operation, dropped);
}

void TZylDirectoryNavigatorTreeView::DragDrop(QObject* source, QPoint pos) {
    TShiftState shift = GetAsyncShiftState();
    bool handled = false;
    if (OnDragDrop)
        OnDragDrop(this, source, pos.x(), pos.y(), handled);
    auto* explorerDrag = qobject_cast<TZylDirectoryObjectDragObject*>(source);
    if (handled || !explorerDrag)
        return;
    Dropped.Clear();
    // Objects that disappeared during the drag are left out of the drop.
    for (int i = 0; i < explorerDrag->Objects.Count(); ++i)
        if (TZylDirectoryContentObject* obj = alive(explorerDrag->Objects.GetItem(i)))
            Dropped.Add(obj);
    TZylDirectoryContentObject* target = GetObjectAt(pos.x(), pos.y());
    DropOperations.Clear();
    // The mouse button is normally up again by the time of the drop, so the button comes from the
    // start of the drag, added to the state read now.
    shift |= explorerDrag->StartShift & (ssLeft | ssRight | ssMiddle);
    TZylDroppedObjects dropped;
    dropped.Objects = &Dropped;
    if (target)
        target->GetDropOperations(&DropOperations, dropped, shift);
    const int defaultIndex = DropOperations.DefaultIndex();
    // A drag with the right button, or one without a default operation, offers the menu; a left
    // drag runs the default at once. Over empty space DropOperations was cleared and not refilled,
    // so there is nothing to offer.
    if (shift.testFlag(ssRight) || defaultIndex < 0) {
        const zyl::Ref<IZylDirectoryContentObject> handle = target ? target->GetInterface() : nullptr;
        Menus->FillMenu(&DropOperations, [this, handle](QObject* item) {
            const int index = DropOperations.IndexOfName(item->objectName());
            if (index >= 0)
                ExecuteDropOperation(alive(handle), DropOperations.GetItem(index));
        });
        TZylDirectoryContentViewerOperationsPopupMenu* menu = Menus->GetPopupMenu();
        menu->Target = target;
        if (!menu->actions().isEmpty()) {
            PopupNode = TreeView->itemAt(TreeView->viewport()->mapFrom(this, pos));
            platform::popupMenu(menu, mapToGlobal(pos));
        }
    } else if (shift.testFlag(ssLeft)) {
        ExecuteDropOperation(target, DropOperations.GetItem(defaultIndex));
    } else {
        // Reached when there is a default operation but neither the left nor the right button is
        // known, as with a middle-button drag; nothing is dropped.
        L1DebugWindow().Print(QStringLiteral("Ingen musknapp"));
    }
}

bool TZylDirectoryNavigatorTreeView::event(QEvent* event) {
    if (event->type() == platform::DragOverEvent::eventType()) {
        auto* over = static_cast<platform::DragOverEvent*>(event);
        bool accept = false;
        if (over->state() != platform::DragState::Leave &&
            qobject_cast<TZylDirectoryObjectDragObject*>(over->dragObject())) {
            // The object under the pointer gives the first answer, and OnDragOver can then change
            // it through accept. Foreign drags and the Leave state skip both and stay refused.
            if (TZylDirectoryContentObject* target = GetObjectAt(over->pos().x(), over->pos().y()))
                accept = target->CanAcceptDrop(over->dragObject(), GetAsyncShiftState());
            if (OnDragOver)
                OnDragOver(this, over->dragObject(), over->pos().x(), over->pos().y(), accept);
        }
        over->setDropAccepted(accept);
        return true;
    }
    if (event->type() == platform::DragDropEvent::eventType()) {
        auto* drop = static_cast<platform::DragDropEvent*>(event);
        DragDrop(drop->dragObject(), drop->pos());
        return true;
    }
    return TZylDirectoryNavigator::event(event);
}

bool TZylDirectoryNavigatorTreeView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeView) {
        if (event->type() == platform::DragEndEvent::eventType()) {
            auto* end = static_cast<platform::DragEndEvent*>(event);
            // The end of some other drag is swallowed without touching DragObject.
            if (end->dragObject() == DragObject) {
                if (OnEndDrag)
                    OnEndDrag(this, end->target(), end->pos().x(), end->pos().y());
                // OnEndDrag runs while the drag object still exists. Deletion is deferred because
                // the event being handled still refers to it.
                DragObject->deleteLater();
                DragObject = nullptr;
            }
            return true;
        }
        return false;
    }
    if (watched == TreeView->viewport())
        return ViewportMouse(event);
    return false;
}

bool TZylDirectoryNavigatorTreeView::ViewportMouse(QEvent* event) {
    QWidget* viewport = TreeView->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        PressedNode = TreeView->itemAt(pos);
        if (mouse->button() == Qt::RightButton) {
            // A right press either becomes a drag here or is left for the release to open the
            // popup. In both cases the tree does not see the press, so the current node stays as
            // it is.
            if (PressedNode && DragDetectPlus(viewport, pos))
                StartDrag();
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            LeftPressOnNode = PressedNode != nullptr;
            LeftPressPos = pos;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The distance is the sum of both axes and must exceed the limit: with a limit of 10, a
        // move of 6 across and 5 down (11) starts the drag, 5 and 5 does not.
        if (LeftPressOnNode && mouse->buttons().testFlag(Qt::LeftButton) &&
            (mouse->position().toPoint() - LeftPressPos).manhattanLength() > QApplication::startDragDistance()) {
            // Cleared first, so one press starts at most one drag.
            LeftPressOnNode = false;
            StartDrag();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        LeftPressOnNode = false;
        if (mouse->button() == Qt::RightButton) {
            // A release that belongs to a running drag must not open the popup as well.
            if (!platform::DragEngine::instance().isDragging())
                Popup(mouse->position().toPoint());
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
