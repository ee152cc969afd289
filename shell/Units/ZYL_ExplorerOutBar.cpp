/*
 * Shows each directory group as a single-column icon list inside a tool box, and keeps two
 * selections in step: the one in the list widget and the Selection that operations work on. The
 * content controller supplies the directory and images, Refresh turns them into items, and the
 * ObjectAdded, ObjectChanged and ObjectRemoved calls adjust those items one by one. Mouse and drag
 * events enter through eventFilter and event, change the selection, then build the popup menu or
 * run its default item. The bar pushes its settings down to its groups, and a group's popup sends
 * changes back up through the bar.
 */
#include "shell/Units/ZYL_ExplorerOutBar.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylImageList.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"
#include "platform/KeyboardState.h"
#include "platform/PopupMenu.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const QColor kGroupBackground(128, 128, 128);

// Reads back the address AddItem stored under Qt::UserRole. The item does not own the object, so
// the pointer is good only while the object lives. A null item, or one without data, gives null.
TZylDirectoryContentObject* objectOf(const QListWidgetItem* item) {
    return item ? reinterpret_cast<TZylDirectoryContentObject*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// The checked state is set without running the choice: callers connect to triggered, which
// setChecked does not emit. A null group leaves the action as an independent tick, while grouped
// actions exclude one another.
QAction* addChoice(QMenu* menu, QActionGroup* group, const char* name, const QString& caption, bool checked) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setChecked(checked);
    if (group)
        group->addAction(action);
    return action;
}

} // namespace

// ---------------------------------------------------------------- group list view

TZylDirectoryDCOutBarVertListView::TZylDirectoryDCOutBarVertListView(QWidget* owner)
    : TZylDirectoryContentViewer(owner), List(new QListWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(List);
    List->setFrameShape(QFrame::NoFrame);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setDragEnabled(false);
    List->setMovement(QListView::Static);
    List->setResizeMode(QListView::Adjust);
    List->setWordWrap(true);
    QPalette palette = List->palette();
    palette.setColor(QPalette::Base, kGroupBackground);
    palette.setColor(QPalette::Window, kGroupBackground);
    palette.setColor(QPalette::Text, Qt::white);
    List->setPalette(palette);
    // Needs List in place and runs before any images are known, so it sets mode and flow but
    // leaves the icon size alone.
    SetViewStyle(TZylOutBarViewStyle::LargeIcons);
    // Qt delivers an item view's mouse and context menu events to its viewport, so a filter on
    // List itself would miss them.
    List->viewport()->installEventFilter(this);
    connect(List, &QListWidget::itemSelectionChanged, this, &TZylDirectoryDCOutBarVertListView::SelectionChanged);
    // A double click also produces a click first. Testing the same flag in opposite ways in these
    // two handlers makes one gesture activate once, whichever mode is set.
    connect(List, &QListWidget::itemClicked, this, [this] {
        if (ExecuteOnClick)
            Activate();
    });
    connect(List, &QListWidget::itemDoubleClicked, this, [this] {
        if (!ExecuteOnClick)
            Activate();
    });
}

TZylDirectoryDCOutBarVertListView::~TZylDirectoryDCOutBarVertListView() {
    // List is a child widget and is destroyed by the QWidget destructor, after this class's own
    // part is gone. Cutting its signals here keeps a late selection change from reaching members
    // that no longer exist.
    followSelection_ = false;
    List->disconnect(this);
}

void TZylDirectoryDCOutBarVertListView::SetHideDirectories(bool hide) {
    // Setting the same value again costs no reload; a real change rebuilds the whole list, because
    // hidden directories have no items to show or hide.
    if (hide == HideDirectories)
        return;
    HideDirectories = hide;
    Refresh();
}

void TZylDirectoryDCOutBarVertListView::SetViewStyle(TZylOutBarViewStyle style) {
    ViewStyle = style;
    const bool large = style == TZylOutBarViewStyle::LargeIcons;
    // Icon mode on its own flows left to right and wraps. The flow and wrapping set next keep both
    // styles in one column.
    List->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    List->setFlow(QListView::TopToBottom);
    List->setWrapping(false);
    TImageList* images = large ? LargeImages : SmallImages;
    if (images)
        List->setIconSize(QSize(images->Width(), images->Height()));
    // Existing items hold icons from the other image list and must be given new ones. During
    // Refresh the list is already empty here, so the loop does nothing.
    for (int i = 0; i < List->count(); ++i)
        ShowImages(List->item(i), objectOf(List->item(i)));
}

