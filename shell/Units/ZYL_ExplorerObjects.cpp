// The explorer's object model: object lists, weak handles, content objects and directories.
#include "shell/Units/ZYL_Explorer.h"

#include "foundation/ZYL_Errors.h"

#include <QCollator>
#include <QLocale>

// ---------------------------------------------------------------- object lists

TZylDirectoryContentObjectList::~TZylDirectoryContentObjectList() { Clear(); }

// A list holds an object at most once, so adding a known one leaves its place unchanged and
// reports where it already is. With A and B in the list, adding A again returns 0 and the count
// stays 2.
int TZylDirectoryContentObjectList::Add(TZylDirectoryContentObject* obj) {
    if (Contains(obj))
        return IndexOf(obj);
    Insert(Count(), obj);
    return Count() - 1;
}

// The ordered items_ and the set members_ must change together: Extract trusts the set alone
// before it touches the order. A duplicate is ignored and is not moved to the new index.
void TZylDirectoryContentObjectList::Insert(int index, TZylDirectoryContentObject* obj) {
    if (Contains(obj))
        return;
    items_.insert(index, obj);
    members_.insert(obj);
}

// The membership test answers a miss without walking the items; only a hit costs a linear search.
int TZylDirectoryContentObjectList::IndexOf(const TZylDirectoryContentObject* obj) const {
    if (!Contains(obj))
        return -1;
    return int(items_.indexOf(const_cast<TZylDirectoryContentObject*>(obj)));
}

int TZylDirectoryContentObjectList::Remove(TZylDirectoryContentObject* obj) {
    // Taken before the extraction, after which the position could no longer be found. An object
    // that is not in the list gives -1 and is not deleted.
    const int index = IndexOf(obj);
    // The object leaves the list before it is deleted, so its destructor can not find itself here.
    if (Extract(obj) && owns_)
        delete obj;
    return index;
}

// Takes an object out without freeing it, even from an owning list; responsibility for its
// lifetime passes to the caller.
bool TZylDirectoryContentObjectList::Extract(TZylDirectoryContentObject* obj) {
    if (!members_.remove(obj))
        return false;
    // Searching from the end keeps a removal of the last child, the common case, cheap.
    items_.removeAt(items_.lastIndexOf(obj));
    return true;
}

void TZylDirectoryContentObjectList::Clear() {
    QList<TZylDirectoryContentObject*> items;
    // The list is already empty when the first destructor runs, so a destructor that comes back to
    // it meets no half-freed items.
    items.swap(items_);
    members_.clear();
    if (owns_)
        qDeleteAll(items);
}

// ---------------------------------------------------------------- weak handle

TZylDirectoryContentObjectImp::TZylDirectoryContentObjectImp(TZylDirectoryContentObject* obj) : object_(obj) {
    ZYL_ASSERT(obj);
}

TZylDirectoryContentObject* TZylDirectoryContentObjectImp::GetObject() {
    // A handle may outlive its object. Callers get an exception then, never a null pointer to test
    // for.
    if (!object_)
        throw Exception(ZylObjectGoneText);
    return object_;
}

bool TZylDirectoryContentObjectImp::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylDirectoryContentObject, zyl::IUnknown>(this, iid, out);
}

// ---------------------------------------------------------------- content object

