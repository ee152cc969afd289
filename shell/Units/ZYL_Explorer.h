#pragma once
// The explorer: a tree of directories whose leaves are content objects, the
// controllers that connect it to the controls showing it, the operations a user can
// run on its objects with the drop protocol, and the content viewers. The tree has no
// storage of its own; database directories derive from these classes. GUI thread only.
//
// Lifetimes: a directory owns its children, the directory controller owns the root;
// everyone else keeps an object through its weak handle, which raises "Objektet
// eksisterer ikke lenger" once the object is gone. Content controllers are counted and
// live while a viewer or caller holds them; viewers and navigators are widgets freed by
// their owners.

#include "foundation/L1ShiftState.h"
#include "foundation/ZylInterface.h"
#include "platform/DragControlObject.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TImageList;
class TZylDirectoryContentController;
class TZylDirectoryContentObject;
class TZylDirectoryContentViewer;
class TZylDirectoryController;
class TZylDirectoryNavigator;
class TZylDirectoryObject;
class TZylDirectoryOperation;
class TZylDirectoryOperations;

// What a directory reports about a child; any kind but added and removed is shown as a change.
enum TZylChangeKind : uint8_t {
    ckNameChanged = 0,
    ckAdded = 1,
    ckRemoved = 2,
    ckImageChanged = 3,
};

// The raised texts of the explorer.
inline const QString ZylObjectGoneText = QStringLiteral("Objektet eksisterer ikke lenger");
inline const QString ZylViewerInterfaceText = QStringLiteral("Fremviser støtter ikke det riktige grensesnittet");
inline const QString ZylNoSubDirectoriesText = QStringLiteral("Det eksisterer ingen underkataloger for gjeldende katalog");

// ---------------------------------------------------------------- object lists

// A list of explorer objects in order, each at most once (adding one again changes
// nothing). An owning list frees what it removes, clears or
// holds at its end; the selection and drop lists of viewers do not own.
class TZylDirectoryContentObjectList {
public:
    explicit TZylDirectoryContentObjectList(bool ownsObjects = false) : owns_(ownsObjects) {}
    ~TZylDirectoryContentObjectList();
    TZylDirectoryContentObjectList(const TZylDirectoryContentObjectList&) = delete;
    TZylDirectoryContentObjectList& operator=(const TZylDirectoryContentObjectList&) = delete;

    int Add(TZylDirectoryContentObject* obj);
    void Insert(int index, TZylDirectoryContentObject* obj);
    TZylDirectoryContentObject* GetItem(int i) const { return items_.at(i); }
    int IndexOf(const TZylDirectoryContentObject* obj) const;
    // Whether obj is in the list, in constant time.
    bool Contains(const TZylDirectoryContentObject* obj) const { return members_.contains(obj); }
    int Count() const { return int(items_.size()); }
    // Removes the object; frees it when the list owns it. Answers its index, -1 when absent.
    int Remove(TZylDirectoryContentObject* obj);
    // Removes the object without freeing; whether it was there. Cheapest for the last one.
    bool Extract(TZylDirectoryContentObject* obj);
    void Clear();
    const QList<TZylDirectoryContentObject*>& Items() const { return items_; }

private:
    // An object is in a list at most once; members_ holds the same objects as items_.
    QList<TZylDirectoryContentObject*> items_;
    QSet<const TZylDirectoryContentObject*> members_;
    bool owns_;
};

// What a drop brings: the dragged explorer objects, or the drag object of a drag that did
// not come from the explorer.
struct TZylDroppedObjects {
    TZylDirectoryContentObjectList* Objects = nullptr;
    QObject* ForeignSource = nullptr;
};

// ---------------------------------------------------------------- weak handles

class IZylDirectoryContentObject : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{D9520AD2-D9AF-11D5-90A2-0004761B9FAF}")
    // The object; raises "Objektet eksisterer ikke lenger" once the handle is invalid.
    virtual TZylDirectoryContentObject* GetObject() = 0;
    virtual void Invalidate() = 0;
};