// A linear search that compares addresses and never dereferences obj, which is what lets
// ObjectRemoved use it for an object being destroyed. Returns null when the object is not shown.
QListWidgetItem* TZylDirectoryDCOutBarVertListView::ItemOf(TZylDirectoryContentObject* obj) const {
    for (int i = 0; i < List->count(); ++i)
        if (objectOf(List->item(i)) == obj)
            return List->item(i);
    return nullptr;
}

void TZylDirectoryDCOutBarVertListView::ShowImages(QListWidgetItem* item, TZylDirectoryContentObject* obj) const {
    TImageList* images = ViewStyle == TZylOutBarViewStyle::LargeIcons ? LargeImages : SmallImages;
    const int index = obj->GetImageIndex();
    // An index outside the image list gives an empty icon. With 3 images, index 2 shows the last
    // one, while -1 and 3 both leave the item without a picture.
    item->setIcon(images && index >= 0 && index < images->Count() ? images->Icon(index) : QIcon());
}

void TZylDirectoryDCOutBarVertListView::AddItem(TZylDirectoryContentObject* obj) {
    auto* item = new QListWidgetItem(obj->GetName());
    // Only the address is kept, so ObjectRemoved must be called before the object's memory is
    // reused; otherwise the item would point at something else.
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(obj)));
    item->setForeground(Qt::white);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ShowImages(item, obj);
    List->addItem(item);
}

void TZylDirectoryDCOutBarVertListView::Refresh() {
    const zyl::Ref<IZylDirectoryContentController> controller = GetContentController();
    // Loading the directory further down may call back into this viewer, and the flag stops a
    // second rebuild from starting inside the first.
    if (Refreshing || !controller)
        return;
    Refreshing = true;
    followSelection_ = false;
    // The destructor restores both flags on every way out, including an exception thrown while the
    // directory loads. Without it the list would stop following the selection and ignore later
    // refreshes.
    struct End {
        TZylDirectoryDCOutBarVertListView* view;
        ~End() {
            view->followSelection_ = true;
            view->Refreshing = false;
        }
    } end{this};
    // Cleared items leave the selection without telling anyone: their objects may be going.
    Selection.Clear();
    List->clear();
    // A controller without images of its own leaves the list's images as they were.
    if (TImageList* large = controller->GetLargeImages())
        LargeImages = large;
    if (TImageList* small = controller->GetSmallImages())
        SmallImages = small;
    // Must follow the takeover of the images, since the icon size is read from them, and precede
    // AddItem so that new items appear in the right mode.
    SetViewStyle(ViewStyle);
    if (TZylDirectoryObject* directory = controller->GetDirectory()) {
        // Both lists are loaded before either is read. Sub-directories are added first and so
        // stand above the contents.
        directory->EnsureSubDirectoriesLoaded();
        directory->EnsureContentsLoaded();
        if (!HideDirectories)
            for (TZylDirectoryContentObject* sub : directory->SubDirectoryList().Items())
                AddItem(sub);
        for (TZylDirectoryContentObject* obj : directory->ContentList().Items())
            AddItem(obj);
    }
    RefreshNavigators();
}

void TZylDirectoryDCOutBarVertListView::ObjectAdded(TZylDirectoryContentObject* obj) {
    // Objects reported while Refresh is loading are picked up by its own loops afterwards; adding
    // them here too would show them twice.
    if (Refreshing || (HideDirectories && obj->IsDirectory()))
        return;
    AddItem(obj);
}

void TZylDirectoryDCOutBarVertListView::ObjectChanged(TZylDirectoryContentObject* obj) {
    if (QListWidgetItem* item = ItemOf(obj)) {
        item->setText(obj->GetName());
        ShowImages(item, obj);
    }
}

