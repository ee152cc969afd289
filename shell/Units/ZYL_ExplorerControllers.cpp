// The directory controller (root, registered viewers, deletion) and the content
// controller of a shown directory.
#include "shell/Units/ZYL_Explorer.h"

#include "foundation/ZYL_Errors.h"

#include <algorithm>

namespace {

// Returns a copy without the entries whose object has been destroyed. Loops over it are
// undisturbed when a viewer registers or unregisters during a callback, since that changes only
// the stored list.
QList<QObject*> liveObjects(const QList<QPointer<QObject>>& list) {
    QList<QObject*> result;
    for (const QPointer<QObject>& p : list)
        if (p)
            result.append(p.data());
    return result;
}

void removeAll(QList<QPointer<QObject>>& list, QObject* obj) {
    // Entries of destroyed objects are swept out along with obj, so the list is pruned whenever a
    // viewer leaves.
    list.removeIf([obj](const QPointer<QObject>& p) { return !p || p.data() == obj; });
}

bool contains(const QList<QPointer<QObject>>& list, QObject* obj) {
    return std::any_of(list.begin(), list.end(), [obj](const QPointer<QObject>& p) { return p.data() == obj; });
}

} // namespace

zyl::Ref<IZylDirectoryContentViewer> ZylContentViewerOf(QObject* viewer) {
    zyl::Ref<IZylDirectoryContentViewer> found;
    // The cast crosses from QObject to the interface base. A null viewer, one without that base
    // and one that doesn't answer the viewer interface all end in the throw below.
    if (auto* object = dynamic_cast<zyl::IUnknown*>(viewer))
        found = zyl::queryInterface<IZylDirectoryContentViewer>(object);
    if (!found)
        throw Exception(ZylViewerInterfaceText);
    return found;
}

// ---------------------------------------------------------------- directory controller handle

TZylInterfacedDirectoryController::TZylInterfacedDirectoryController(TZylDirectoryController* controller)
    : controller_(controller) {
    ZYL_ASSERT(controller);
}

TZylDirectoryController* TZylInterfacedDirectoryController::GetController() {
    if (!controller_)
        throw Exception(ZylObjectGoneText);
    return controller_;
}

bool TZylInterfacedDirectoryController::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylDirectoryController, zyl::IUnknown>(this, iid, out);
}

// ---------------------------------------------------------------- directory controller

TZylDirectoryController::TZylDirectoryController(QObject* owner)
    : QObject(owner), Handle(new TZylInterfacedDirectoryController(this)) {}

// The order matters: viewers leave the tree while it still exists, then let go of this controller,
// then the handle is cut off, and the tree is freed last.
TZylDirectoryController::~TZylDirectoryController() {
    if (RootDirectory)
        EmptyViewersOf(RootDirectory);
    // Viewers are detached in reverse order of registration, over a copy, so one may take itself
    // off the list during the call.
    const QList<QObject*> viewers = Viewers();
    for (auto it = viewers.rbegin(); it != viewers.rend(); ++it)
        ZylContentViewerOf(*it)->SetDirectoryController(nullptr);
    // Others may still hold a reference to the handle, so it is invalidated before this controller
    // gives up its own.
    Handle->Invalidate();
    Handle.reset();
    viewers_.clear();
    // RootDirectory is already null while the tree is being destroyed, so code that runs then
    // finds no root.
    delete std::exchange(RootDirectory, nullptr);
}

QList<QObject*> TZylDirectoryController::Viewers() const { return liveObjects(viewers_); }

void TZylDirectoryController::EmptyViewersOf(TZylDirectoryObject* root) {
    // Viewers must let go of the tree's content controllers before the tree is freed.
    for (QObject* viewer : Viewers()) {
        const zyl::Ref<IZylDirectoryContentViewer> v = ZylContentViewerOf(viewer);
        if (TZylDirectoryObject* shown = v->GetDirectory(); shown && shown->IsWithin(root))
            v->SetDirectory(nullptr);
    }
}