// The handle of one object: a counted token holding a plain pointer that the object's
// destructor clears. Derived objects may hand out a derived handle with more interfaces.
class TZylDirectoryContentObjectImp : public zyl::InterfacedObject, public IZylDirectoryContentObject {
public:
    explicit TZylDirectoryContentObjectImp(TZylDirectoryContentObject* obj);
    TZylDirectoryContentObject* GetObject() override;
    void Invalidate() override { object_ = nullptr; }
    bool queryInterface(const zyl::Guid& iid, void** out) override;

private:
    TZylDirectoryContentObject* object_;
};

// Handles of dragged objects, in order.
class TZylDirectoryContentInterfaceList {
public:
    void Add(const zyl::Ref<IZylDirectoryContentObject>& handle) { items_.push_back(handle); }
    zyl::Ref<IZylDirectoryContentObject> GetItem(int i) const { return items_.at(size_t(i)); }
    int Count() const { return int(items_.size()); }

private:
    std::vector<zyl::Ref<IZylDirectoryContentObject>> items_;
};

// ---------------------------------------------------------------- operations

class TZylDirectoryOperation {
public:
    TZylDirectoryOperation() = default;
    TZylDirectoryOperation(const QString& name, const QString& caption, bool isDefault = false);

    QString GetName() const { return Name; }
    void SetName(const QString& v) { Name = v; }
    QString GetCaption() const { return Caption; }
    void SetCaption(const QString& v) { Caption = v; }
    bool GetEnabled() const { return Enabled; }
    void SetEnabled(bool v) { Enabled = v; }
    bool GetVisible() const { return Visible; }
    void SetVisible(bool v) { Visible = v; }
    bool GetDefault() const { return Default; }
    void SetDefault(bool v) { Default = v; }
    TZylDirectoryOperations* GetOwner() const { return Owner; }
    // Takes the operation out of its list without freeing it and records the new owner.
    void SetOwner(TZylDirectoryOperations* list);
    // Copies name, caption and the three flags; not the owner, not Data.
    void Assign(const TZylDirectoryOperation& other);

    QString Name;
    QString Caption;
    bool Enabled = true;
    bool Visible = true;
    bool Default = false;
    int32_t Data = 0;

private:
    friend class TZylDirectoryOperations;
    TZylDirectoryOperations* Owner = nullptr;
};

// An owning list of operations in menu order.
class TZylDirectoryOperations {
public:
    TZylDirectoryOperations() = default;
    ~TZylDirectoryOperations();
    TZylDirectoryOperations(const TZylDirectoryOperations&) = delete;
    TZylDirectoryOperations& operator=(const TZylDirectoryOperations&) = delete;

    TZylDirectoryOperation* Add(TZylDirectoryOperation* op);
    // Shorthand: a new operation appended.
    TZylDirectoryOperation* Add(const QString& name, const QString& caption, bool isDefault = false);
    void Insert(int index, TZylDirectoryOperation* op);
    void Remove(TZylDirectoryOperation* op);
    void Clear();
    int Count() const { return int(items_.size()); }
    TZylDirectoryOperation* GetItem(int i) const { return items_.at(i); }
    // The first operation of exactly that name (case counts); -1.
    int IndexOfName(const QString& name) const;
    int DefaultIndex() const;
    // Keeps the operations whose namesake in other is visible, each default only when
    // both are; Enabled stays as it is here.
    void Intersect(const TZylDirectoryOperations& other);
    // Appends a copy of each of other's operations.
    void Assign(const TZylDirectoryOperations& other);

private:
    friend class TZylDirectoryOperation;
    QList<TZylDirectoryOperation*> items_;
};

// ---------------------------------------------------------------- content objects

class TZylDirectoryContentObject {
public:
    TZylDirectoryContentObject();
    virtual ~TZylDirectoryContentObject();
    TZylDirectoryContentObject(const TZylDirectoryContentObject&) = delete;
    TZylDirectoryContentObject& operator=(const TZylDirectoryContentObject&) = delete;

