// Operations and their lists, the directory drag object, and the operations object of a
// viewer with its popup menu and the drop protocol.
#include "shell/Units/ZYL_Explorer.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "platform/PopupMenu.h"

#include <QAction>

// ---------------------------------------------------------------- operation

TZylDirectoryOperation::TZylDirectoryOperation(const QString& name, const QString& caption, bool isDefault)
    : Name(name), Caption(caption), Default(isDefault) {}

void TZylDirectoryOperation::SetOwner(TZylDirectoryOperations* list) {
    // An operation belongs to one list at a time. Moving it takes it out of the old list without
    // deleting it.
    if (Owner && Owner != list)
        Owner->items_.removeAll(this);
    Owner = list;
}

// The owner is not copied, so the target stays in whatever list it is in.
void TZylDirectoryOperation::Assign(const TZylDirectoryOperation& other) {
    Name = other.Name;
    Caption = other.Caption;
    Enabled = other.Enabled;
    Visible = other.Visible;
    Default = other.Default;
}

// ---------------------------------------------------------------- operation list

TZylDirectoryOperations::~TZylDirectoryOperations() { Clear(); }

TZylDirectoryOperation* TZylDirectoryOperations::Add(TZylDirectoryOperation* op) {
    Insert(Count(), op);
    return op;
}

TZylDirectoryOperation* TZylDirectoryOperations::Add(const QString& name, const QString& caption, bool isDefault) {
    return Add(new TZylDirectoryOperation(name, caption, isDefault));
}

void TZylDirectoryOperations::Insert(int index, TZylDirectoryOperation* op) {
    // The old list must let go before this one takes hold, or both would delete the operation.
    op->SetOwner(this);
    items_.insert(index, op);
}

void TZylDirectoryOperations::Remove(TZylDirectoryOperation* op) {
    // Deletes only what this list held; an operation of another list is left alone.
    if (items_.removeAll(op) > 0)
        delete op;
}

void TZylDirectoryOperations::Clear() {
    QList<TZylDirectoryOperation*> items;
    items.swap(items_);
    qDeleteAll(items);
}

// Names are compared exactly and the first match wins, so a second operation of the same name can
// not be reached this way.
int TZylDirectoryOperations::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (items_.at(i)->Name == name)
            return i;
    return -1;
}

int TZylDirectoryOperations::DefaultIndex() const {
    for (int i = 0; i < Count(); ++i)
        if (items_.at(i)->Default)
            return i;
    return -1;
}

// Keeps what both lists offer, judged by name, and drops what the other hides. An operation stays
// default only if it is default in both. With Open (default) and Delete here, and Open (not
// default) and Rename there, only Open remains and nothing is default.
void TZylDirectoryOperations::Intersect(const TZylDirectoryOperations& other) {
    // Runs backwards because Remove shortens the list, which would make a forward loop skip an
    // entry.
    for (int i = Count() - 1; i >= 0; --i) {
        TZylDirectoryOperation* op = items_.at(i);
        const int j = other.IndexOfName(op->Name);
        if (j >= 0 && other.GetItem(j)->Visible)
            op->Default = op->Default && other.GetItem(j)->Default;
        else
            Remove(op);
    }
}

// Appends copies and does not clear first, so a caller that wants a replacement empties the list
// beforehand.
void TZylDirectoryOperations::Assign(const TZylDirectoryOperations& other) {
    for (const TZylDirectoryOperation* op : other.items_) {
        auto* copy = new TZylDirectoryOperation;
        copy->Assign(*op);
        Add(copy);
    }
}

// ---------------------------------------------------------------- drag object

TZylDirectoryObjectDragObject::TZylDirectoryObjectDragObject(QWidget* control)
    : platform::DragControlObject(control), StartShift(GetAsyncShiftState()) {}

// ---------------------------------------------------------------- operations object

namespace {

// Items leave at once but are freed later: a click handler may rebuild the very menu
// whose item it runs for.
void clearMenu(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        // Only actions the menu itself owns are freed; one that belongs elsewhere is merely taken
        // out.
        if (action->parent() == menu) {
            action->setParent(nullptr);
            action->deleteLater();
        }
    }
    // Removing a submenu's action leaves the submenu itself as a child widget of the menu, so it
    // is freed separately. Deeper menus go with their parent.
    for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        sub->setParent(nullptr);
        sub->deleteLater();
    }
}

} // namespace

