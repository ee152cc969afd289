/*
 * Wires a dataset, its data source and a delete query together for derived frames, which supply
 * the SQL and set the key variables themselves.
 */
#include "viewers/slips/Fra_LeksSetelEdit.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylDataSource.h"
#include "platform/DataSet.h"
#include "platform/Query.h"

TFrameLeksSetelEdit::TFrameLeksSetelEdit(QObject* owner)
    : TZylBasicTreeNodeObjectViewerFrame(owner),
      dataSet_(new platform::DataSet(this)),
      source_(new TZylDataSource(this)),
      deleteQuery_(new platform::Query(this))
{
    dataSet_->setObjectName(QStringLiteral("DataSet"));
    dataSet_->setCommitOnPost(false);
    source_->setDataSet(dataSet_);
}

void TFrameLeksSetelEdit::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TZylBasicTreeNodeObjectViewerFrame::SetDBServices(services);
    // Null services reach the base class only; the dataset and the delete query keep their
    // connection.
    if (!services)
        return;
    services->AssignConnectionTo(dataSet_);
    services->AssignConnectionTo(deleteQuery_);
}