void TZylDirectoryDCOutBarVertListView::ObjectRemoved(TZylDirectoryContentObject* obj) {
    // The object may be in its destructor: only its address is used.
    Selection.Extract(obj);
    followSelection_ = false;
    // Deleting a QListWidgetItem also takes it out of its list, and deleting null does nothing
    // when the object was not shown. The selection change this may emit is ignored, as Selection
    // has already dropped the object.
    delete ItemOf(obj);
    // A removal in the middle of Refresh must leave following switched off; the end of Refresh
    // turns it on again.
    followSelection_ = !Refreshing;
}

void TZylDirectoryDCOutBarVertListView::ExecuteOperation(TZylDirectoryOperation* operation) {
    // Handles first: the handler may free selected objects.
    QList<zyl::Ref<IZylDirectoryContentObject>> handles;
    for (TZylDirectoryContentObject* obj : Selection.Items())
        handles.append(obj->GetInterface());
    bool handled = false;
    if (const TZylOperationEvent onOperation = GetOnOperation())
        onOperation(this, operation, handled);
    // The controller gets the operation as a whole only if the handler left handled false. The
    // loop over the single objects runs in either case.
    if (!handled)
        if (const zyl::Ref<IZylDirectoryContentController> controller = GetContentController())
            controller->ExecuteOperation(this, operation);
    for (const auto& handle : handles) {
        TZylDirectoryContentObject* obj = nullptr;
        // GetObject throws when the object behind the handle is gone, and that object is skipped.
        // One that survives but was deselected by the handler is skipped by the Contains test.
        try {
            obj = handle->GetObject();
        } catch (const Exception&) {
            continue;
        }
        if (Selection.Contains(obj))
            ExecuteObjectOperation(obj, operation);
    }
}

void TZylDirectoryDCOutBarVertListView::ClearSelection() {
    TZylDirectoryContentViewer::ClearSelection();
    // The former value is put back rather than true, so a call made while following is already off
    // does not switch it on too early.
    const bool follow = std::exchange(followSelection_, false);
    List->clearSelection();
    followSelection_ = follow;
}

TZylDirectoryContentObject* TZylDirectoryDCOutBarVertListView::GetObjectAt(int x, int y) {
    // Coordinates arrive relative to this widget, while itemAt expects viewport coordinates. Empty
    // space yields no item and so counts as the directory itself, which is what makes a drop there
    // a drop on the directory.
    if (TZylDirectoryContentObject* obj = objectOf(List->itemAt(List->viewport()->mapFrom(this, QPoint(x, y)))))
        return obj;
    return GetDirectory();
}

bool TZylDirectoryDCOutBarVertListView::SelectObject(TZylDirectoryContentObject* obj) {
    QListWidgetItem* item = ItemOf(obj);
    if (!item)
        return false;
    // Selection is not touched here: the widget's signal leads to SelectionChanged, which fills it
    // before this call returns, provided followSelection_ is on.
    List->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    return true;
}

void TZylDirectoryDCOutBarVertListView::SelectionChanged() {
    if (!followSelection_)
        return;
    // Rebuilt from the widget each time instead of being adjusted, so nothing stale can remain
    // from the previous selection.
    Selection.Clear();
    for (QListWidgetItem* item : List->selectedItems()) {
        TZylDirectoryContentObject* obj = objectOf(item);
        ZYL_ASSERT_MSG(obj != nullptr, QStringLiteral("Listeelementet viser ikke et innholdsobjekt"));
        Selection.Add(obj);
    }
}

void TZylDirectoryDCOutBarVertListView::BuildPopupMenu() {
    // Starts from a reset menu, so entries of an earlier selection do not pile up. With nothing
    // selected the popup holds just the settings.
    Operations->Reset();
    TZylDirectoryContentViewerOperationsImp* ops = Operations->GetImplementor();
    if (Selection.Count() > 0) {
        ops->MergeObjectOperations(Selection.Items());
        ops->FillMenu(ops->GetObjectOperations(), [ops](QObject* item) { ops->ObjectMenuItemClick(item); });
    }
    AddSettingsMenu(ops->GetPopupMenu());
}

