// The article editor's move of the selected parts under another sense block, named by
// homograph number, headword and label; the destination may lie in another article.
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexViewer.h"

#include "foundation/ZylProperties.h"
#include "platform/Package.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexDialogFlyttTilTydingsbolk.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexMoveRules.h"

#include <QAction>

#include <memory>

namespace {

bool liesBelowOneOf(const zyl::Ref<IZylTreeNode>& node, const QList<zyl::Ref<IZylTreeNode>>& parents) {
    for (zyl::Ref<IZylTreeNode> up = node->GetParent(); up; up = up->GetParent())
        if (parents.contains(up))
            return true;
    return false;
}

// Loads every parent's children again, in the order they lost one, expanded. A parent
// below another one in the list (a sense block moved with one of its own parts) is
// loaded with that one: loading it by itself would touch a node already gone.
void reloadParents(const QList<zyl::Ref<IZylTreeNode>>& parents) {
    QList<zyl::Ref<IZylTreeNode>> outermost;
    for (const zyl::Ref<IZylTreeNode>& parent : parents)
        if (!liesBelowOneOf(parent, parents))
            outermost.append(parent);
    for (const zyl::Ref<IZylTreeNode>& parent : outermost) {
        parent->Reload();
        parent->SetExpanded(true);
    }
}

} // namespace

void TZYLLeksBrimlexViewer::CreateMoveToSenseBlockAction() {
    ActionFlyttTilTydingsbolk = new QAction(QStringLiteral("Flytt til tydingsbolk"), this);
    ActionFlyttTilTydingsbolk->setObjectName(QStringLiteral("ActionFlyttTilTydingsbolk"));
    ActionFlyttTilTydingsbolk->setToolTip(QStringLiteral("Flytt merka objekter til ny tydingsbolk"));
    ActionFlyttTilTydingsbolk->setStatusTip(QStringLiteral("Flytt merka objekter til ny tydingsbolk"));
    ActionFlyttTilTydingsbolk->setProperty("category", QStringLiteral("Artikkel"));
    ActionFlyttTilTydingsbolk->setEnabled(false);
    connect(ActionFlyttTilTydingsbolk, &QAction::triggered, this, [this] { ActionFlyttTilTydingsbolkExecute(); });
}

void TZYLLeksBrimlexViewer::ActionFlyttTilTydingsbolkUpdate() {
    bool movable = !IsReadOnly() && treeview_;
    if (movable) {
        // In selection order, up to the first part that cannot move; none selected is fine.
        const zyl::Ref<IZylTreeNodeList> selected = treeview_->GetSelectedNodes();
        for (int i = 0; movable && i < selected->GetCount(); ++i)
            movable = FindMoveToSenseBlockRule(selected->GetItem(i)->GetNodeType()) != nullptr;
    }
    ActionFlyttTilTydingsbolk->setEnabled(movable);
}

int TZYLLeksBrimlexViewer::GetArtikkelHomografnr() {
    // An article without a homograph number has 0.
    return articleNode_ ? articleNode_->GetProperties()->GetValue(QStringLiteral("HOMOGRAFNR")).toInt() : 0;
}

QString TZYLLeksBrimlexViewer::GetArtikkelOppslag() {
    return articleNode_ ? articleNode_->GetProperties()->GetValue(QStringLiteral("ORD")).toString() : QString();
}

void TZYLLeksBrimlexViewer::ActionFlyttTilTydingsbolkExecute() {
    ZylHandled([this] {
        const std::unique_ptr<TDialogFlyttTilTydingsbolk> dialog(new TDialogFlyttTilTydingsbolk);
        dialog->SetHomografnr(GetArtikkelHomografnr());
        dialog->SetOppslag(GetArtikkelOppslag());
        if (dialog->exec() != QDialog::Accepted)
            return;
        const long long destination = OraclePackageRediger->callIntegerFunction(
            QStringLiteral("finn_tydingsbolk"), platform::NamedArgs{{QStringLiteral("homografnr"), dialog->GetHomografnr()},
                                                                    {QStringLiteral("ord"), dialog->GetOppslag()},
                                                                    {QStringLiteral("definisjonsnummer"), dialog->GetTydingsbolk()}});

        QList<zyl::Ref<IZylTreeNode>> parents;
        const zyl::Ref<IZylTreeNodeList> selected = treeview_ ? treeview_->GetSelectedNodes() : zyl::Ref<IZylTreeNodeList>();
        try {
            for (int i = 0; selected && i < selected->GetCount(); ++i) {
                const zyl::Ref<IZylTreeNode> node = selected->GetItem(i);
                const MoveToSenseBlockRule* rule = FindMoveToSenseBlockRule(node->GetNodeType());
                if (!rule)
                    continue;
                OraclePackageRediger->callProcedure(
                    rule->procedure, platform::NamedArgs{{rule->idArgument, node->GetID()},
                                                         {rule->destinationArgument, destination}});
                const zyl::Ref<IZylTreeNode> parent = node->GetParent();
                if (parent && !parents.contains(parent))
                    parents.append(parent);
            }
        } catch (...) {
            // The parts moved before the error stay moved: the tree shows them so.
            reloadParents(parents);
            throw;
        }
        reloadParents(parents);

        if (!articleNode_)
            return;
        const zyl::Ref<IZylTreeNode> target = articleNode_->FindChild(
            QString::number(destination), BrimlexNodeType(BrimlexNode::Definisjon), 5, false);
        if (!target)
            return; // in another article
        target->SetExpanded(true);
        target->Reload();
        target->SetExpanded(true);
        target->SetSelected(true);
        treeview_->SetFocusedNode(target);
    });
}
