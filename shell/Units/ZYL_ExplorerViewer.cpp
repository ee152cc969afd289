// The abstract content viewer and the base navigator.
#include "shell/Units/ZYL_Explorer.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"

// ---------------------------------------------------------------- viewer

TZylDirectoryContentViewer::TZylDirectoryContentViewer(QWidget* owner)
    : QWidget(owner), Operations(new TZylDirectoryContentViewerOperationsImp(this)) {}

TZylDirectoryContentViewer::~TZylDirectoryContentViewer() {
    // Works on a copy, since each SetContentViewer(nullptr) calls back into RemoveNavigator and
    // changes Navigators during the loop. This must happen here, while the object can still be
    // cast to its viewer interface.
    const QList<TZylDirectoryNavigator*> navigators = GetNavigators();
    for (auto it = navigators.rbegin(); it != navigators.rend(); ++it)
        (*it)->SetContentViewer(nullptr);
    // Controllers keep plain lists of their viewers: leave both explicitly.
    Selection.Clear();
    // The field is null before RemoveViewer runs, so a callback from the controller finds none
    // set. The exchanged reference keeps the controller alive until the call is done.
    if (ContentController)
        std::exchange(ContentController, nullptr)->RemoveViewer(this);
    if (DirectoryController)
        DirectoryController->RemoveViewer(this);
}

bool TZylDirectoryContentViewer::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylDirectoryContentViewer, IZylDirectoryContentViewerBase, zyl::IUnknown>(this, iid,
                                                                                                           out);
}

void TZylDirectoryContentViewer::SetContentController(const zyl::Ref<IZylDirectoryContentController>& controller) {
    L1DebugWindow().Print(QStringLiteral("Setter ContentController"));
    // The parameter is a reference and may refer to the very field overwritten below, or to one
    // that changes while the old controller lets go. The copy holds the new controller through all
    // of that.
    const zyl::Ref<IZylDirectoryContentController> keep = controller;
    if (const zyl::Ref<IZylDirectoryContentController> old = ContentController)
        old->RemoveViewer(this);
    // Stored before AddViewer, so a controller that calls back at once finds itself already in
    // place. With null there is no such call, and the viewer refreshes itself.
    ContentController = keep;
    if (keep)
        keep->AddViewer(this);
    else
        Refresh();
    if (OnDirectoryChanged)
        OnDirectoryChanged(this);
    L1DebugWindow().Print(QStringLiteral("Har satt ContentController"));
}

void TZylDirectoryContentViewer::SetDirectoryController(TZylDirectoryController* controller) {
    // The old controller is left first, so the viewer is never registered with two. Passing null
    // just leaves.
    if (DirectoryController)
        DirectoryController->RemoveViewer(this);
    DirectoryController = controller;
    if (controller)
        controller->AddViewer(this);
}

void TZylDirectoryContentViewer::AddNavigator(TZylDirectoryNavigator* navigator) {
    // A navigator is entered once however often it is added; otherwise it would be notified twice
    // for each change.
    for (const auto& n : Navigators)
        if (n == navigator)
            return;
    Navigators.append(navigator);
}

void TZylDirectoryContentViewer::RemoveNavigator(TZylDirectoryNavigator* navigator) {
    // Entries whose navigator has been destroyed have become null and are swept out on the same
    // pass.
    Navigators.removeIf([navigator](const QPointer<TZylDirectoryNavigator>& n) { return !n || n == navigator; });
}

// Returns a fresh list without destroyed navigators. The loops that notify them run over this
// copy, so a navigator may join or leave meanwhile without upsetting the iteration.
QList<TZylDirectoryNavigator*> TZylDirectoryContentViewer::GetNavigators() const {
    QList<TZylDirectoryNavigator*> result;
    for (const auto& n : Navigators)
        if (n)
            result.append(n.data());
    return result;
}

TZylDirectoryObject* TZylDirectoryContentViewer::GetDirectory() {
    return ContentController ? ContentController->GetDirectory() : nullptr;
}

void TZylDirectoryContentViewer::SetDirectory(TZylDirectoryObject* directory) {
    L1DebugWindow().Print(QStringLiteral("Setter katalog"));
    // The selection belongs to the directory being left, so it goes before the controller changes.
    ClearSelection();
    if (!directory) {
        SetContentController(nullptr);
    } else {
        const zyl::Ref<IZylDirectoryContentController> controller = directory->GetContentController();
        // Asking for the directory already shown clears the selection but does not detach and
        // attach the controller again, which would also fire OnDirectoryChanged.
        if (controller != ContentController)
            SetContentController(controller);
    }
    L1DebugWindow().Print(QStringLiteral("Har satt katalog"));
}

void TZylDirectoryContentViewer::NotifyNavigators(TZylDirectoryContentObject* directory, uint8_t kind) {
    for (TZylDirectoryNavigator* navigator : GetNavigators())
        navigator->ObjectNotify(directory, kind);
}

void TZylDirectoryContentViewer::RefreshNavigators() {
    for (TZylDirectoryNavigator* navigator : GetNavigators())
        navigator->Refresh();
}

