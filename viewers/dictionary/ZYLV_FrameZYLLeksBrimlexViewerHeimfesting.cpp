// The article editor's expansion of place lists: for the selected sense blocks, texts and
// examples the database adds the places below those entered by hand; the editor then
// loads the texts in the tree again.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylWait.h"
#include "platform/Package.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/dictionary/ZYLV_FormZYLLeksBrimlexAutoekpanderHeimfesting.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"

#include <QAction>

namespace {

// Runs one database call for each selected node and shows the result by reloading text nodes.
// isBlock and isText decide both when the action is enabled and which of the two expansion methods
// a node goes to. The execute handler reads the two choices from the dialog, collects each node
// whose call has returned, and hands the collected ones to ReloadTextNodes. The same reload runs
// when a later call fails, so the tree follows the database either way.
bool isBlock(const zyl::Ref<IZylTreeNode>& node) {
    return IsBrimlexNode(node, BrimlexNode::Definisjonar) || IsBrimlexNode(node, BrimlexNode::Definisjon);
}

bool isText(const zyl::Ref<IZylTreeNode>& node) {
    return IsBrimlexNode(node, BrimlexNode::Tydingstekst) || IsBrimlexNode(node, BrimlexNode::Dome);
}

} // namespace

void TZYLLeksBrimlexViewer::CreateHeimfestingAction() {
    ActionEkspanderHeimfesting = new QAction(QStringLiteral("Normaliser heimfestingsliste"), this);
    ActionEkspanderHeimfesting->setObjectName(QStringLiteral("ActionEkspanderHeimfesting"));
    ActionEkspanderHeimfesting->setProperty("category", QStringLiteral("Artikkel"));
    ActionEkspanderHeimfesting->setEnabled(false);
    connect(ActionEkspanderHeimfesting, &QAction::triggered, this, [this] { ActionEkspanderHeimfestingExecute(); });
}

// An empty selection leaves the action enabled, since the loop then has nothing to refuse. One
// selected node that is neither block nor text disables it.
void TZYLLeksBrimlexViewer::ActionEkspanderHeimfestingUpdate() {
    bool handled = !IsReadOnly() && treeview_;
    if (handled) {
        const zyl::Ref<IZylTreeNodeList> selected = treeview_->GetSelectedNodes();
        for (int i = 0; handled && i < selected->GetCount(); ++i)
            handled = isBlock(selected->GetItem(i)) || isText(selected->GetItem(i));
    }
    ActionEkspanderHeimfesting->setEnabled(handled);
}

void TZYLLeksBrimlexViewer::ExpandHeimfestingForDefinisjon(const QString& definisjonId, bool recursive, bool deleteOld) {
    // Held in a local so that the wait lasts until the database call has returned or thrown.
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    OraclePackageRediger->callProcedure(QStringLiteral("eksp_heimf_liste_for_def"),
                                        platform::NamedArgs{{QStringLiteral("DEFINISJON_ID"), ZylStrToInt(definisjonId)},
                                                            {QStringLiteral("REKURSIV"), recursive},
                                                            {QStringLiteral("SLETT_GAMLE"), deleteOld}});
}

void TZYLLeksBrimlexViewer::ExpandHeimfestingForTyding(const QString& tydingId, bool deleteOld) {
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    OraclePackageRediger->callProcedure(QStringLiteral("eksp_heimf_liste_for_tyding"),
                                        platform::NamedArgs{{QStringLiteral("TYDING_ID"), ZylStrToInt(tydingId)},
                                                            {QStringLiteral("SLETT_GAMLE"), deleteOld}});
}

// Walks the whole subtree, parents first. The child count is read after a node's own reload, so
// the walk goes on through the fresh children.
void TZYLLeksBrimlexViewer::ReloadTextNodes(const zyl::Ref<IZylTreeNode>& node) {
    if (isText(node)) {
        // Read before the reload, so that the node ends up as open or closed as it was.
        const bool expanded = node->GetExpanded();
        node->Reload();
        node->SetExpanded(expanded);
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        ReloadTextNodes(node->GetChild(i));
}

void TZYLLeksBrimlexViewer::ActionEkspanderHeimfestingExecute() {
    ZylHandled([this] {
        TZYLV_BrimlexAutoekspanderHeimfestingar* dialog = GetAutoekspanderHeimfestingDialog();
        // The dialog is fetched, not created here, and the loop below may tick its box. The user's
        // own choice is kept so it can be put back on every way out.
        const bool usersTick = dialog->IsRecursiveChecked();
        const zyl::Ref<IZylTreeNodeList> selected = treeview_->GetSelectedNodes();
        bool senseBlockFound = false;
        for (int i = 0; i < selected->GetCount() && !senseBlockFound; ++i) {
            if (IsBrimlexNode(selected->GetItem(i), BrimlexNode::Definisjonar))
                dialog->SetRecursiveChecked(true);
            senseBlockFound = IsBrimlexNode(selected->GetItem(i), BrimlexNode::Definisjon);
        }
        // With only a Definisjonar node selected the box is ticked and locked. A selected
        // Definisjon unlocks it, and a selection of texts alone leaves the tick as it was but
        // locked.
        dialog->SetRecursiveEnabled(senseBlockFound);

        QList<zyl::Ref<IZylTreeNode>> done;
        try {
            if (dialog->exec() == QDialog::Accepted) {
                for (int i = 0; i < selected->GetCount(); ++i) {
                    const zyl::Ref<IZylTreeNode> node = selected->GetItem(i);
                    if (isBlock(node))
                        ExpandHeimfestingForDefinisjon(node->GetID(), dialog->IsRecursiveChecked(),
                                                       dialog->IsDeleteOldChecked());
                    else if (isText(node))
                        ExpandHeimfestingForTyding(node->GetID(), dialog->IsDeleteOldChecked());
                    // Comes after the call, so a node whose call threw is not in the list.
                    done.append(node);
                }
                // Reloading waits until all calls are done, because the loop above still reads the
                // selected nodes.
                for (const zyl::Ref<IZylTreeNode>& node : done)
                    ReloadTextNodes(node);
            }
        } catch (...) {
            // What was expanded before the error shows in the tree, and the box has the
            // user's tick again, as after a run.
            for (const zyl::Ref<IZylTreeNode>& node : done)
                ReloadTextNodes(node);
            dialog->SetRecursiveChecked(usersTick);
            throw;
        }
        // Also reached when the dialog was cancelled, as the box may have been ticked before it
        // opened.
        dialog->SetRecursiveChecked(usersTick);
    });
}