namespace {

int compareTexts(const QString& a, const QString& b) {
    // Making a collator is costly and sorting asks often: one is kept per default locale.
    static QLocale locale;
    static QCollator collator = [] {
        QCollator c{locale};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // The default locale can change while the program runs. The replacement collator starts with
    // default settings, so case insensitivity has to be set on it again.
    if (QLocale() != locale) {
        locale = QLocale();
        collator = QCollator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    const int result = collator.compare(a, b);
    // Reduced to -1, 0 or 1, so callers can reverse an order by negating the result.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

} // namespace

TZylDirectoryContentObject::TZylDirectoryContentObject() : Operations(std::make_unique<TZylDirectoryOperations>()) {}

TZylDirectoryContentObject::~TZylDirectoryContentObject() {
    Columns.clear();
    Operations.reset();
    // Set before the parent is told: RemoveChild is asked to free the object, and this flag keeps
    // it from deleting one whose destructor is already running.
    Destroying = true;
    // Handles held elsewhere are cut off before the removal is reported, so no listener can reach
    // the dying object through one.
    if (Handle)
        Handle->Invalidate();
    if (TZylDirectoryObject* parent = std::exchange(Parent, nullptr))
        parent->RemoveChild(this, true);
}

QString TZylDirectoryContentObject::GetName() { return Name; }

void TZylDirectoryContentObject::CanRename(bool&) {}

void TZylDirectoryContentObject::SetName(const QString& name) { AssignName(name); }

// Lets the other object do the comparing and turns the sign round. For "a" against "b" ascending,
// the other side answers 1 and this returns -1.
int TZylDirectoryContentObject::Compare(TZylDirectoryContentObject* other, int column, bool ascending) {
    return -other->CompareWith(this, column, ascending);
}

// Column 0 is the name and column n is entry n - 1 of Columns. An object that lacks the column
// sorts first when ascending, and two that lack it are equal. For column 2, an object with two
// entries against one with a single entry gives 1, or -1 when descending.
int TZylDirectoryContentObject::CompareWith(TZylDirectoryContentObject* other, int column, bool ascending) {
    int result = 0;
    if (column == 0) {
        result = compareTexts(Name, other->Name);
    } else {
        const int i = column - 1;
        const bool mine = i < Columns.size();
        const bool theirs = i < other->Columns.size();
        if (mine && theirs)
            result = compareTexts(Columns.at(i), other->Columns.at(i));
        else if (mine != theirs)
            result = mine ? 1 : -1;
    }
    return ascending ? result : -result;
}

void TZylDirectoryContentObject::UpdateOperations() {}

void TZylDirectoryContentObject::ExecuteOperation(QObject*, TZylDirectoryOperation*) {}

// Climbs to the root by recursion and appends names on the way back. The root's name gets no
// leading slash: "docs" below a root named "data" gives "data/docs".
QString TZylDirectoryContentObject::GetPath() {
    if (Parent)
        return Parent->GetPath() + QLatin1Char('/') + GetName();
    return GetName();
}

// The base object can not be deleted by the user and reports failure; a class that supports
// deletion overrides this.
void TZylDirectoryContentObject::Delete(bool& success) { success = false; }

void TZylDirectoryContentObject::ExecuteDropOperation(QWidget*, TZylDirectoryOperation*, const TZylDroppedObjects&) {}

bool TZylDirectoryContentObject::CanAcceptDrop(QObject*, TShiftState) { return false; }

void TZylDirectoryContentObject::GetDropOperations(TZylDirectoryOperations*, const TZylDroppedObjects&, TShiftState) {}

void TZylDirectoryContentObject::AssignName(const QString& name) {
    Name = name;
    // Reported after the name is stored, so listeners already read the new one. An object without
    // a parent changes silently.
    if (Parent)
        Parent->NotifyChange(this, ckNameChanged);
}

void TZylDirectoryContentObject::SetImageIndex(int index) {
    ImageIndex = index;
    if (Parent)
        Parent->NotifyChange(this, ckImageChanged);
}

// Shares its change kind with SetImageIndex, so listeners can not tell which of the two indexes
// changed.
void TZylDirectoryContentObject::SetOverlayIndex(int index) {
    OverlayIndex = index;
    if (Parent)
        Parent->NotifyChange(this, ckImageChanged);
}

// Gives the object a chance to bring its operations up to date on every request. The list stays
// owned by the object, so callers that want to alter it must copy it.
TZylDirectoryOperations* TZylDirectoryContentObject::GetOperations() {
    UpdateOperations();
    return Operations.get();
}

void TZylDirectoryContentObject::SetParent(TZylDirectoryObject* parent) {
    // A cycle would make GetPath and GetRoot loop forever and free objects twice.
    ZYL_ASSERT_MSG(!parent || !parent->IsWithin(this),
                   QStringLiteral("Can not move a directory into itself or below itself"));
    // Taken out without being freed, since the object lives on under its new parent. Passing null
    // as the new parent just detaches it and leaves its lifetime to the caller.
    if (Parent)
        Parent->RemoveChild(this, false);
    // Set before AddChild, which reports the addition: listeners may ask for the path or the root
    // and must get the new ones.
    Parent = parent;
    if (parent)
        parent->AddChild(this);
}

TZylDirectoryContentObject* TZylDirectoryContentObject::ParentObject() const { return Parent; }

// An object's own list wins. Otherwise the search climbs as long as ParentImages is set at each
// level, and ends with null at the first level that forbids it or has no parent.
TImageList* TZylDirectoryContentObject::GetLargeImages() const {
    if (LargeImages)
        return LargeImages;
    return ParentImages && Parent ? Parent->GetLargeImages() : nullptr;
}

TImageList* TZylDirectoryContentObject::GetSmallImages() const {
    if (SmallImages)
        return SmallImages;
    return ParentImages && Parent ? Parent->GetSmallImages() : nullptr;
}

TImageList* TZylDirectoryContentObject::GetStateImages() const {
    if (StateImages)
        return StateImages;
    return ParentImages && Parent ? Parent->GetStateImages() : nullptr;
}

TZylDirectoryContentObject* TZylDirectoryContentObject::GetRoot() {
    TZylDirectoryContentObject* root = this;
    while (TZylDirectoryContentObject* p = root->ParentObject())
        root = p;
    return root;
}

// An object counts as within itself, which is why SetParent also catches a directory being moved
// into itself. A null argument gives false.
bool TZylDirectoryContentObject::IsWithin(const TZylDirectoryContentObject* other) const {
    for (const TZylDirectoryContentObject* p = this; p; p = p->ParentObject())
        if (p == other)
            return true;
    return false;
}

// The handle is made on first request and then shared, so the destructor has only one to
// invalidate for everyone who holds it.
zyl::Ref<IZylDirectoryContentObject> TZylDirectoryContentObject::GetInterface() {
    if (!Handle)
        Handle = CreateHandle();
    return Handle;
}

zyl::Ref<IZylDirectoryContentObject> TZylDirectoryContentObject::CreateHandle() {
    return zyl::Ref<IZylDirectoryContentObject>(new TZylDirectoryContentObjectImp(this));
}

// ---------------------------------------------------------------- directory

TZylDirectoryObject::TZylDirectoryObject()
    : ContentControllerClass([] { return new TZylDirectoryContentController; }) {
    isDirectory_ = true;
}

TZylDirectoryObject::~TZylDirectoryObject() {
    // No viewer may show this directory or one below it while the children go: showing
    // it would load it again.
    if (TZylDirectoryController* controller = GetDirectoryController())
        controller->MoveViewersOutOf(this, GetParent());
    // Children go while the directory part of the object still exists, because RemoveChild works
    // on these lists. Left to the base destructor, it would be too late.
    ClearChildren(SubDirectories);
    ClearChildren(Contents);
}

void TZylDirectoryObject::ClearChildren(TZylDirectoryContentObjectList& list) {
    // Each child is detached before it is freed, so its destructor finds no parent to
    // report to twice; the report of its removal comes from here.
    while (list.Count() > 0)
        RemoveChild(list.GetItem(list.Count() - 1), true);
}

void TZylDirectoryObject::LoadSubDirectories(bool& loaded) { loaded = false; }

void TZylDirectoryObject::LoadContents(bool& loaded) { loaded = false; }

// Loads on first use. The loader sets the flag itself, so a load that leaves it false is tried
// again on the next call.
int TZylDirectoryObject::GetContentCount() {
    if (!ContentsLoaded)
        LoadContents(ContentsLoaded);
    return Contents.Count();
}

int TZylDirectoryObject::GetSubDirectoryCount() {
    if (!SubDirectoriesLoaded)
        LoadSubDirectories(SubDirectoriesLoaded);
    return SubDirectories.Count();
}

void TZylDirectoryObject::EnsureSubDirectoriesLoaded() {
    if (SubDirectoriesLoaded)
        return;
    // Children added before the load are freed first, so loading does not list them twice.
    // Pointers to them are dead after this call.
    ClearChildren(SubDirectories);
    LoadSubDirectories(SubDirectoriesLoaded);
}

void TZylDirectoryObject::EnsureContentsLoaded() {
    if (ContentsLoaded)
        return;
    ClearChildren(Contents);
    LoadContents(ContentsLoaded);
}

TZylDirectoryObject* TZylDirectoryObject::GetSubDirectory(int i) const {
    // The cast holds because AddChild puts only objects that report themselves as directories into
    // this list.
    return static_cast<TZylDirectoryObject*>(SubDirectories.GetItem(i));
}

// Only the root carries the controller, so a whole tree shares one and a moved branch follows its
// new root. The result is null when the root is no directory or has no controller.
TZylDirectoryController* TZylDirectoryObject::GetDirectoryController() {
    TZylDirectoryContentObject* root = GetRoot();
    return root->IsDirectory() ? static_cast<TZylDirectoryObject*>(root)->DirectoryController : nullptr;
}

void TZylDirectoryObject::SetDirectoryController(TZylDirectoryController* controller) {
    ZYL_ASSERT_MSG(!GetParent(), QStringLiteral("Can not assign directory-controller to child node"));
    DirectoryController = controller;
}

// Prefers the controller already serving this directory, so its viewers share one. Otherwise a new
// one is made and tied to the directory.
zyl::Ref<IZylDirectoryContentController> TZylDirectoryObject::GetContentController() {
    ZYL_ASSERT_MSG(bool(ContentControllerClass), QStringLiteral("No controller class assignd to directory object"));
    if (TZylDirectoryController* controller = GetDirectoryController())
        if (zyl::Ref<IZylDirectoryContentController> found = controller->FindContentController(this))
            return found;
    zyl::Ref<IZylDirectoryContentController> made(ContentControllerClass());
    made->SetDirectory(this);
    return made;
}

// Does not set the child's Parent; SetParent has done so before calling. A child already present
// is not reported again.
void TZylDirectoryObject::AddChild(TZylDirectoryContentObject* obj) {
    TZylDirectoryContentObjectList& list = obj->IsDirectory() ? SubDirectories : Contents;
    if (list.Contains(obj))
        return;
    list.Add(obj);
    NotifyChange(obj, ckAdded);
}

void TZylDirectoryObject::RemoveChild(TZylDirectoryContentObject* obj, bool freeIt) {
    TZylDirectoryContentObjectList& list = obj->IsDirectory() ? SubDirectories : Contents;
    // An object that is not ours is neither reported nor freed.
    if (!list.Extract(obj))
        return;
    // Reported between extraction and deletion: listeners see a list without the object, yet its
    // pointer is still valid for looking up what they show for it.
    NotifyChange(obj, ckRemoved);
    if (freeIt && !obj->Destroying) {
        // Detached first: its destructor must not come back to this directory.
        obj->Parent = nullptr;
        delete obj;
    }
}

// Viewers leave a removed directory first, then the content controller of this directory is told,
// if one exists. Navigators come last and hear only of directories, not of other content. Without
// a controller nothing is reported.
void TZylDirectoryObject::NotifyChange(TZylDirectoryContentObject* obj, uint8_t kind) {
    TZylDirectoryController* controller = GetDirectoryController();
    if (!controller)
        return;
    if (kind == ckRemoved && obj->IsDirectory())
        controller->MoveViewersOutOf(obj, this);
    if (zyl::Ref<IZylDirectoryContentController> content = controller->FindContentController(this))
        content->NotifyContent(obj, kind);
    if (obj->IsDirectory())
        controller->NotifyNavigators(obj, kind);
}
