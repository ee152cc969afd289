/*
 * Shows a directory's subdirectories and contents in a list view and turns mouse, keyboard and
 * drag events into operations on them. Refreshing rebuilds the list from the content controller;
 * single additions, changes and removals are applied directly. The selection exists twice, in the
 * list view and in Selection, and followSelection_ says whether changes in the former are copied
 * to the latter and reported. Updating blocks nested refreshes. Input is caught by event filters
 * on the inner views, then leads to a popup menu, to the menu's default entry or to a drag, which
 * ends with an event sent back to the list view.
 */
#include "shell/Units/ZYL_ExplorerListViewer.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDragDetect.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"
#include "platform/PopupMenu.h"
#include "shell/Units/ZYL_ExplorerImages.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Valid only because ItemOf stores a pointer of exactly this type in the item. Storing a derived
// pointer directly could give a wrong address after the trip through void*. Null stays null.
TZylDirectoryContentObject* objectOf(void* data) { return static_cast<TZylDirectoryContentObject*>(data); }

// Without a list there is no adapter, and the list view is then given a null pointer for that kind
// of image.
std::unique_ptr<TZylExplorerImages> imagesOf(TImageList* list) {
    return list ? std::make_unique<TZylExplorerImages>(list) : nullptr;
}

// Bold type is how the default entry is marked in the menu.
void makeDefault(QAction* action) {
    QFont font = action->font();
    font.setBold(true);
    action->setFont(font);
}

bool iconStyle(platform::ListViewStyle style) {
    return style == platform::ListViewStyle::LargeIcons || style == platform::ListViewStyle::SmallIcons;
}

} // namespace

TZylDirectoryContentListViewer::TZylDirectoryContentListViewer(QWidget* owner)
    : TZylDirectoryContentViewer(owner), ListView(new platform::ListView(this)) {
    resize(200, 100);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListView);
    ListView->setMultiSelect(true);
    // The end of a drag is sent to the list view, which is the drag's source, so it is watched as
    // well as the inner views.
    ListView->installEventFilter(this);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(ListView->iconView()), static_cast<QAbstractItemView*>(ListView->detailsView())}) {
        // The view itself is watched for context menu requests and its viewport for the mouse,
        // since Qt delivers mouse events in a scroll area to the viewport. Both views are set up
        // at once, so a change of style needs no new filters.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    connect(ListView, &platform::ListView::columnClicked, this, &TZylDirectoryContentListViewer::ColumnClick);
    connect(ListView, &platform::ListView::selectionChanged, this, &TZylDirectoryContentListViewer::SelectionChanged);
    // Renaming is allowed unless the controller objects. Without a controller nobody could carry
    // it out, so it is refused.
    ListView->canEdit = [this](void* data) {
        bool allow = true;
        if (const auto controller = GetContentController())
            controller->CanRename(objectOf(data), allow);
        else
            allow = false;
        return allow;
    };
    ListView->rename = [this](void* data, const QString& text) {
        TZylDirectoryContentObject* obj = objectOf(data);
        try {
            if (const auto controller = GetContentController())
                controller->RenameObject(obj, text);
        } catch (...) {
            // The editor closes with the object's own name; the error reaches the user's
            // box from the event loop, outside Qt's editing code.
            QMetaObject::invokeMethod(
                this, [error = std::current_exception()] { std::rethrow_exception(error); }, Qt::QueuedConnection);
        }
        return obj->GetName();
    };
}

// The list view is a child widget and is destroyed by the QWidget base, after this class's own
// members are gone. Its signals and callbacks are therefore cut here, or they could reach a
// half-destroyed viewer. A drag object that still exists is deleted too.
TZylDirectoryContentListViewer::~TZylDirectoryContentListViewer() {
    followSelection_ = false;
    ListView->disconnect(this);
    ListView->canEdit = nullptr;
    ListView->rename = nullptr;
    delete DragObject.data();
}

// The item carries the object's address as its data. Lookup, sorting, selection and removal all
// use that address as the key.
platform::ListViewItem TZylDirectoryContentListViewer::ItemOf(TZylDirectoryContentObject* obj) const {
    platform::ListViewItem item;
    item.caption = obj->GetName();
    item.texts = obj->GetColumns();
    item.image = obj->GetImageIndex();
    item.overlay = obj->GetOverlayIndex();
    item.state = obj->GetStateIndex();
    item.data = obj;
    return item;
}