// Takes ownership of root: the previous tree is deleted here, and the destructor deletes the last
// one. Passing the current root returns early, as it would otherwise be freed and then stored
// again. Null leaves the controller without a tree and its viewers without a directory of the old
// one.
void TZylDirectoryController::SetRootDirectory(TZylDirectoryObject* root) {
    if (root == RootDirectory)
        return;
    ZYL_ASSERT_MSG(!root || !root->GetParent(), QStringLiteral("A root node cannot have any parents"));
    if (TZylDirectoryObject* old = std::exchange(RootDirectory, nullptr)) {
        EmptyViewersOf(old);
        delete old;
    }
    RootDirectory = root;
    if (!root)
        return;
    root->SetDirectoryController(this);
    // All viewers get the same content controller, and the local reference keeps it alive while it
    // is handed out.
    const zyl::Ref<IZylDirectoryContentController> content = root->GetContentController();
    for (QObject* viewer : Viewers())
        ZylContentViewerOf(viewer)->SetContentController(content);
}

void TZylDirectoryController::AddViewer(QObject* viewer) {
    // Checked before the list is touched, so an object without the viewer interface throws and is
    // not registered.
    const zyl::Ref<IZylDirectoryContentViewer> v = ZylContentViewerOf(viewer);
    if (contains(viewers_, viewer))
        return;
    // Registered before it is shown the root, so searches through Viewers() made during
    // SetDirectory already find it. A repeated call stops above and leaves the viewer in the
    // directory it shows.
    viewers_.append(viewer);
    v->SetDirectory(RootDirectory);
}

void TZylDirectoryController::RemoveViewer(QObject* viewer) { removeAll(viewers_, viewer); }

// Deletes in two stages: the object's own Delete decides through success, and only then is the C++
// object freed. If it refuses, or the object has no parent, obj stays alive and no viewer is told.
// After a full deletion the caller's pointer is invalid.
void TZylDirectoryController::DeleteObject(TZylDirectoryContentObject* obj) {
    bool success = false;
    obj->Delete(success);
    if (!success || !obj->GetParent())
        return;
    // Viewers inside a deleted directory go to its parent first, so none still shows it when it is
    // freed.
    if (obj->IsDirectory())
        MoveViewersOutOf(obj, obj->GetParent());
    // Removal is reported while obj is still alive, because the viewers receive the pointer.
    // Reports go out per viewer, not per content controller: two viewers sharing one controller
    // cause two reports.
    const QList<QObject*> viewers = Viewers();
    for (auto it = viewers.rbegin(); it != viewers.rend(); ++it)
        if (const zyl::Ref<IZylDirectoryContentController> content = ZylContentViewerOf(*it)->GetContentController())
            content->NotifyContent(obj, ckRemoved);
    delete obj;
}

zyl::Ref<IZylDirectoryContentController> TZylDirectoryController::FindContentController(
    TZylDirectoryObject* directory) const {
    // The first match in order of registration wins. Objects without the viewer interface are
    // passed over here instead of raising an error, and an empty reference means that no viewer
    // shows the directory.
    for (QObject* viewer : Viewers())
        if (auto* unknown = dynamic_cast<zyl::IUnknown*>(viewer))
            if (const auto v = zyl::queryInterface<IZylDirectoryContentViewer>(unknown))
                if (zyl::Ref<IZylDirectoryContentController> content = v->GetContentController();
                    content && content->GetDirectory() == directory)
                    return content;
    return {};
}

void TZylDirectoryController::MoveViewersOutOf(TZylDirectoryObject* directory) {
    // For a directory without a parent the destination is null, which leaves those viewers showing
    // nothing.
    MoveViewersOutOf(directory, directory->GetParent());
}

void TZylDirectoryController::MoveViewersOutOf(const TZylDirectoryContentObject* directory,
                                               TZylDirectoryObject* destination) {
    for (QObject* viewer : Viewers()) {
        const zyl::Ref<IZylDirectoryContentViewer> v = ZylContentViewerOf(viewer);
        if (TZylDirectoryObject* shown = v->GetDirectory(); shown && shown->IsWithin(directory))
            v->SetDirectory(destination);
    }
}

void TZylDirectoryController::NotifyNavigators(TZylDirectoryContentObject* directory, uint8_t kind) {
    for (QObject* viewer : Viewers())
        ZylContentViewerOf(viewer)->NotifyNavigators(directory, kind);
}

// ---------------------------------------------------------------- columns