    virtual QString GetName();
    virtual void CanRename(bool& allow);
    virtual void SetName(const QString& name);
    virtual int Compare(TZylDirectoryContentObject* other, int column, bool ascending);
    virtual int CompareWith(TZylDirectoryContentObject* other, int column, bool ascending);
    virtual void UpdateOperations();
    virtual void ExecuteOperation(QObject* viewer, TZylDirectoryOperation* operation);
    virtual QString GetPath();
    virtual void Delete(bool& success);
    virtual void ExecuteDropOperation(QWidget* viewer, TZylDirectoryOperation* operation,
                                      const TZylDroppedObjects& droppedObjects);
    virtual bool CanAcceptDrop(QObject* source, TShiftState shift);
    virtual void GetDropOperations(TZylDirectoryOperations* operations, const TZylDroppedObjects& droppedObjects,
                                   TShiftState shift);

    void AssignName(const QString& name);
    int GetImageIndex() const { return ImageIndex; }
    void SetImageIndex(int index);
    int GetOverlayIndex() const { return OverlayIndex; }
    void SetOverlayIndex(int index);
    int GetStateIndex() const { return StateIndex; }
    QStringList& GetColumns() { return Columns; }
    // The operations after UpdateOperations refreshed them.
    TZylDirectoryOperations* GetOperations();
    TZylDirectoryObject* GetParent() const { return Parent; }
    void SetParent(TZylDirectoryObject* parent);
    TImageList* GetLargeImages() const;
    void SetLargeImages(TImageList* list) { LargeImages = list; }
    TImageList* GetSmallImages() const;
    void SetSmallImages(TImageList* list) { SmallImages = list; }
    TImageList* GetStateImages() const;
    TZylDirectoryContentObject* GetRoot();
    // Whether other is this object or one of its ancestors.
    bool IsWithin(const TZylDirectoryContentObject* other) const;
    template <class T>
    T* FindAncestorOfClass() const {
        for (TZylDirectoryContentObject* p = ParentObject(); p; p = p->ParentObject())
            if (T* found = dynamic_cast<T*>(p))
                return found;
        return nullptr;
    }
    zyl::Ref<IZylDirectoryContentObject> GetInterface();
    // Stays true through the base destructor, where a directory is no longer one to dynamic_cast.
    bool IsDirectory() const { return isDirectory_; }
    bool IsDestroying() const { return Destroying; }

    QString Name;
    int ImageIndex = -1;
    int OverlayIndex = -1;
    int StateIndex = -1;
    QStringList Columns;
    bool ParentImages = true;
    TImageList* LargeImages = nullptr;
    TImageList* SmallImages = nullptr;
    TImageList* StateImages = nullptr;

    // The parent as a content object (FindAncestorOfClass walks these).
    TZylDirectoryContentObject* ParentObject() const;

protected:
    // The handle made on the first GetInterface; derived objects hand out their own kind.
    virtual zyl::Ref<IZylDirectoryContentObject> CreateHandle();

    std::unique_ptr<TZylDirectoryOperations> Operations;
    bool isDirectory_ = false;

private:
    friend class TZylDirectoryObject;

    TZylDirectoryObject* Parent = nullptr;
    bool Destroying = false;
    zyl::Ref<IZylDirectoryContentObject> Handle;
};

// Makes the content controller of a directory (the virtual constructor of its class).
using TZylContentControllerClass = std::function<TZylDirectoryContentController*()>;

class TZylDirectoryObject : public TZylDirectoryContentObject {
public:
    TZylDirectoryObject();
    ~TZylDirectoryObject() override;

    virtual void LoadSubDirectories(bool& loaded);
    virtual void LoadContents(bool& loaded);
    virtual int GetContentCount();
    virtual int GetSubDirectoryCount();
    virtual void EnsureSubDirectoriesLoaded();
    virtual void EnsureContentsLoaded();

    TZylDirectoryObject* GetSubDirectory(int i) const;
    TZylDirectoryContentObject* GetContent(int i) const { return Contents.GetItem(i); }
    const TZylDirectoryContentObjectList& SubDirectoryList() const { return SubDirectories; }
    const TZylDirectoryContentObjectList& ContentList() const { return Contents; }
    TZylDirectoryController* GetDirectoryController();
    void SetDirectoryController(TZylDirectoryController* controller);
    void SetContentControllerClass(TZylContentControllerClass factory) { ContentControllerClass = std::move(factory); }
    zyl::Ref<class IZylDirectoryContentController> GetContentController();
    void AddChild(TZylDirectoryContentObject* obj);
    void RemoveChild(TZylDirectoryContentObject* obj, bool freeIt);
    void NotifyChange(TZylDirectoryContentObject* obj, uint8_t kind);

