/*
 * Hosts a tree list and passes its events on to the tree view laid over it. The constructor ties
 * the control's event callbacks to methods here; these fetch the view, turn native nodes into tree
 * nodes where needed and hand the event to the view's event system, where listeners act. Expanding
 * and image lookup go straight to the tree node instead. CreateTreeview must run before events
 * arrive, since the handlers assert that a view exists.
 */
#include "schema/Fra_MetaTreeview.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "platform/DragControlObject.h"
#include "platform/TreeList.h"
#include "schema/ZYL_TreeviewDragObjects.h"
#include "schema/ZYL_TreeviewEventArgs.h"
#include "schema/ZYL_Treeview_DXTreeList.h"

#include <QVBoxLayout>

TfraMetaTreeview::TfraMetaTreeview(QWidget* parent) : QWidget(parent), dxTreeList1(new platform::TreeList(this))
{
    resize(415, 437);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dxTreeList1);
    dxTreeList1->setObjectName(QStringLiteral("dxTreeList1"));
    dxTreeList1->OnExpanding = [this](platform::TreeListNode* node, bool& allow) { dxTreeList1Expanding(node, allow); };
    dxTreeList1->OnClick = [this] { dxTreeList1Click(); };
    dxTreeList1->OnChangeNode = [this](platform::TreeListNode* oldNode, platform::TreeListNode* node) {
        dxTreeList1ChangeNode(oldNode, node);
    };
    dxTreeList1->OnStartDrag = [this] { return dxTreeList1StartDrag(); };
    dxTreeList1->OnDragOver = [this](QObject* source, QPoint pos, platform::DragState state, bool& accept) {
        dxTreeList1DragOver(source, pos, state, accept);
    };
    dxTreeList1->OnDragDrop = [this](QObject* source, QPoint pos) { dxTreeList1DragDrop(source, pos); };
    dxTreeList1->OnGetImageIndex = [this](platform::TreeListNode* node) { return dxTreeList1GetImageIndex(node); };
    // What the user's own gesture set off is shown once, as everywhere in the program.
    dxTreeList1->OnError = [](std::exception_ptr error) {
        try {
            // Rethrowing lets the stored error be sorted by type: EAbort is dropped in silence,
            // another Exception is shown.
            std::rethrow_exception(error);
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            ZylShowError(e.message());
        }
    };
}

TfraMetaTreeview::~TfraMetaTreeview()
{
    // The control outlives this destructor (it goes with ~QWidget): from here on it must
    // not reach back into the frame.
    dxTreeList1->clearHandlers();
    // The view was built over dxTreeList1, so the frame lets go of it while that control still
    // exists.
    treeview_.reset();
}

zyl::Ref<IZylTreeview> TfraMetaTreeview::CreateTreeview(const zyl::Ref<IZylDBServices>& dbServices,
                                                        const QString& schemaName)
{
    // A second call replaces the frame's view; callers that kept the earlier reference still hold
    // the old one.
    treeview_ = zyl::Ref<IZylTreeview>(new TZylTreeview_DXTreeList(dbServices, dxTreeList1, schemaName));
    return treeview_;
}

zyl::Ref<IZylTreeview> TfraMetaTreeview::treeview() const
{
    ZYL_ASSERT(treeview_);
    return treeview_;
}

void TfraMetaTreeview::dxTreeList1Expanding(platform::TreeListNode* node, bool&)
{
    const zyl::Ref<IZylTreeview> view = treeview();
    ZYL_ASSERT(node);
    // A native node without a tree node has nothing to load. The allow argument is left alone, so
    // this handler does not stop a node from opening.
    if (const zyl::Ref<IZylTreeNode> treeNode = TreeNodeOfNativeNode(node))
        treeNode->LoadChildrenIfNeeded();
}

void TfraMetaTreeview::dxTreeList1Click()
{
    // The local reference keeps the view alive while listeners run, even if one of them makes the
    // frame create another.
    const zyl::Ref<IZylTreeview> view = treeview();
    view->GetEventSystem()->Click(view, dxTreeList1);
}

void TfraMetaTreeview::dxTreeList1ChangeNode(platform::TreeListNode* oldNode, platform::TreeListNode* node)
{
    const zyl::Ref<IZylTreeview> view = treeview();
    view->GetEventSystem()->ChangeNode(
        view, dxTreeList1, CreateChangeNodeEventArgs(TreeNodeOfNativeNode(oldNode), TreeNodeOfNativeNode(node)), false);
}

platform::DragControlObject* TfraMetaTreeview::dxTreeList1StartDrag()
{
    const zyl::Ref<IZylTreeview> view = treeview();
    const zyl::Ref<IZylTreeview_StartDragEventArgs> args(new TZylTreeview_StartDragEventArgs);
    view->GetEventSystem()->StartDrag(view, dxTreeList1, args);
    // Listeners come first: the standard drag object is made only when none of them has set its
    // own.
    if (!args->GetDragObject())
        args->SetDragObject(CreateTreeDragObject(dxTreeList1, view));
    return args->GetDragObject();
}

void TfraMetaTreeview::dxTreeList1DragOver(QObject* source, QPoint pos, platform::DragState state, bool& accept)
{
    const zyl::Ref<IZylTreeview> view = treeview();
    const zyl::Ref<IZylTreeview_DragOverEventArgs> args(
        new TZylTreeview_DragOverEventArgs(dxTreeList1, source, pos.x(), pos.y(), state));
    view->GetEventSystem()->DragOver(view, dxTreeList1, args);
    // The answer collected in the arguments replaces whatever value accept came in with.
    accept = args->GetAccept();
}

void TfraMetaTreeview::dxTreeList1DragDrop(QObject* source, QPoint pos)
{
    const zyl::Ref<IZylTreeview> view = treeview();
    const zyl::Ref<IZylTreeview_DragDropEventArgs> args(
        new TZylTreeview_DragDropEventArgs(dxTreeList1, source, pos.x(), pos.y()));
    view->GetEventSystem()->DragDrop(view, dxTreeList1, args);
}

int TfraMetaTreeview::dxTreeList1GetImageIndex(platform::TreeListNode* node)
{
    try {
        // Checked inside the try, so a failure raised as an Exception ends in the trace and gives
        // -1 instead of breaking the paint.
        ZYL_ASSERT(treeview_);
        ZYL_ASSERT(node);
        const zyl::Ref<IZylTreeNode> treeNode = TreeNodeOfNativeNode(node);
        return treeNode ? treeNode->GetImageIndex() : -1;
    } catch (const Exception& e) {
        L1DebugWindow().Warning(QStringLiteral("TfraMetaTreeview.dxTreeList1GetImageIndex: ") + e.message());
        return -1;
    }
}