void TZylDirectoryContentListViewer::Refresh() {
    // Loading a directory can call back into the viewer; a refresh inside a refresh would clear
    // the list while it is being filled.
    if (Updating)
        return;
    RefreshItems();
    RefreshNavigators();
}

void TZylDirectoryContentListViewer::RefreshItems() {
    Updating = true;
    followSelection_ = false;
    ListView->beginUpdate();
    // Restores the state on every way out, also when loading the directory throws. The update is
    // ended before selection following is switched on again, so changes reported by endUpdate are
    // not taken for the user's.
    struct End {
        TZylDirectoryContentListViewer* viewer;
        ~End() {
            viewer->ListView->endUpdate();
            viewer->followSelection_ = true;
            viewer->Updating = false;
        }
    } end{this};

    // Every cleared item leaves the selection too, without telling anyone: its object may
    // be on its way out.
    Selection.Clear();
    ListView->clear();
    const zyl::Ref<IZylDirectoryContentController> controller = GetContentController();
    QList<platform::ListViewColumn> columns;
    if (controller) {
        const TZylDirectoryContentColumns* defined = controller->GetColumns();
        for (int i = 0; i < defined->Count(); ++i) {
            const TZylDirectoryContentColumn* c = defined->GetItem(i);
            columns.append({c->Caption, c->Alignment, c->AutoSize, c->ImageIndex, c->MinWidth, c->MaxWidth, c->Width});
        }
    }
    ListView->setColumns(columns);
    // These members own the adapters, while the list view gets only raw pointers. They must
    // therefore live as long as the list view draws from them.
    LargeImages = imagesOf(controller ? controller->GetLargeImages() : nullptr);
    SmallImages = imagesOf(controller ? controller->GetSmallImages() : nullptr);
    StateImages = imagesOf(controller ? controller->GetStateImages() : nullptr);
    ListView->setImages(LargeImages.get(), SmallImages.get(), StateImages.get());
    TZylDirectoryObject* directory = controller ? controller->GetDirectory() : nullptr;
    if (directory) {
        // Loading happens while Updating is set. ObjectAdded then ignores objects created on the
        // way, and the loops below add each of them once.
        directory->EnsureSubDirectoriesLoaded();
        directory->EnsureContentsLoaded();
        for (TZylDirectoryContentObject* sub : directory->SubDirectoryList().Items())
            ListView->addItem(ItemOf(sub));
        for (TZylDirectoryContentObject* obj : directory->ContentList().Items()) {
            bool accept = true;
            // Without a filter everything is accepted. Subdirectories were added above and do not
            // pass through here.
            if (Filter)
                Filter(this, obj, accept);
            if (accept)
                ListView->addItem(ItemOf(obj));
        }
    }
}

void TZylDirectoryContentListViewer::ObjectAdded(TZylDirectoryContentObject* obj) {
    if (Updating)
        return;
    ListView->addItem(ItemOf(obj));
}

// An object held back by the filter is not in the list, so its changes are ignored.
void TZylDirectoryContentListViewer::ObjectChanged(TZylDirectoryContentObject* obj) {
    if (ListView->contains(obj))
        ListView->updateItem(obj, obj->GetName(), obj->GetImageIndex(), obj->GetOverlayIndex(), obj->GetStateIndex());
}

void TZylDirectoryContentListViewer::ObjectRemoved(TZylDirectoryContentObject* obj) {
    // The object may be in its destructor: only its address is used.
    Selection.Extract(obj);
    followSelection_ = false;
    ListView->removeItem(obj);
    // During a refresh following stays off; switching it on here would let the rest of the rebuild
    // report selection changes.
    followSelection_ = !Updating;
}

void TZylDirectoryContentListViewer::ClearSelection() {
    TZylDirectoryContentViewer::ClearSelection();
    // The old value is put back rather than true, so a call made while following is off does not
    // turn it on. In between, the list view's own signal is ignored, and OnSelectObject is not
    // called for the cleared items.
    const bool follow = std::exchange(followSelection_, false);
    ListView->clearSelection();
    followSelection_ = follow;
}

// Takes viewer coordinates. Empty space stands for the directory being shown, so a drop beside the
// items goes to the directory. The result is null when there is no directory either.
TZylDirectoryContentObject* TZylDirectoryContentListViewer::GetObjectAt(int x, int y) {
    if (void* data = ListView->dataAt(ListView->mapFrom(this, QPoint(x, y))))
        return objectOf(data);
    return GetDirectory();
}