void TZylDirectoryDCOutBarVertListView::AddSettingsMenu(QMenu* popup) {
    popup->addSeparator();
    // The choices change the whole bar; a list on its own changes itself.
    QPointer<TZylDirectoryDCOutBar> bar = Bar;
    QMenu* view = popup->addMenu(QStringLiteral("Vis"));
    view->setObjectName(QStringLiteral("Vis"));
    auto* styles = new QActionGroup(view);
    const bool large = ViewStyle == TZylOutBarViewStyle::LargeIcons;
    // The guarded pointer is tested when the choice is made, not when the menu is built. If the
    // bar has gone by then, the change applies to this list alone.
    const auto setStyle = [this, bar](TZylOutBarViewStyle style) {
        if (bar)
            bar->SetViewStyle(style);
        else
            SetViewStyle(style);
    };
    connect(addChoice(view, styles, "StoreIkon", QStringLiteral("Store ikon"), large), &QAction::triggered, this,
            [setStyle] { setStyle(TZylOutBarViewStyle::LargeIcons); });
    connect(addChoice(view, styles, "SmaaIkon", QStringLiteral("Små ikon"), !large), &QAction::triggered, this,
            [setStyle] { setStyle(TZylOutBarViewStyle::SmallIcons); });
    view->addSeparator();
    // The tick means shown, the opposite of the field. With HideDirectories true the entry is
    // unticked, and choosing it passes false, which brings the directories back.
    connect(addChoice(view, nullptr, "VisKataloger", QStringLiteral("Vis kataloger"), !HideDirectories),
            &QAction::triggered, this, [this, bar] {
                if (bar)
                    bar->SetHideDirectories(!HideDirectories);
                else
                    SetHideDirectories(!HideDirectories);
            });

    QMenu* activate = popup->addMenu(QStringLiteral("Aktiviser"));
    activate->setObjectName(QStringLiteral("Aktiviser"));
    auto* clicks = new QActionGroup(activate);
    const auto setClick = [this, bar](bool on) {
        if (bar)
            bar->SetExecuteOnClick(on);
        else
            SetExecuteOnClick(on);
    };
    connect(addChoice(activate, clicks, "Enkeltklikk", QStringLiteral("Enkeltklikk"), ExecuteOnClick),
            &QAction::triggered, this, [setClick] { setClick(true); });
    connect(addChoice(activate, clicks, "Dobbeltklikk", QStringLiteral("Dobbeltklikk"), !ExecuteOnClick),
            &QAction::triggered, this, [setClick] { setClick(false); });
}

void TZylDirectoryDCOutBarVertListView::Activate() {
    if (!GetContentController())
        return;
    BuildPopupMenu();
    // Activation goes through the same menu the user would see, so a click does what the popup's
    // default entry does. A missing or disabled default entry means nothing happens.
    QAction* item = ZylFirstDefaultMenuItem(Operations->GetPopupMenu());
    if (item && item->isEnabled())
        item->trigger();
}

void TZylDirectoryDCOutBarVertListView::DragOver(platform::DragOverEvent* event) {
    bool accept = false;
    if (event->state() != platform::DragState::Leave) {
        // The object under the pointer gives the first answer, using the modifier keys held at
        // this moment. OnDragOver receives that answer by reference and may overrule it either
        // way. On Leave neither is asked and the drop is refused.
        if (TZylDirectoryContentObject* target = GetObjectAt(event->pos().x(), event->pos().y()))
            accept = target->CanAcceptDrop(event->dragObject(), GetAsyncShiftState());
        if (OnDragOver)
            OnDragOver(this, event->dragObject(), event->pos().x(), event->pos().y(), event->state(), accept);
    }
    event->setDropAccepted(accept);
}

bool TZylDirectoryDCOutBarVertListView::event(QEvent* event) {
    if (event->type() == platform::DragOverEvent::eventType()) {
        DragOver(static_cast<platform::DragOverEvent*>(event));
        return true;
    }
    if (event->type() == platform::DragDropEvent::eventType()) {
        auto* drop = static_cast<platform::DragDropEvent*>(event);
        Operations->DragDrop(this, drop->dragObject(), drop->pos().x(), drop->pos().y());
        return true;
    }
    return TZylDirectoryContentViewer::event(event);
}

