// The article editor's moves of the focused tree part one place forward or backward in
// its list: the database does the move, the editor rebuilds the parent's children and
// focuses the moved node again.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include "platform/DataSet.h"
#include "platform/Package.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_Application.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubLemma.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexMoveRules.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include <utility>

namespace {

// Offers two actions, forward and backward, that differ only in a flag passed down to
// MoveFocusedNode. That method posts pending edits, looks up a rule from the types of the node and
// its parent, and calls the rule's procedure with arguments taken from the node. It then reloads
// the parent and finds the node again by id and type, since the old node objects belong to the
// list before the reload. The update handlers only look at read-only state and node type.
QAction* moveAction(TZYLLeksBrimlexViewer* editor, const char* name, const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, editor);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setProperty("category", QStringLiteral("Artikkel"));
    action->setEnabled(false);
    return action;
}

} // namespace

// The one place that also creates the actions for moving to a sense block and for expanding place
// lists. The editor is the parent of the two actions made here, so Qt deletes them with it.
void TZYLLeksBrimlexViewer::CreateMoveActions() {
    ActionFlyttFramover = moveAction(this, "ActionFlyttFramover", QStringLiteral("Flytt fram"), QStringLiteral("Flytt noden framover"));
    ActionFlyttBakover = moveAction(this, "ActionFlyttBakover", QStringLiteral("Flytt bakover"), QStringLiteral("Flytt noden bakover"));
    connect(ActionFlyttFramover, &QAction::triggered, this, [this] { ActionFlyttFramoverExecute(); });
    connect(ActionFlyttBakover, &QAction::triggered, this, [this] { ActionFlyttBakoverExecute(); });
    CreateMoveToSenseBlockAction();
    CreateHeimfestingAction();
}

void TZYLLeksBrimlexViewer::ActionFlyttFramoverUpdate() {
    ActionFlyttFramover->setEnabled(!IsReadOnly() && CanMoveFocusedNode(true));
}

void TZYLLeksBrimlexViewer::ActionFlyttBakoverUpdate() {
    ActionFlyttBakover->setEnabled(!IsReadOnly() && CanMoveFocusedNode(false));
}

void TZYLLeksBrimlexViewer::ActionFlyttFramoverExecute() {
    ZylHandled([this] { MoveFocusedNode(true); });
}

void TZYLLeksBrimlexViewer::ActionFlyttBakoverExecute() {
    ZylHandled([this] { MoveFocusedNode(false); });
}

// The direction is ignored, so both actions are enabled and disabled together. The parent's type
// is not looked at here; MoveFocusedNode does that when it picks the rule.
bool TZYLLeksBrimlexViewer::CanMoveFocusedNode(bool) {
    // Whether the node is already first or last is the server's business.
    if (!treeview_)
        return false;
    const zyl::Ref<IZylTreeNode> node = treeview_->GetFocusedNode();
    return node && IsMovableNodeType(node->GetNodeType());
}

void TZYLLeksBrimlexViewer::MoveFocusedNode(bool forward) {
    // The move must see what the user has typed.
    PostPendingEdits();
    if (!treeview_)
        return;
    const zyl::Ref<IZylTreeNode> node = treeview_->GetFocusedNode();
    if (!node)
        return;
    // Parent, type and id are taken before the reload, because they are what the node is found by
    // afterwards.
    const zyl::Ref<IZylTreeNode> parent = node->GetParent();
    const zyl::Ref<IZylTreeNodeType> type = node->GetNodeType();
    const QString id = node->GetID();
    if (!parent)
        return;

    // Without a rule no procedure is called, but the parent is still reloaded and the node focused
    // again.
    const MoveRule* rule = FindMoveRule(type, parent->GetNodeType());
    if (rule) {
        // Stays null when the rule names neither editor as owner; then there is nothing to refresh
        // after the call.
        platform::DataSet* dataSet = nullptr;
        if (rule->dataSetOwner == MoveDataSetOwner::LemmaEditor)
            dataSet = subLemma_->DataSetForNode(node);
        else if (rule->dataSetOwner == MoveDataSetOwner::BracketPartEditor)
            dataSet = subHakeparentes_->DataSetForNode(node);
        platform::NamedArgs args;
        for (const MoveArgument& argument : rule->arguments)
            args.append(argument.name, MoveArgumentValue(argument, node));
        // The direction goes to every procedure under this name, after the rule's own arguments.
        args.append(QStringLiteral("FLYTT_FRAMOVER"), forward);
        OraclePackageRediger->callProcedure(rule->procedure, args);
        // Only after the procedure has returned can the records be read in their new order.
        if (dataSet)
            dataSet->refresh();
    }

    parent->Reload();
    parent->SetExpanded(true);
    const zyl::Ref<IZylTreeNode> moved = parent->FindChild(id, type, 1, true);
    moved->SetSelected(true);
    treeview_->SetFocusedNode(moved);
    if (rule && rule->rebindSenseBlock) {
        // Focusing routed the node to it already; binding again reads its records in the
        // new order.
        subDefinisjon_->SetTreeNode({});
        subDefinisjon_->SetTreeNode(moved);
    }
}