// False means that the object is not listed, for example because the filter hides it. Selection is
// not touched here; it follows through the list view's signal.
bool TZylDirectoryContentListViewer::SelectObject(TZylDirectoryContentObject* obj) {
    if (!ListView->contains(obj))
        return false;
    ListView->selectItem(obj, true);
    return true;
}

// Deselected objects are handled first. Moving from A to B takes A out and reports it with false,
// then adds B and reports it with true, so a listener does not see both as selected in between.
void TZylDirectoryContentListViewer::SelectionChanged(const QList<void*>& selected, const QList<void*>& deselected) {
    if (!followSelection_)
        return;
    for (void* data : deselected) {
        TZylDirectoryContentObject* obj = objectOf(data);
        Selection.Extract(obj);
        if (OnSelectObject)
            OnSelectObject(this, obj, false);
    }
    for (void* data : selected) {
        TZylDirectoryContentObject* obj = objectOf(data);
        Selection.Add(obj);
        if (OnSelectObject)
            OnSelectObject(this, obj, true);
    }
}

// The first click on a column sorts ascending and the next one on the same column turns the order
// round. Clicking column 2 twice and then column 0 gives ascending, descending, ascending.
void TZylDirectoryContentListViewer::ColumnClick(int column) {
    if (column == SortColumn)
        SortBy(column, !SortAscending);
    else
        SortBy(column, true);
}

// Also called from the "Ordne" menu. It records the column, so a header click on that same column
// afterwards sorts descending.
void TZylDirectoryContentListViewer::SortBy(int column, bool ascending) {
    SortColumn = column;
    SortAscending = ascending;
    // The direction is passed on to Compare and not applied here; swapping the arguments as well
    // would reverse the order twice.
    ListView->sortItems([column, ascending](void* a, void* b) {
        return objectOf(a)->Compare(objectOf(b), column, ascending) < 0;
    });
}

// Rebuilt for every use, since it depends on the selection. With objects selected, the menu has
// their merged operations, which OnBuildObjectOperationList may adjust before the menu is filled.
// With nothing selected it is the view menu.
void TZylDirectoryContentListViewer::BuildPopupMenu() {
    Operations->Reset();
    TZylDirectoryContentViewerOperationsImp* ops = Operations->GetImplementor();
    if (Selection.Count() > 0) {
        ops->MergeObjectOperations(Selection.Items());
        if (OnBuildObjectOperationList)
            OnBuildObjectOperationList(this, ops->GetObjectOperations());
        ops->FillMenu(ops->GetObjectOperations(), [ops](QObject* item) { ops->ObjectMenuItemClick(item); });
        return;
    }
    AddViewMenu(ops->GetPopupMenu());
}