TZylDirectoryContentViewerOperationsImp::TZylDirectoryContentViewerOperationsImp(QWidget* viewer)
    : Viewer(viewer), Popup(std::make_unique<TZylDirectoryContentViewerOperationsPopupMenu>()) {}

TZylDirectoryContentViewerOperationsImp::~TZylDirectoryContentViewerOperationsImp() {
    L1DebugWindow().Print(QStringLiteral("Operations dør"));
}

bool TZylDirectoryContentViewerOperationsImp::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylDirectoryContentViewerOperations, zyl::IUnknown>(this, iid, out);
}

void TZylDirectoryContentViewerOperationsImp::SetOnDropObjectOperation(TZylDirectoryOperationDropObjectsEvent event) {
    OnDropObjectOperation = std::move(event);
}

// Menu, target and object operations are emptied together, so a late click finds no operation by
// its name and does nothing. The drop operations stay until the next DragDrop clears them.
void TZylDirectoryContentViewerOperationsImp::Reset() {
    clearMenu(Popup.get());
    Popup->Target = nullptr;
    ObjectOperations->Clear();
}

void TZylDirectoryContentViewerOperationsImp::MergeObjectOperations(const QList<TZylDirectoryContentObject*>& objects) {
    ObjectOperations->Clear();
    if (objects.isEmpty())
        return;
    // Works on copies, so narrowing the list for a selection does not alter the first object's own
    // operations. The remaining objects can only take entries away, and with no objects the list
    // stays empty.
    ObjectOperations->Assign(*objects.first()->GetOperations());
    for (qsizetype i = 1; i < objects.size(); ++i)
        ObjectOperations->Intersect(*objects.at(i)->GetOperations());
}

void TZylDirectoryContentViewerOperationsImp::FillMenu(TZylDirectoryOperations* operations,
                                                       const std::function<void(QObject*)>& onClick) {
    clearMenu(Popup.get());
    for (int i = 0; i < operations->Count(); ++i) {
        const TZylDirectoryOperation* op = operations->GetItem(i);
        if (!op->Visible)
            continue;
        if (op->Caption == QLatin1String("-")) {
            // A caption of a single dash marks a separator, not an item to click.
            Popup->addSeparator()->setObjectName(op->Name);
            continue;
        }
        QAction* action = Popup->addAction(op->Caption);
        // The name is the link from an item back to its operation: click handlers look it up again
        // rather than keep a pointer that a rebuilt list would leave dangling.
        action->setObjectName(op->Name);
        action->setEnabled(op->Enabled);
        // Bold is more than looks: ZylFirstDefaultMenuItem recognises the default item by it.
        if (op->Default) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        // The handler is captured by copy because the parameter is gone by the time of a click.
        // With the action as context, the connection ends when the action is destroyed.
        QObject::connect(action, &QAction::triggered, action, [onClick, action] { onClick(action); });
    }
}

void TZylDirectoryContentViewerOperationsImp::DropMenuItemClick(QObject* sender) {
    auto* action = qobject_cast<QAction*>(sender);
    ZYL_ASSERT(action);
    ZYL_ASSERT(action->parent() == Popup.get());
    const int index = DropOperations.IndexOfName(action->objectName());
    if (index < 0)
        return;
    // The description of the drop is rebuilt from the members, as the one DragDrop used was local
    // to that call. A foreign source takes precedence over the explorer's own objects.
    TZylDroppedObjects dropped;
    if (ForeignSource)
        dropped.ForeignSource = ForeignSource;
    else
        dropped.Objects = &Dropped;
    ExecuteDropOperation(Popup->Target, dropped, DropOperations.GetItem(index));
}

void TZylDirectoryContentViewerOperationsImp::ObjectMenuItemClick(QObject* sender) {
    auto* action = qobject_cast<QAction*>(sender);
    ZYL_ASSERT(action);
    // Acts as a gate only: without a handler assigned clicks are ignored, but the handler is not
    // called from here.
    if (!OnObjectOperation)
        return;
    const int index = ObjectOperations->IndexOfName(action->objectName());
    if (index < 0)
        return;
    // The viewer is known only as a widget, so its interface is found by a cross cast. A viewer
    // that is gone or lacks the interface ends the click quietly.
    auto* unknown = dynamic_cast<zyl::IUnknown*>(Viewer.data());
    const auto viewer = unknown ? zyl::queryInterface<IZylDirectoryContentViewerBase>(unknown)
                                : zyl::Ref<IZylDirectoryContentViewerBase>();
    if (!viewer)
        return;
    TZylDirectoryOperation* op = ObjectOperations->GetItem(index);
    // A target means the menu was opened for one object; without one the operation goes to the
    // viewer as a whole.
    if (Popup->Target)
        viewer->ExecuteObjectOperation(Popup->Target, op);
    else
        viewer->ExecuteOperation(op);
}

