#pragma once
// The navigators an explorer window places beside its viewer: the up button, the path
// combo box and the directory tree. Each asks its viewer where it is and moves it; none
// keeps a directory of its own beyond weak handles.

#include "shell/Units/ZYL_Explorer.h"

#include <QHash>
#include <QPointer>

#include <memory>

// The names of the directory operations the navigators offer and the explorer window handles.
inline const QString kZylDirectoryOperationExplore = QStringLiteral("ZylDirectoryOperationExplore");
inline const QString kZylDirectoryOperationDelete = QStringLiteral("ZylDirectoryOperationDelete");

class QComboBox;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TZylDirectoryNavigatorUpBtn : public TZylDirectoryNavigator {
    Q_OBJECT
public:
    explicit TZylDirectoryNavigatorUpBtn(QWidget* owner = nullptr);

    QToolButton* GetButton() const { return Button; }

private:
    QToolButton* Button;
};

class TZylDirectoryNavigatorComboBox : public TZylDirectoryNavigator {
    Q_OBJECT
public:
    explicit TZylDirectoryNavigatorComboBox(QWidget* owner = nullptr);

    QComboBox* GetComboBox() const { return ComboBox; }
    void ObjectNotify(TZylDirectoryContentObject* directory, uint8_t kind) override;
    void Refresh() override;

private:
    // One entry per directory of the path, root first.
    struct Entry {
        const TZylDirectoryContentObject* key;
        zyl::Ref<IZylDirectoryContentObject> handle;
    };
    static QString Indented(int index, const QString& name);
    void Choose(int index);

    QComboBox* ComboBox;
    QList<Entry> Entries;
};

using TZylNavigatorStartDragEvent = std::function<void(QObject* sender, platform::DragControlObject*& dragObject)>;
using TZylNavigatorDragOverEvent = std::function<void(QObject* sender, QObject* source, int x, int y, bool& accept)>;
using TZylNavigatorEndDragEvent = std::function<void(QObject* sender, QObject* target, int x, int y)>;

class TZylDirectoryNavigatorTreeView : public TZylDirectoryNavigator,
                                       public zyl::OwnedInterfacedObject,
                                       public IZylDirectoryContentViewerBase {
    Q_OBJECT
public:
    explicit TZylDirectoryNavigatorTreeView(QWidget* owner = nullptr);
    ~TZylDirectoryNavigatorTreeView() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    QTreeWidget* GetTreeView() const { return TreeView; }
    void ObjectNotify(TZylDirectoryContentObject* directory, uint8_t kind) override;
    void Refresh() override;

    // The directory of the node at a point of the tree's viewport; null when none.
    TZylDirectoryContentObject* GetObjectAt(int x, int y) override;
    void ExecuteObjectOperation(TZylDirectoryContentObject* obj, TZylDirectoryOperation* operation) override;
    void ExecuteOperation(TZylDirectoryOperation*) override {}

    // The node showing a directory; null when it has none.
    QTreeWidgetItem* NodeOf(const TZylDirectoryContentObject* directory) const { return Nodes.value(directory); }
    // The directory of a node; null when it is gone.
    TZylDirectoryObject* DirectoryOf(QTreeWidgetItem* node) const;
    // Adds a node for every sub-directory of the node's directory that has none yet.
    void AddChildNodes(QTreeWidgetItem* node);
    // The popup of the node at a viewport point, shown there.
    void Popup(const QPoint& viewportPoint);
    // Starts a drag of the pressed node's directory (or what OnStartDrag supplies).
    void StartDrag();
    QTimer* GetSelectionTimer() const { return SelectionTimer; }
    TZylDirectoryContentViewerOperationsPopupMenu* GetPopupMenu() const;
    platform::DragControlObject* GetDragObject() const { return DragObject; }

    TZylOperationObjectEvent OnObjectOperation;
    TZylNavigatorStartDragEvent OnStartDrag;
    TZylNavigatorDragOverEvent OnDragOver;
    TZylDirectoryDragDropEvent OnDragDrop;
    TZylNavigatorEndDragEvent OnEndDrag;
    TZylDirectoryOperationDropObjectsEvent OnDropObjectOperation;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* NewNode(TZylDirectoryObject* directory);
    void Forget(QTreeWidgetItem* node);
    void Expanded(QTreeWidgetItem* node);
    void SelectionSettled();
    void Renamed(QTreeWidgetItem* node);
    void DragDrop(QObject* source, QPoint pos);
    void ExecuteDropOperation(TZylDirectoryContentObject* target, TZylDirectoryOperation* operation);
    bool ViewportMouse(QEvent* event);

    QTreeWidget* TreeView;
    QTimer* SelectionTimer;
    zyl::Ref<IZylDirectoryContentViewerOperations> Menus;
    QHash<const TZylDirectoryContentObject*, QTreeWidgetItem*> Nodes;
    QPointer<platform::DragControlObject> DragObject;
    QTreeWidgetItem* PopupNode = nullptr;
    QTreeWidgetItem* PressedNode = nullptr;
    TZylDirectoryOperations ObjectOperations;
    TZylDirectoryOperations DropOperations;
    TZylDirectoryContentObjectList Dropped;
    bool Loading = false;
    bool LeftPressOnNode = false;
    QPoint LeftPressPos;
};
