/*
 * Shows the explanation of a flag and removes the flag from its slip. Both jobs share query_, so
 * each method first drops the old variables, then sets its own statement and declares what that
 * needs. Nothing is carried over from one call to the next, and the methods may come in any order
 * once SetDBServices() has given the query a connection.
 */
#include "viewers/slips/Fra_LeksSetelFlagg.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "viewers/slips/U_LeksSetelNodes.h"

#include <QLabel>
#include <QVBoxLayout>

TFrameLeksSetelFlagg::TFrameLeksSetelFlagg(QObject* owner)
    : TZylBasicTreeNodeObjectViewerFrame(owner), explanation_(new QLabel(this)), query_(new platform::Query(this))
{
    setObjectName(QStringLiteral("FrameLeksSetelFlagg"));
    explanation_->setObjectName(QStringLiteral("LblFlagExplanation"));
    explanation_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation_);
    layout->addStretch(1);
}

void TFrameLeksSetelFlagg::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TZylBasicTreeNodeObjectViewerFrame::SetDBServices(services);
    if (services)
        services->AssignConnectionTo(query_);
}

void TFrameLeksSetelFlagg::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::ShowNodeObject(obj);
    auto* flag = qobject_cast<TZylTreeNodeLeksSetelFlaggObjekt*>(obj);
    ZYL_ASSERT(flag);
    // Cleared before the query runs: "strict" raises an error unless exactly one row matches, and
    // the label must then be blank and not show the previous flag's text.
    explanation_->clear();
    // A preceding delete leaves setel_id declared, which this statement does not use.
    query_->deleteVariables();
    query_->setSql(QStringLiteral("begin select flaggforklaring into strict :forklaring from v_flagg where flagg = :flagg; end;"));
    query_->declareVariable(QStringLiteral("forklaring"), platform::otString);
    query_->declareVariable(QStringLiteral("flagg"), platform::otString);
    query_->setVariable(QStringLiteral("flagg"), flag->Flagg());
    query_->execute();
    explanation_->setText(query_->getVariable(QStringLiteral("forklaring")).toString());
}

// Slip id and flag together pick the row, so the slip's other flags and the same flag on other
// slips remain. SetelId() and Flagg() come from the node, so the flag need not have been shown
// first.
void TFrameLeksSetelFlagg::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::DeleteNodeObject(obj);
    auto* flag = qobject_cast<TZylTreeNodeLeksSetelFlaggObjekt*>(obj);
    ZYL_ASSERT(flag);
    query_->deleteVariables();
    query_->setSql(QStringLiteral("delete from v_setel_flagg where setel_id = :setel_id and flagg = :flagg"));
    query_->declareVariable(QStringLiteral("setel_id"), platform::otInteger);
    query_->declareVariable(QStringLiteral("flagg"), platform::otString);
    query_->setVariable(QStringLiteral("setel_id"), flag->SetelId());
    query_->setVariable(QStringLiteral("flagg"), flag->Flagg());
    query_->execute();
}