TZylDirectoryContentColumn* TZylDirectoryContentColumns::Add() {
    // Each column is allocated on its own, so a returned pointer stays valid as more are added;
    // the list keeps ownership.
    items_.push_back(std::make_unique<TZylDirectoryContentColumn>());
    return items_.back().get();
}

TZylDirectoryContentColumn* TZylDirectoryContentColumns::Add(const QString& caption) {
    TZylDirectoryContentColumn* column = Add();
    column->Caption = caption;
    return column;
}

// ---------------------------------------------------------------- content controller

TZylDirectoryContentController::TZylDirectoryContentController() = default;

// Every viewer that shows this controller holds a reference to it, so none is left to
// empty when it goes.
TZylDirectoryContentController::~TZylDirectoryContentController() = default;

bool TZylDirectoryContentController::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylDirectoryContentController, zyl::IUnknown>(this, iid, out);
}

QList<QObject*> TZylDirectoryContentController::Viewers() const { return liveObjects(viewers_); }

void TZylDirectoryContentController::AddViewer(QObject* viewer) {
    const zyl::Ref<IZylDirectoryContentViewer> v = ZylContentViewerOf(viewer);
    if (contains(viewers_, viewer))
        return;
    viewers_.append(viewer);
    // Only a newly added viewer is refreshed; adding it again does nothing.
    v->Refresh();
}

void TZylDirectoryContentController::RemoveViewer(QObject* viewer) { removeAll(viewers_, viewer); }

void TZylDirectoryContentController::SetDirectory(TZylDirectoryObject* directory) {
    if (directory == Directory)
        return;
    // Stored before the image lists, since each setter may refresh the viewers and they must then
    // read the new directory. If all three lists differ, the viewers refresh four times; if none
    // does, only the final call refreshes them.
    Directory = directory;
    SetLargeImages(directory ? directory->GetLargeImages() : nullptr);
    SetSmallImages(directory ? directory->GetSmallImages() : nullptr);
    SetStateImages(directory ? directory->GetStateImages() : nullptr);
    RefreshViewers();
}

// The field comes by reference, so one routine serves all three lists; setting the same list again
// causes no refresh.
void TZylDirectoryContentController::SetImages(TImageList*& field, TImageList* list) {
    if (field == list)
        return;
    field = list;
    RefreshViewers();
}

void TZylDirectoryContentController::SetLargeImages(TImageList* list) { SetImages(LargeImages, list); }
void TZylDirectoryContentController::SetSmallImages(TImageList* list) { SetImages(SmallImages, list); }
void TZylDirectoryContentController::SetStateImages(TImageList* list) { SetImages(StateImages, list); }

void TZylDirectoryContentController::RefreshViewers() {
    for (QObject* viewer : Viewers())
        if (auto* unknown = dynamic_cast<zyl::IUnknown*>(viewer))
            if (const auto v = zyl::queryInterface<IZylDirectoryContentViewer>(unknown))
                v->Refresh();
}

void TZylDirectoryContentController::NotifyContent(TZylDirectoryContentObject* obj, uint8_t kind) {
    // A report caused by the viewers' own reactions is dropped: they see the outer one.
    if (Notifying)
        return;
    Notifying = true;
    // The destructor clears the flag on every way out. If a viewer throws without this, Notifying
    // would stay true and all later reports would be dropped.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{Notifying};
    for (QObject* viewer : Viewers()) {
        const zyl::Ref<IZylDirectoryContentViewer> v = ZylContentViewerOf(viewer);
        // Any kind other than ckAdded and ckRemoved is passed on as a change.
        if (kind == ckAdded)
            v->ObjectAdded(obj);
        else if (kind == ckRemoved)
            v->ObjectRemoved(obj);
        else
            v->ObjectChanged(obj);
    }
}

void TZylDirectoryContentController::CanRename(TZylDirectoryContentObject* obj, bool& allow) { obj->CanRename(allow); }

void TZylDirectoryContentController::RenameObject(TZylDirectoryContentObject* obj, const QString& newName) {
    obj->SetName(newName);
}

void TZylDirectoryContentController::ExecuteObjectOperation(QObject* viewer, TZylDirectoryContentObject* obj,
                                                            TZylDirectoryOperation* operation) {
    obj->ExecuteOperation(viewer, operation);
}