    bool ContentsLoaded = false;
    bool SubDirectoriesLoaded = false;
    int SelectedImageIndex = -1;

private:
    void ClearChildren(TZylDirectoryContentObjectList& list);

    TZylDirectoryContentObjectList SubDirectories{true};
    TZylDirectoryContentObjectList Contents{true};
    TZylContentControllerClass ContentControllerClass;
    TZylDirectoryController* DirectoryController = nullptr;
};

// ---------------------------------------------------------------- controllers

class IZylDirectoryController : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{DDEFA7D3-55C5-11D6-90F7-0004761B9FAF}")
    // The controller; raises "Objektet eksisterer ikke lenger" once it is gone.
    virtual TZylDirectoryController* GetController() = 0;
    virtual void Invalidate() = 0;
};

class TZylInterfacedDirectoryController : public zyl::InterfacedObject, public IZylDirectoryController {
public:
    explicit TZylInterfacedDirectoryController(TZylDirectoryController* controller);
    TZylDirectoryController* GetController() override;
    void Invalidate() override { controller_ = nullptr; }
    bool queryInterface(const zyl::Guid& iid, void** out) override;

private:
    TZylDirectoryController* controller_;
};

// The one per application: owns the root, keeps the registered viewers and deletes objects.
class TZylDirectoryController : public QObject {
    Q_OBJECT
public:
    explicit TZylDirectoryController(QObject* owner = nullptr);
    ~TZylDirectoryController() override;

    TZylDirectoryObject* GetRootDirectory() const { return RootDirectory; }
    // Takes ownership. Viewers showing the old tree are emptied before it is freed; the
    // current root again changes nothing.
    void SetRootDirectory(TZylDirectoryObject* root);
    zyl::Ref<IZylDirectoryController> AsInterface() const { return Handle; }
    void AddViewer(QObject* viewer);
    void RemoveViewer(QObject* viewer);
    void DeleteObject(TZylDirectoryContentObject* obj);
    zyl::Ref<class IZylDirectoryContentController> FindContentController(TZylDirectoryObject* directory) const;
    void MoveViewersOutOf(TZylDirectoryObject* directory);
    // Moves viewers showing directory or a directory below it to destination.
    void MoveViewersOutOf(const TZylDirectoryContentObject* directory, TZylDirectoryObject* destination);
    void NotifyNavigators(TZylDirectoryContentObject* directory, uint8_t kind);
    QList<QObject*> Viewers() const;

private:
    void EmptyViewersOf(TZylDirectoryObject* root);

    zyl::Ref<IZylDirectoryController> Handle;
    QList<QPointer<QObject>> viewers_;
    TZylDirectoryObject* RootDirectory = nullptr;
};

// One column of a list view in details style.
struct TZylDirectoryContentColumn {
    bool AutoSize = false;
    QString Caption;
    Qt::Alignment Alignment = Qt::AlignLeft;
    int ImageIndex = -1;
    int MinWidth = 0;
    int MaxWidth = 0;
    int Width = -2;
};

class TZylDirectoryContentColumns {
public:
    TZylDirectoryContentColumn* Add();
    TZylDirectoryContentColumn* Add(const QString& caption);
    TZylDirectoryContentColumn* GetItem(int i) const { return items_.at(size_t(i)).get(); }
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TZylDirectoryContentColumn>> items_;
};