void TZylDirectoryContentViewer::ExecuteOperation(TZylDirectoryOperation* operation) {
    // Handles first: OnOperation may free selected objects (the explorer's delete does).
    QList<zyl::Ref<IZylDirectoryContentObject>> handles;
    for (TZylDirectoryContentObject* obj : Selection.Items())
        handles.append(obj->GetInterface());
    bool handled = false;
    if (OnOperation)
        OnOperation(this, operation, handled);
    if (!handled && ContentController)
        ContentController->ExecuteOperation(this, operation);
    // Runs from the last selected object to the first. With A, B and C selected, C is handled
    // first.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        TZylDirectoryContentObject* obj = nullptr;
        // The handle outlives its object and GetObject throws once that is gone, so freed objects
        // are passed over. The Contains test then leaves out those that are alive but no longer
        // selected.
        try {
            obj = (*it)->GetObject();
        } catch (const Exception&) {
            continue;
        }
        if (Selection.Contains(obj))
            ExecuteObjectOperation(obj, operation);
    }
}

void TZylDirectoryContentViewer::ExecuteObjectOperation(TZylDirectoryContentObject* obj,
                                                        TZylDirectoryOperation* operation) {
    // The handler set through SetOnObjectOperation comes first, and the controller acts only if
    // handled stays false. Each object starts again from false, so handling one does not cover the
    // next.
    bool handled = false;
    if (const TZylOperationObjectEvent event = Operations->GetOnObjectOperation())
        event(this, obj, operation, handled);
    if (!handled && ContentController)
        ContentController->ExecuteObjectOperation(this, obj, operation);
}

void TZylDirectoryContentViewer::ClearSelection() { Selection.Clear(); }

TZylDirectoryContentObject* TZylDirectoryContentViewer::GetObjectAt(int, int) { return GetDirectory(); }

void TZylDirectoryContentViewer::SetFilter(TZylDirectoryFilterEvent filter) {
    Filter = std::move(filter);
    // The filter takes effect through a refresh; setting an empty one goes the same way.
    Refresh();
}

void TZylDirectoryContentViewer::SetOnObjectOperation(TZylOperationObjectEvent event) {
    Operations->SetOnObjectOperation(std::move(event));
}

// ---------------------------------------------------------------- navigator

TZylDirectoryNavigator::TZylDirectoryNavigator(QWidget* owner) : QWidget(owner) { resize(50, 50); }

TZylDirectoryNavigator::~TZylDirectoryNavigator() {
    // ContentViewer turns null by itself when the widget is destroyed, so a navigator that
    // outlives its viewer has nothing to sign off from.
    if (ContentViewer)
        if (auto* unknown = dynamic_cast<zyl::IUnknown*>(ContentViewer.data()))
            if (const auto viewer = zyl::queryInterface<IZylDirectoryContentViewer>(unknown))
                viewer->RemoveNavigator(this);
}

void TZylDirectoryNavigator::SetContentViewer(QWidget* viewer) {
    if (ContentViewer)
        if (auto* unknown = dynamic_cast<zyl::IUnknown*>(ContentViewer.data()))
            if (const auto old = zyl::queryInterface<IZylDirectoryContentViewer>(unknown))
                old->RemoveNavigator(this);
    // Cleared before the new viewer is looked up. If that lookup throws, the navigator is left
    // without a viewer instead of pointing at one that no longer lists it.
    ContentViewer = nullptr;
    if (!viewer)
        return;
    const zyl::Ref<IZylDirectoryContentViewer> v = ZylContentViewerOf(viewer);
    // The pointer is stored before the viewer is told, so Viewer() already answers with the new
    // one if AddNavigator calls back.
    ContentViewer = viewer;
    v->AddNavigator(this);
}

zyl::Ref<IZylDirectoryContentViewer> TZylDirectoryNavigator::Viewer() const {
    return ContentViewer ? ZylContentViewerOf(ContentViewer.data()) : zyl::Ref<IZylDirectoryContentViewer>();
}

void TZylDirectoryNavigator::GoUp() {
    const zyl::Ref<IZylDirectoryContentViewer> viewer = Viewer();
    if (!viewer || !viewer->GetContentController())
        return;
    TZylDirectoryObject* target = nullptr;
    if (TZylDirectoryObject* shown = viewer->GetDirectory())
        target = shown->GetParent();
    // Falls back to the root when nothing is shown or the shown directory has no parent. Going up
    // from the top therefore stays at the root, and without a directory controller nothing
    // happens.
    if (!target && viewer->GetDirectoryController())
        target = viewer->GetDirectoryController()->GetRootDirectory();
    if (target)
        viewer->SetDirectory(target);
}

void TZylDirectoryNavigator::GoToFirstSubDirectory() {
    const zyl::Ref<IZylDirectoryContentViewer> viewer = Viewer();
    ZYL_ASSERT_MSG(viewer && viewer->GetDirectoryController(), QStringLiteral("No DirectoryController assigned"));
    TZylDirectoryObject* target = nullptr;
    if (TZylDirectoryObject* shown = viewer->GetDirectory()) {
        // Tested first because index 0 exists only when the count is at least 1. The exception
        // leaves the viewer on its present directory.
        if (shown->GetSubDirectoryCount() == 0)
            throw Exception(ZylNoSubDirectoriesText);
        target = shown->GetSubDirectory(0);
    } else {
        // With no directory shown yet, the first step down is to the root itself, not to one of
        // its children.
        target = viewer->GetDirectoryController()->GetRootDirectory();
    }
    viewer->SetDirectory(target);
}
