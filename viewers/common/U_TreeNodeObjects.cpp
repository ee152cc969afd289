/*
 * Ties the nodes of a tree list to objects that show, delete and focus themselves through a
 * viewer. SetNode stores the object in the node's data and ZylNodeObject reads it back, which the
 * class searches and the wired tree callbacks build on. Texts are collected in ColumnTexts and
 * reach the tree when UpdateNode runs.
 */
#include "viewers/common/U_TreeNodeObjects.h"

#include "foundation/ZylMessage.h"
#include "platform/Exception.h"
#include "platform/TreeList.h"
#include "schema/Zyl_Actions.h"
#include "shell/Units/ZylApplication.h"

#include <QAction>

using platform::TreeListNode;

TZylBasicTreeNodeObject::TZylBasicTreeNodeObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner)
    : QObject(owner), viewer_(viewer)
{
}

void TZylBasicTreeNodeObject::Show()
{
    if (viewer_)
        viewer_->ShowNodeObject(this);
    else
        ZylShowMessage(QStringLiteral("Framvisar er ikkje implementert"));
}

// Without a viewer this throws, where Show only puts up a message, so a caller cannot take the row
// for deleted.
void TZylBasicTreeNodeObject::Delete()
{
    if (!viewer_)
        throw platform::Exception(QStringLiteral("Kan ikkje slette node"));
    viewer_->DeleteNodeObject(this);
}

void TZylBasicTreeNodeObject::UpdateNode()
{
    if (!node_)
        return;
    node_->setImageIndex(ImageIndex);
    platform::TreeList* list = node_->treeList();
    // Columns are added but never removed: three texts widen a one-column tree to three, while one
    // text leaves the other columns as they were.
    if (list->columnCount() < ColumnTexts.size())
        list->setColumnCount(int(ColumnTexts.size()));
    for (int column = 0; column < ColumnTexts.size(); ++column)
        node_->setText(column, ColumnTexts.at(column));
}

void TZylBasicTreeNodeObject::EditCell(int, const QString&, QString& message, bool& accepted)
{
    message = QStringLiteral("Redigering er ikkje implementert");
    accepted = false;
}

void TZylBasicTreeNodeObject::SetNode(TreeListNode* node)
{
    node_ = node;
    if (node)
        node->setData(this);
}

void TZylBasicTreeNodeObject::Focus()
{
    if (viewer_)
        viewer_->FocusFirstControl();
}

void TZylBasicTreeNodeObject::SetCaptionText(const QString& caption)
{
    if (ColumnTexts.isEmpty())
        ColumnTexts << caption;
    else
        ColumnTexts[0] = caption;
}

TZylBasicTreeNodeObject* ZylNodeObject(TreeListNode* node)
{
    // The cast is unchecked, so a node's data must be null or a TZylBasicTreeNodeObject.
    return node ? static_cast<TZylBasicTreeNodeObject*>(node->data()) : nullptr;
}

namespace {

bool isOfClass(TreeListNode* node, const QString& className)
{
    const TZylBasicTreeNodeObject* object = ZylNodeObject(node);
    // Compares the object's own class name, so a subclass does not match its base's name. A class
    // without Q_OBJECT reports the name of its nearest base that has it.
    return object && QString::fromLatin1(object->metaObject()->className()).compare(className, Qt::CaseInsensitive) == 0;
}

} // namespace

TreeListNode* FindAncestorNodeByClass(TreeListNode* node, const QString& className)
{
    for (; node; node = node->parent())
        if (isOfClass(node, className))
            return node;
    return nullptr;
}

// Searches depth first, each child before its own descendants; the starting node itself is not
// tested.
TreeListNode* FindChildNodeByClass(TreeListNode* node, const QString& className)
{
    if (!node)
        return nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        TreeListNode* child = node->child(i);
        if (isOfClass(child, className))
            return child;
        if (TreeListNode* found = FindChildNodeByClass(child, className))
            return found;
    }
    return nullptr;
}

TreeListNode* FindTreeListNodeByClass(platform::TreeList* treeList, const QString& className)
{
    for (int i = 0; i < treeList->topLevelCount(); ++i)
        if (TreeListNode* found = FindChildNodeByClass(treeList->topLevelNode(i), className))
            return found;
    return nullptr;
}

void ZylWireNodeObjectTree(platform::TreeList* tree, TZylActionHandler* deleteHandler, std::function<void()> deleteNode)
{
    // The tree frees the object along with its node; a node without an object gives null, which
    // delete ignores.
    tree->OnDeletingNode = [](TreeListNode* node) { delete ZylNodeObject(node); };
    tree->OnError = [](std::exception_ptr error) { ZylHandled([&] { std::rethrow_exception(error); }); };
    if (!deleteHandler)
        return;
    deleteHandler->SetComponent(tree);
    deleteHandler->OnHandlesAction = [tree](QAction* action, QObject* target, bool& handles) {
        // Other targets and other actions are left alone, so a delete aimed at an edit field is
        // not taken for a node.
        handles = target == tree && qobject_cast<TZylActionDelete*>(action);
    };
    deleteHandler->OnUpdate = [tree](QAction* action, QObject*) {
        action->setEnabled(ZylNodeObject(tree->focusedNode()) != nullptr);
    };
    deleteHandler->OnExecute = [deleteNode = std::move(deleteNode)](QAction*, QObject*) { deleteNode(); };
}