class IZylDirectoryContentController : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{AF979E12-AE5C-11D5-907B-0004761B9FAF}")
    // Registers a viewer (refreshing it when new); raises when it is no content viewer.
    virtual void AddViewer(QObject* viewer) = 0;
    virtual void RemoveViewer(QObject* viewer) = 0;
    virtual TZylDirectoryObject* GetDirectory() = 0;
    virtual void SetDirectory(TZylDirectoryObject* directory) = 0;
    virtual TImageList* GetLargeImages() = 0;
    virtual TImageList* GetSmallImages() = 0;
    virtual TImageList* GetStateImages() = 0;
    virtual TZylDirectoryContentColumns* GetColumns() = 0;
    virtual TZylDirectoryOperations* GetOperations() = 0;
    virtual void SetLargeImages(TImageList* list) = 0;
    virtual void SetSmallImages(TImageList* list) = 0;
    virtual void SetStateImages(TImageList* list) = 0;
    virtual void NotifyContent(TZylDirectoryContentObject* obj, uint8_t kind) = 0;
    virtual void AllowObject(TZylDirectoryContentObject* obj, bool& allow) = 0;
    virtual void CanRename(TZylDirectoryContentObject* obj, bool& allow) = 0;
    virtual void RenameObject(TZylDirectoryContentObject* obj, const QString& newName) = 0;
    virtual void ExecuteOperation(QObject* viewer, TZylDirectoryOperation* operation) = 0;
    virtual void ExecuteObjectOperation(QObject* viewer, TZylDirectoryContentObject* obj,
                                        TZylDirectoryOperation* operation) = 0;
};

// The controller of one shown directory; derived explorers fill Columns and Operations
// in their constructor.
class TZylDirectoryContentController : public zyl::InterfacedObject, public IZylDirectoryContentController {
public:
    TZylDirectoryContentController();
    ~TZylDirectoryContentController() override;

    void AddViewer(QObject* viewer) override;
    void RemoveViewer(QObject* viewer) override;
    TZylDirectoryObject* GetDirectory() override { return Directory; }
    void SetDirectory(TZylDirectoryObject* directory) override;
    TImageList* GetLargeImages() override { return LargeImages; }
    TImageList* GetSmallImages() override { return SmallImages; }
    TImageList* GetStateImages() override { return StateImages; }
    TZylDirectoryContentColumns* GetColumns() override { return &Columns; }
    TZylDirectoryOperations* GetOperations() override { return &Operations; }
    void SetLargeImages(TImageList* list) override;
    void SetSmallImages(TImageList* list) override;
    void SetStateImages(TImageList* list) override;
    void NotifyContent(TZylDirectoryContentObject* obj, uint8_t kind) override;
    void AllowObject(TZylDirectoryContentObject* obj, bool& allow) override { allow = true; }
    void CanRename(TZylDirectoryContentObject* obj, bool& allow) override;
    void RenameObject(TZylDirectoryContentObject* obj, const QString& newName) override;
    void ExecuteOperation(QObject* viewer, TZylDirectoryOperation* operation) override {}
    void ExecuteObjectOperation(QObject* viewer, TZylDirectoryContentObject* obj,
                                TZylDirectoryOperation* operation) override;
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    void RefreshViewers();
    QList<QObject*> Viewers() const;

protected:
    TZylDirectoryContentColumns Columns;
    TZylDirectoryOperations Operations;

private:
    void SetImages(TImageList*& field, TImageList* list);

    QList<QPointer<QObject>> viewers_;
    TZylDirectoryObject* Directory = nullptr;
    bool Notifying = false;
    TImageList* LargeImages = nullptr;
    TImageList* SmallImages = nullptr;
    TImageList* StateImages = nullptr;
};

// ---------------------------------------------------------------- viewer interfaces and events

using TZylOperationEvent = std::function<void(QObject* sender, TZylDirectoryOperation* operation, bool& handled)>;
using TZylOperationObjectEvent = std::function<void(QObject* sender, TZylDirectoryContentObject* anObject,
                                                    TZylDirectoryOperation* operation, bool& handled)>;
using TZylDirectoryDragDropEvent = std::function<void(QObject* sender, QObject* source, int x, int y, bool& handled)>;
using TZylDirectoryOperationDropObjectsEvent =
    std::function<void(QObject* sender, TZylDirectoryContentObject* anObject, const TZylDroppedObjects& droppedObjects,
                       TZylDirectoryOperation* operation, bool& handled)>;
using TZylDirectorySelectObjectEvent = std::function<void(QObject* sender, TZylDirectoryContentObject* anObject, bool selected)>;
using TBuildObjectOperationListEvent = std::function<void(QObject* sender, TZylDirectoryOperations* anOperationList)>;
using TZylDirectoryFilterEvent = std::function<void(QObject* sender, TZylDirectoryContentObject* obj, bool& accept)>;
using TZylNotifyEvent = std::function<void(QObject* sender)>;