void TZylDirectoryContentListViewer::AddViewMenu(QMenu* popup) {
    const platform::ListViewStyle current = ListView->viewStyle();
    QMenu* view = popup->addMenu(QStringLiteral("Vis"));
    view->setObjectName(QStringLiteral("Vis"));
    auto* group = new QActionGroup(view);
    const struct {
        const char* name;
        QString caption;
        platform::ListViewStyle style;
    } styles[] = {
        {"StoreIkon", QStringLiteral("Store ikon"), platform::ListViewStyle::LargeIcons},
        {"SmaaIkon", QStringLiteral("Små ikon"), platform::ListViewStyle::SmallIcons},
        {"Liste", QStringLiteral("Liste"), platform::ListViewStyle::List},
        {"Detaljer", QStringLiteral("Detaljer"), platform::ListViewStyle::Details},
    };
    for (const auto& s : styles) {
        QAction* action = view->addAction(s.caption);
        action->setObjectName(QString::fromLatin1(s.name));
        action->setCheckable(true);
        action->setChecked(s.style == current);
        group->addAction(action);
        // The style is copied into the handler, because the local array is gone by the time the
        // user picks an entry. The loop index in the next menu is copied for the same reason.
        connect(action, &QAction::triggered, this, [this, style = s.style] { SetViewStyle(style); });
    }
    popup->addSeparator();

    QMenu* arrange = popup->addMenu(QStringLiteral("Ordne"));
    arrange->setObjectName(QStringLiteral("Ordne"));
    const QList<platform::ListViewColumn>& columns = ListView->columns();
    for (int i = 0; i < columns.size(); ++i) {
        QAction* action = arrange->addAction(QStringLiteral("etter ") + columns.at(i).caption);
        action->setObjectName(QStringLiteral("Ordne%1").arg(i));
        connect(action, &QAction::triggered, this, [this, i] { SortBy(i, true); });
    }
    arrange->addSeparator();
    QAction* automatic = arrange->addAction(QStringLiteral("Automatisk"));
    automatic->setObjectName(QStringLiteral("Automatisk"));
    automatic->setCheckable(true);
    automatic->setChecked(ListView->autoArrange());
    // Automatic arrangement and tidying move icons about, so both are offered only in the two icon
    // styles.
    automatic->setEnabled(iconStyle(current));
    connect(automatic, &QAction::triggered, this, [this] { ListView->setAutoArrange(!ListView->autoArrange()); });
    popup->addSeparator();

    QAction* tidy = popup->addAction(QStringLiteral("Rydd opp"));
    tidy->setObjectName(QStringLiteral("RyddOpp"));
    tidy->setEnabled(iconStyle(current));
    connect(tidy, &QAction::triggered, this, [this] { ListView->arrange(); });

    if (!GetDirectory())
        return;
    popup->addSeparator();
    // Used without a null test: Popup and DoubleClick both check for a controller before the menu
    // is built.
    TZylDirectoryOperations* operations = GetContentController()->GetOperations();
    QMenu* create = popup->addMenu(QStringLiteral("Ny"));
    create->setObjectName(QStringLiteral("Ny"));
    create->setEnabled(operations->Count() > 0);
    for (int i = 0; i < operations->Count(); ++i) {
        const TZylDirectoryOperation* op = operations->GetItem(i);
        if (!op->Visible)
            continue;
        // A dash as caption stands for a separator line and not for an operation.
        if (op->Caption == QLatin1String("-")) {
            create->addSeparator();
            continue;
        }
        QAction* action = create->addAction(op->Caption);
        action->setObjectName(op->Name);
        action->setEnabled(op->Enabled);
        if (op->Default)
            makeDefault(action);
        connect(action, &QAction::triggered, this, [this, name = op->Name] {
            // Looked up again: the list may have changed since the menu was built.
            const auto controller = GetContentController();
            if (!controller)
                return;
            TZylDirectoryOperations* ops = controller->GetOperations();
            if (const int index = ops->IndexOfName(name); index >= 0)
                ExecuteOperation(ops->GetItem(index));
        });
    }
}

void TZylDirectoryContentListViewer::Popup(const QPoint& screenPoint) {
    if (!GetContentController())
        return;
    BuildPopupMenu();
    platform::popupMenu(Operations->GetPopupMenu(), screenPoint);
}

// Builds the menu without showing it and triggers its default entry, so a double click does the
// same as choosing the bold line. A disabled default does nothing.
void TZylDirectoryContentListViewer::DoubleClick() {
    // A drag begun by the presses of this double click must not go on while the operation runs.
    if (platform::DragEngine::instance().isDragging())
        platform::DragEngine::instance().cancel();
    if (!GetContentController())
        return;
    BuildPopupMenu();
    QAction* item = ZylFirstDefaultMenuItem(Operations->GetPopupMenu());
    if (item && item->isEnabled())
        item->trigger();
}

// A handler of OnStartDrag may supply its own drag object. Otherwise one is made from all selected
// objects, and with nothing selected no drag starts.
void TZylDirectoryContentListViewer::StartDrag() {
    platform::DragControlObject* drag = nullptr;
    if (OnStartDrag)
        OnStartDrag(this, drag);
    if (!drag && Selection.Count() > 0) {
        auto* own = new TZylDirectoryObjectDragObject(ListView);
        for (TZylDirectoryContentObject* obj : Selection.Items())
            own->Objects.Add(obj->GetInterface());
        drag = own;
    }
    if (!drag)
        return;
    // Stored before the start, because eventFilter recognises the end of the drag by comparing
    // with this member.
    DragObject = drag;
    platform::DragEngine::instance().start(drag);
}