void TZylDirectoryContentViewerOperationsImp::ExecuteDropOperation(TZylDirectoryContentObject* target,
                                                                   const TZylDroppedObjects& dropped,
                                                                   TZylDirectoryOperation* operation) {
    if (!target) {
        L1DebugWindow().Print(QStringLiteral("Ingen objekt"));
        return;
    }
    // The event handler comes first and can claim the drop by setting handled; otherwise the
    // target object carries it out itself.
    bool handled = false;
    if (OnDropObjectOperation)
        OnDropObjectOperation(this, target, dropped, operation, handled);
    if (!handled)
        target->ExecuteDropOperation(Viewer, operation, dropped);
}

void TZylDirectoryContentViewerOperationsImp::DragDrop(QObject* sender, platform::DragControlObject* source, int x,
                                                       int y) {
    // Gives the keys held at the moment of the drop. The mouse button may be up by then, so it is
    // added below from the start of the drag.
    TShiftState shift = GetAsyncShiftState();
    bool handled = false;
    // The drop point is relative to the viewer, while the popup needs screen coordinates.
    const QPoint screenPoint = Viewer ? Viewer->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    if (OnDragDrop) {
        OnDragDrop(this, source, x, y, handled);
        if (handled)
            return;
    }
    auto* explorerDrag = qobject_cast<TZylDirectoryObjectDragObject*>(source);
    // A right-button drag dropped with Ctrl held thus ends as right plus Ctrl and leads to the
    // menu. A foreign source has no recorded button and counts as a left drag.
    if (explorerDrag)
        shift |= explorerDrag->StartShift & (ssLeft | ssRight | ssMiddle);
    else
        shift |= ssLeft;

    auto* unknown = dynamic_cast<zyl::IUnknown*>(Viewer.data());
    const auto viewer = unknown ? zyl::queryInterface<IZylDirectoryContentViewerBase>(unknown)
                                : zyl::Ref<IZylDirectoryContentViewerBase>();
    TZylDirectoryContentObject* target = viewer ? viewer->GetObjectAt(x, y) : nullptr;
    // These members outlast the call because a menu click may need them later, so what the
    // previous drop left has to go first.
    DropOperations.Clear();
    Dropped.Clear();
    ForeignSource = nullptr;
    TZylDroppedObjects dropped;
    if (explorerDrag) {
        // The drag carries weak handles. If an object was freed during the drag, GetObject throws
        // and the drop ends before any operation runs.
        for (int i = 0; i < explorerDrag->Objects.Count(); ++i)
            Dropped.Add(explorerDrag->Objects.GetItem(i)->GetObject());
        dropped.Objects = &Dropped;
    } else {
        ForeignSource = source;
        dropped.ForeignSource = source;
    }
    if (target)
        target->GetDropOperations(&DropOperations, dropped, shift);

    // Without a target there are no operations, so the index is -1, the menu stays empty and
    // nothing is shown or executed.
    const int defaultIndex = DropOperations.DefaultIndex();
    // A right drag always asks, even if a default exists; a left drag asks only when there is
    // none. A left drag with a default at index 1 runs operation 1 at once.
    if (shift.testFlag(ssRight) || defaultIndex < 0) {
        FillMenu(&DropOperations, [this](QObject* item) { DropMenuItemClick(item); });
        Popup->Target = target;
        if (!Popup->actions().isEmpty())
            platform::popupMenu(Popup.get(), screenPoint);
    } else if (shift.testFlag(ssLeft)) {
        ExecuteDropOperation(target, dropped, DropOperations.GetItem(defaultIndex));
    }
}

// Searches depth first in menu order, so a bold item in an early submenu beats a bold one after it
// at the top level. An entry that opens a submenu is never returned itself, and null means no
// default was found.
QAction* ZylFirstDefaultMenuItem(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = ZylFirstDefaultMenuItem(sub))
                return found;
        } else if (!action->isSeparator() && action->font().bold()) {
            return action;
        }
    }
    return nullptr;
}