class IZylDirectoryContentViewerBase : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{0B664BC2-213D-11D6-90D1-0004761B9FAF}")
    // The object at a client point, or the directory itself when no object is there.
    virtual TZylDirectoryContentObject* GetObjectAt(int x, int y) = 0;
    virtual void ExecuteObjectOperation(TZylDirectoryContentObject* obj, TZylDirectoryOperation* operation) = 0;
    virtual void ExecuteOperation(TZylDirectoryOperation* operation) = 0;
};

class IZylDirectoryContentViewer : public virtual IZylDirectoryContentViewerBase {
public:
    ZYL_INTERFACE_ID("{1A4E1092-DF2A-11D5-90A5-0004761B9FAF}")
    virtual TZylOperationEvent GetOnOperation() = 0;
    virtual void SetOnOperation(TZylOperationEvent event) = 0;
    virtual TZylNotifyEvent GetOnDirectoryChanged() = 0;
    virtual void SetOnDirectoryChanged(TZylNotifyEvent event) = 0;
    virtual zyl::Ref<IZylDirectoryContentController> GetContentController() = 0;
    virtual void SetContentController(const zyl::Ref<IZylDirectoryContentController>& controller) = 0;
    virtual void SetDirectoryController(TZylDirectoryController* controller) = 0;
    virtual TZylDirectoryController* GetDirectoryController() = 0;
    virtual void AddNavigator(TZylDirectoryNavigator* navigator) = 0;
    virtual void RemoveNavigator(TZylDirectoryNavigator* navigator) = 0;
    virtual TZylDirectoryContentObject* GetSelectedObject(int index) = 0;
    virtual TZylDirectoryObject* GetDirectory() = 0;
    virtual void SetDirectory(TZylDirectoryObject* directory) = 0;
    virtual void ObjectChanged(TZylDirectoryContentObject* obj) = 0;
    virtual void NotifyNavigators(TZylDirectoryContentObject* directory, uint8_t kind) = 0;
    virtual void ObjectRemoved(TZylDirectoryContentObject* obj) = 0;
    virtual void ObjectAdded(TZylDirectoryContentObject* obj) = 0;
    virtual void Refresh() = 0;
    virtual void RefreshNavigators() = 0;
};

// The content viewer interface of a registered component; raises "Fremviser støtter ikke
// det riktige grensesnittet" when it has none.
zyl::Ref<IZylDirectoryContentViewer> ZylContentViewerOf(QObject* viewer);

// ---------------------------------------------------------------- drag object, popup, operations object

// Carries the handles of dragged explorer objects and the keys and buttons held when the
// drag began (which button started it).
class TZylDirectoryObjectDragObject : public platform::DragControlObject {
    Q_OBJECT
public:
    explicit TZylDirectoryObjectDragObject(QWidget* control);

    TZylDirectoryContentInterfaceList Objects;
    TShiftState StartShift;
};

// The popup of a viewer; Target is the object the menu or the drop is about (none: the directory).
class TZylDirectoryContentViewerOperationsPopupMenu : public QMenu {
    Q_OBJECT
public:
    TZylDirectoryContentViewerOperationsPopupMenu() = default;

    TZylDirectoryContentObject* Target = nullptr;
};

// The first default (bold) item of a menu and its sub-menus, in menu order; none.
QAction* ZylFirstDefaultMenuItem(QMenu* menu);

class TZylDirectoryContentViewerOperationsImp;