void TZylDirectoryContentListViewer::EndDrag(QObject* target, QPoint pos) {
    if (OnEndDrag)
        OnEndDrag(this, target, pos.x(), pos.y());
    // Deletion is deferred, since the end event being handled still refers to this object.
    if (DragObject)
        DragObject->deleteLater();
    DragObject = nullptr;
}

// The target under the pointer gives the first answer and OnDragOver may then change it. When the
// pointer leaves, or without a controller, neither is asked and the drop is refused.
void TZylDirectoryContentListViewer::DragOver(platform::DragOverEvent* event) {
    bool accept = false;
    if (GetContentController() && event->state() != platform::DragState::Leave) {
        if (TZylDirectoryContentObject* target = GetObjectAt(event->pos().x(), event->pos().y()))
            accept = target->CanAcceptDrop(event->dragObject(), GetAsyncShiftState());
        if (OnDragOver)
            OnDragOver(this, event->dragObject(), event->pos().x(), event->pos().y(), event->state(), accept);
    }
    event->setDropAccepted(accept);
}

bool TZylDirectoryContentListViewer::event(QEvent* event) {
    if (event->type() == platform::DragOverEvent::eventType()) {
        DragOver(static_cast<platform::DragOverEvent*>(event));
        return true;
    }
    if (event->type() == platform::DragDropEvent::eventType()) {
        auto* drop = static_cast<platform::DragDropEvent*>(event);
        if (GetContentController())
            Operations->DragDrop(this, drop->dragObject(), drop->pos().x(), drop->pos().y());
        // The event counts as handled even without a controller; the drop then has no effect.
        return true;
    }
    return TZylDirectoryContentViewer::event(event);
}

bool TZylDirectoryContentListViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView) {
        if (event->type() == platform::DragEndEvent::eventType()) {
            auto* end = static_cast<platform::DragEndEvent*>(event);
            // Only the viewer's own current drag is finished here; the end of any other drag is
            // swallowed without clean-up.
            if (end->dragObject() == DragObject)
                EndDrag(end->target(), end->pos());
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::ContextMenu) {
        // The mouse's request comes with the right press; the popup waits for the release.
        auto* request = static_cast<QContextMenuEvent*>(event);
        // A request from the keyboard has no button release to wait for, so its popup opens at
        // once.
        if (request->reason() != QContextMenuEvent::Mouse)
            Popup(static_cast<QWidget*>(watched)->mapToGlobal(request->pos()));
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool isViewport = widget && (widget == ListView->iconView()->viewport() ||
                                       widget == ListView->detailsView()->viewport());
    if (isViewport)
        return ViewportMouse(widget, event);
    return false;
}

bool TZylDirectoryContentListViewer::ViewportMouse(QWidget* viewport, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        TZylDirectoryContentObject* obj = objectOf(ListView->dataAt(viewport->mapTo(ListView, pos)));
        // The right press is handled entirely here and kept from the view. An object outside the
        // selection is selected first, so that the drag or popup concerns it. One already in a
        // selection of several leaves them all selected.
        if (mouse->button() == Qt::RightButton) {
            ListView->currentView()->setFocus(Qt::MouseFocusReason);
            if (obj) {
                if (!Selection.Contains(obj))
                    SelectObject(obj);
                if (DragDetectPlus(viewport, pos))
                    StartDrag();
            }
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            // Only remembered; the press goes on to the view, which does the normal selecting.
            leftPressOnItem_ = obj != nullptr;
            leftPressPos_ = pos;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The drag begins once the pointer has moved farther than Qt's drag distance, measured as
        // horizontal plus vertical movement. With a distance of 10, a move of 6 and 4 is not
        // enough, but 6 and 5 is.
        if (leftPressOnItem_ && mouse->buttons().testFlag(Qt::LeftButton) &&
            (mouse->position().toPoint() - leftPressPos_).manhattanLength() > QApplication::startDragDistance()) {
            // Cleared before the drag starts, so further movement in the same press cannot start a
            // second one.
            leftPressOnItem_ = false;
            StartDrag();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // When the right press has turned into a drag, its release belongs to the drag and
            // opens no popup.
            if (!platform::DragEngine::instance().isDragging())
                Popup(mouse->globalPosition().toPoint());
            return true;
        }
        leftPressOnItem_ = false;
        return false;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            DoubleClick();
            // Kept from the view, so that its own double-click handling does not run after the
            // operation.
            return true;
        }
        return false;
    default:
        return false;
    }
}