// Returning true swallows the event and false lets the list handle it. A left press on an item is
// passed on, so the widget does its own selecting and emits the click signals.
bool TZylDirectoryDCOutBarVertListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != List->viewport())
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QListWidgetItem* item = List->itemAt(mouse->position().toPoint());
        if (!item) {
            // A press on empty space means the directory itself: nothing stays selected.
            ClearSelection();
            return true;
        }
        // Selecting on the press means the item is already current when the context menu request
        // arrives.
        if (mouse->button() == Qt::RightButton) {
            SelectObject(objectOf(item));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(event);
        // The item must be selected before BuildPopupMenu, which reads Selection. A request that
        // hits no item leaves the selection as it is.
        if (QListWidgetItem* item = List->itemAt(request->pos()))
            SelectObject(objectOf(item));
        if (!GetContentController())
            return true;
        BuildPopupMenu();
        platform::popupMenu(Operations->GetPopupMenu(), List->viewport()->mapToGlobal(request->pos()));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- bar

TZylDirectoryDCOutBar::TZylDirectoryDCOutBar(QWidget* owner) : QToolBox(owner) {
    Color = palette().color(QPalette::Window);
}

TZylDirectoryDCOutBarVertListView* TZylDirectoryDCOutBar::CreateGroup(const QString& caption, int index) {
    // Owned by the bar's owner as the group's page.
    auto* view = new TZylDirectoryDCOutBarVertListView(this);
    // The settings are handed over before the page is inserted. They matter even at their
    // defaults: a new list activates on single click, while the bar starts with ExecuteOnClick
    // false, so the group ends up needing a double click.
    view->SetBar(this);
    view->SetViewStyle(ViewStyle);
    view->SetHideDirectories(HideDirectories);
    view->SetExecuteOnClick(ExecuteOnClick);
    insertItem(index, view, caption);
    return view;
}

TZylDirectoryDCOutBarVertListView* TZylDirectoryDCOutBar::GetGroupView(int index) const {
    // Gives null for an index out of range and also for a page that is not a list view.
    return qobject_cast<TZylDirectoryDCOutBarVertListView*>(widget(index));
}

void TZylDirectoryDCOutBar::RemoveGroup(int index) {
    QWidget* page = widget(index);
    // QToolBox only takes the page out and does not delete it. The pointer is fetched first
    // because after the removal the same index means the following page.
    removeItem(index);
    delete page;
}

template <class Apply>
void TZylDirectoryDCOutBar::forEachGroup(Apply apply) {
    // Pages that are not list views are skipped, so apply never receives null.
    for (int i = 0; i < count(); ++i)
        if (TZylDirectoryDCOutBarVertListView* view = GetGroupView(i))
            apply(view);
}

void TZylDirectoryDCOutBar::SetColor(const QColor& color) {
    Color = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TZylDirectoryDCOutBar::SetViewStyle(TZylOutBarViewStyle style) {
    ViewStyle = style;
    forEachGroup([style](TZylDirectoryDCOutBarVertListView* view) { view->SetViewStyle(style); });
}

void TZylDirectoryDCOutBar::SetExecuteOnClick(bool on) {
    ExecuteOnClick = on;
    forEachGroup([on](TZylDirectoryDCOutBarVertListView* view) { view->SetExecuteOnClick(on); });
}

void TZylDirectoryDCOutBar::SetHideDirectories(bool hide) {
    HideDirectories = hide;
    // Each group compares the value with its own, so only those that differ reload.
    forEachGroup([hide](TZylDirectoryDCOutBarVertListView* view) { view->SetHideDirectories(hide); });
}

bool TZylDirectoryDCOutBar::event(QEvent* event) {
    if (event->type() == platform::DragOverEvent::eventType()) {
        auto* over = static_cast<platform::DragOverEvent*>(event);
        bool accept = false;
        // Without a handler the answer stays false and the bar refuses every drop. Leave is
        // answered without asking the handler.
        if (OnDragOver && over->state() != platform::DragState::Leave)
            OnDragOver(this, over->dragObject(), over->pos().x(), over->pos().y(), over->state(), accept);
        over->setDropAccepted(accept);
        return true;
    }
    if (event->type() == platform::DragDropEvent::eventType()) {
        auto* drop = static_cast<platform::DragDropEvent*>(event);
        if (OnDragDrop)
            OnDragDrop(this, drop->dragObject(), drop->pos().x(), drop->pos().y());
        return true;
    }
    return QToolBox::event(event);
}