class IZylDirectoryContentViewerOperations : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{31769DF2-1F96-11D6-92A3-005004558D68}")
    virtual TZylDirectoryContentViewerOperationsPopupMenu* GetPopupMenu() = 0;
    virtual TZylDirectoryOperationDropObjectsEvent GetOnDropObjectOperation() = 0;
    virtual void SetOnDropObjectOperation(TZylDirectoryOperationDropObjectsEvent event) = 0;
    virtual TZylDirectoryDragDropEvent GetOnDragDrop() = 0;
    virtual void SetOnDragDrop(TZylDirectoryDragDropEvent event) = 0;
    virtual TZylOperationObjectEvent GetOnObjectOperation() = 0;
    virtual void SetOnObjectOperation(TZylOperationObjectEvent event) = 0;
    virtual TZylDirectoryOperations* GetObjectOperations() = 0;
    // Replaces the list in use; the caller keeps owning it and keeps it alive meanwhile.
    virtual void SetObjectOperations(TZylDirectoryOperations* list) = 0;
    // Fills the popup with the visible operations; a click on an item runs onClick(item).
    virtual void FillMenu(TZylDirectoryOperations* operations, const std::function<void(QObject*)>& onClick) = 0;
    virtual void DropMenuItemClick(QObject* sender) = 0;
    virtual void ObjectMenuItemClick(QObject* sender) = 0;
    virtual void ExecuteDropOperation(TZylDirectoryContentObject* target, const TZylDroppedObjects& dropped,
                                      TZylDirectoryOperation* operation) = 0;
    // The drop protocol; x and y are in the viewer's client coordinates.
    virtual void DragDrop(QObject* sender, platform::DragControlObject* source, int x, int y) = 0;
    virtual TZylDirectoryContentViewerOperationsImp* GetImplementor() = 0;
    virtual void Reset() = 0;
};

// A QObject so that it can be the Sender of the events it calls.
class TZylDirectoryContentViewerOperationsImp : public QObject,
                                                public zyl::InterfacedObject,
                                                public IZylDirectoryContentViewerOperations {
public:
    explicit TZylDirectoryContentViewerOperationsImp(QWidget* viewer);
    ~TZylDirectoryContentViewerOperationsImp() override;

    TZylDirectoryContentViewerOperationsPopupMenu* GetPopupMenu() override { return Popup.get(); }
    TZylDirectoryOperationDropObjectsEvent GetOnDropObjectOperation() override { return OnDropObjectOperation; }
    void SetOnDropObjectOperation(TZylDirectoryOperationDropObjectsEvent event) override;
    TZylDirectoryDragDropEvent GetOnDragDrop() override { return OnDragDrop; }
    void SetOnDragDrop(TZylDirectoryDragDropEvent event) override { OnDragDrop = std::move(event); }
    TZylOperationObjectEvent GetOnObjectOperation() override { return OnObjectOperation; }
    void SetOnObjectOperation(TZylOperationObjectEvent event) override { OnObjectOperation = std::move(event); }
    TZylDirectoryOperations* GetObjectOperations() override { return ObjectOperations; }
    void SetObjectOperations(TZylDirectoryOperations* list) override { ObjectOperations = list; }
    void FillMenu(TZylDirectoryOperations* operations, const std::function<void(QObject*)>& onClick) override;
    void DropMenuItemClick(QObject* sender) override;
    void ObjectMenuItemClick(QObject* sender) override;
    void ExecuteDropOperation(TZylDirectoryContentObject* target, const TZylDroppedObjects& dropped,
                              TZylDirectoryOperation* operation) override;
    void DragDrop(QObject* sender, platform::DragControlObject* source, int x, int y) override;
    TZylDirectoryContentViewerOperationsImp* GetImplementor() override { return this; }
    void Reset() override;
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    // Makes ObjectOperations the merge of the objects' operations (first object's copy,
    // then intersected with each further one).
    void MergeObjectOperations(const QList<TZylDirectoryContentObject*>& objects);
    TZylDirectoryOperations* GetDropOperations() { return &DropOperations; }
    const TZylDirectoryContentObjectList& GetDropped() const { return Dropped; }
    QObject* GetForeignSource() const { return ForeignSource; }

private:
    QPointer<QWidget> Viewer;
    std::unique_ptr<TZylDirectoryContentViewerOperationsPopupMenu> Popup;
    TZylDirectoryOperations OwnObjectOperations;
    TZylDirectoryOperations* ObjectOperations = &OwnObjectOperations;
    TZylDirectoryOperations DropOperations;
    TZylDirectoryContentObjectList Dropped;
    QPointer<QObject> ForeignSource;
    TZylDirectoryOperationDropObjectsEvent OnDropObjectOperation;
    TZylDirectoryDragDropEvent OnDragDrop;
    TZylOperationObjectEvent OnObjectOperation;
};

// ---------------------------------------------------------------- viewers and navigators

