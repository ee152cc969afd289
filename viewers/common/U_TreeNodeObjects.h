#pragma once
// The objects behind the rows of a structure tree filled by a viewer's own code: each
// knows its column texts and image and the editor frame that shows and deletes it. A row's
// data is its object; the helpers find rows by the class name of their objects.

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylInterface.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace platform {
class TreeList;
class TreeListNode;
} // namespace platform

class TZylActionHandler;
class TZylBasicTreeNodeObject;

// What a node object asks of its editor frame. The frame is owned by its viewer, so the
// interface counts nothing.
class IZylBasicTreeNodeObjectViewer {
public:
    virtual void ShowNodeObject(TZylBasicTreeNodeObject* obj) = 0;
    virtual void DeleteNodeObject(TZylBasicTreeNodeObject* obj) = 0;
    virtual void FocusFirstControl() = 0;

protected:
    ~IZylBasicTreeNodeObjectViewer() = default;
};

// Owned by the viewer that makes it (its QObject parent). Each subclass declares Q_OBJECT:
// the class name is what the helpers compare.
class TZylBasicTreeNodeObject : public QObject {
    Q_OBJECT
public:
    // The viewer may be none (a grouping row without an editor).
    TZylBasicTreeNodeObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner);

    // Asks the viewer to show this object; without one says so.
    virtual void Show();
    // Asks the viewer to delete this object's data; without one raises.
    virtual void Delete();
    // Image, column count and texts of the attached row; nothing without a row.
    virtual void UpdateNode();
    // The user's text for a cell of the row; the base edits nothing.
    virtual void EditCell(int column, const QString& newText, QString& message, bool& accepted);

    // Attaches the row, whose data becomes this object.
    void SetNode(platform::TreeListNode* node);
    void Focus();

    IZylBasicTreeNodeObjectViewer* Viewer() const { return viewer_; }
    platform::TreeListNode* Node() const { return node_; }

    // Entry i is the text of tree column i.
    QStringList ColumnTexts;
    // The key of the row the object writes itself, where it does.
    QString RowKey;
    bool ReadOnly = true;
    // The session of an object that writes its own row.
    zyl::Ref<IZylDBServices> Session;
    int ImageIndex = 0;

protected:
    // For the subclasses' captions: replaces column 0's text, or adds it.
    void SetCaptionText(const QString& caption);

private:
    IZylBasicTreeNodeObjectViewer* viewer_;
    platform::TreeListNode* node_ = nullptr;
};

// The row's object, none for a row without data or no row.
TZylBasicTreeNodeObject* ZylNodeObject(platform::TreeListNode* node);
// A tree of node objects: freeing a row frees its object, an error raised by a gesture on
// it shows in the error box, and with deleteHandler the delete action on the tree runs
// deleteNode while a row with an object has the focus.
void ZylWireNodeObjectTree(platform::TreeList* tree, TZylActionHandler* deleteHandler = nullptr,
                           std::function<void()> deleteNode = {});
// The node itself when its object is of the class, else its nearest such ancestor; none
// past the top level.
platform::TreeListNode* FindAncestorNodeByClass(platform::TreeListNode* node, const QString& className);
// Depth first, each child before its own descendants: the first such descendant.
platform::TreeListNode* FindChildNodeByClass(platform::TreeListNode* node, const QString& className);
// The first such descendant of a top-level row; the top-level rows are not tested.
platform::TreeListNode* FindTreeListNodeByClass(platform::TreeList* treeList, const QString& className);