// The abstract content viewer: shows one directory through its content controller.
class TZylDirectoryContentViewer : public QWidget,
                                   public zyl::OwnedInterfacedObject,
                                   public IZylDirectoryContentViewer {
    Q_OBJECT
public:
    explicit TZylDirectoryContentViewer(QWidget* owner = nullptr);
    ~TZylDirectoryContentViewer() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    TZylOperationEvent GetOnOperation() override { return OnOperation; }
    void SetOnOperation(TZylOperationEvent event) override { OnOperation = std::move(event); }
    TZylNotifyEvent GetOnDirectoryChanged() override { return OnDirectoryChanged; }
    void SetOnDirectoryChanged(TZylNotifyEvent event) override { OnDirectoryChanged = std::move(event); }
    zyl::Ref<IZylDirectoryContentController> GetContentController() override { return ContentController; }
    void SetContentController(const zyl::Ref<IZylDirectoryContentController>& controller) override;
    void SetDirectoryController(TZylDirectoryController* controller) override;
    TZylDirectoryController* GetDirectoryController() override { return DirectoryController; }
    void AddNavigator(TZylDirectoryNavigator* navigator) override;
    void RemoveNavigator(TZylDirectoryNavigator* navigator) override;
    TZylDirectoryContentObject* GetSelectedObject(int index) override { return Selection.GetItem(index); }
    TZylDirectoryObject* GetDirectory() override;
    void SetDirectory(TZylDirectoryObject* directory) override;
    void ObjectChanged(TZylDirectoryContentObject* obj) override {}
    void NotifyNavigators(TZylDirectoryContentObject* directory, uint8_t kind) override;
    void ObjectRemoved(TZylDirectoryContentObject* obj) override {}
    void ObjectAdded(TZylDirectoryContentObject* obj) override {}
    void ExecuteOperation(TZylDirectoryOperation* operation) override;
    void ExecuteObjectOperation(TZylDirectoryContentObject* obj, TZylDirectoryOperation* operation) override;
    virtual void ClearSelection();
    void Refresh() override {}
    void RefreshNavigators() override;
    TZylDirectoryContentObject* GetObjectAt(int x, int y) override;

    int SelectedCount() const { return Selection.Count(); }
    const TZylDirectoryContentObjectList& GetSelection() const { return Selection; }
    void SetFilter(TZylDirectoryFilterEvent filter);
    void SetOnObjectOperation(TZylOperationObjectEvent event);
    zyl::Ref<IZylDirectoryContentViewerOperations> GetOperationsObject() const { return Operations; }
    QList<TZylDirectoryNavigator*> GetNavigators() const;

protected:
    zyl::Ref<IZylDirectoryContentViewerOperations> Operations;
    TZylDirectoryContentObjectList Selection;
    TZylDirectoryFilterEvent Filter;

private:
    zyl::Ref<IZylDirectoryContentController> ContentController;
    QPointer<TZylDirectoryController> DirectoryController;
    QList<QPointer<TZylDirectoryNavigator>> Navigators;
    TZylNotifyEvent OnDirectoryChanged;
    TZylOperationEvent OnOperation;
};

// A control attached to one content viewer that shows where it is; the real navigators
// (up button, path combo box, tree) derive from it.
class TZylDirectoryNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TZylDirectoryNavigator(QWidget* owner = nullptr);
    ~TZylDirectoryNavigator() override;

    QWidget* GetContentViewer() const { return ContentViewer; }
    // Leaves the old viewer and joins the new one; raises when it is no content viewer.
    void SetContentViewer(QWidget* viewer);

    // The viewer goes to the parent of what it shows; at the root it stays there.
    virtual void GoUp();
    // The viewer goes to the first sub-directory of what it shows, or to the root when it
    // shows nothing; raises when there is no sub-directory.
    virtual void GoToFirstSubDirectory();
    virtual void ObjectNotify(TZylDirectoryContentObject* directory, uint8_t kind) {}
    virtual void Refresh() {}

protected:
    // The attached viewer's interface; null without one.
    zyl::Ref<IZylDirectoryContentViewer> Viewer() const;

private:
    QPointer<QWidget> ContentViewer;
};
