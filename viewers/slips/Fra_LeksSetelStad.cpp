/*
 * Shows the description of a place tied to a slip, as rich text that the database builds.
 * ShowNodeObject opens the link row for the node's slip and place, then LoadDescription takes the
 * place id from that row, has stad_pkg make the document and loads it into the editor; a post on
 * the dataset runs the same step again. DeleteNodeObject removes the link with a query of its own.
 * The connection from SetDBServices has to be there before any of this.
 */
#include "viewers/slips/Fra_LeksSetelStad.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "viewers/common/ZYL_RichEdit.h"
#include "viewers/slips/U_LeksSetelNodes.h"

#include <QTextEdit>
#include <QVBoxLayout>

TFrameLeksSetelStad::TFrameLeksSetelStad(QObject* owner)
    : TZylBasicTreeNodeObjectViewerFrame(owner),
      dataSet_(new platform::DataSet(this)),
      package_(new platform::Query(this)),
      deleteQuery_(new platform::Query(this)),
      richEdit_(new QTextEdit(this))
{
    setObjectName(QStringLiteral("FrameLeksSetelStad"));
    dataSet_->setObjectName(QStringLiteral("DataSet"));
    dataSet_->setSql(QStringLiteral("select setel_id, stad_id, rowid from v_setel_stad "
                                    "where setel_id = :setel_id and stad_id = :stad_id"));
    dataSet_->declareVariable(QStringLiteral("setel_id"), platform::otInteger);
    dataSet_->declareVariable(QStringLiteral("stad_id"), platform::otInteger);
    dataSet_->setReadOnly(true);
    dataSet_->events().afterPost = [this](platform::DataSet*) { LoadDescription(); };
    // The three pieces of the package, in their order, as one document.
    package_->setSql(QStringLiteral("select stad_pkg.rtf_begin() || stad_pkg.rtf_stad(:stad_id) || stad_pkg.rtf_end()"));
    package_->declareVariable(QStringLiteral("stad_id"), platform::otInteger);
    deleteQuery_->setSql(QStringLiteral("delete from v_setel_stad where setel_id = :setel_id and stad_id = :stad_id"));
    deleteQuery_->declareVariable(QStringLiteral("setel_id"), platform::otInteger);
    deleteQuery_->declareVariable(QStringLiteral("stad_id"), platform::otInteger);

    richEdit_->setObjectName(QStringLiteral("RichEdit"));
    richEdit_->setReadOnly(true);
    richEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(richEdit_);
}

void TFrameLeksSetelStad::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TZylBasicTreeNodeObjectViewerFrame::SetDBServices(services);
    if (!services)
        return;
    for (QObject* component : {static_cast<QObject*>(dataSet_), static_cast<QObject*>(package_),
                               static_cast<QObject*>(deleteQuery_)})
        services->AssignConnectionTo(component);
}

void TFrameLeksSetelStad::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::ShowNodeObject(obj);
    auto* place = qobject_cast<TZylTreeNodeLeksSetelStadObjekt*>(obj);
    ZYL_ASSERT(place);
    dataSet_->close();
    dataSet_->setVariable(QStringLiteral("setel_id"), place->SetelId());
    dataSet_->setVariable(QStringLiteral("stad_id"), place->StadId());
    dataSet_->open();
    LoadDescription();
}

void TFrameLeksSetelStad::LoadDescription()
{
    // Cleared before anything can fail, so that each early return below leaves an empty editor and
    // not the text of the place shown before.
    richEdit_->clear();
    if (!dataSet_->isActive() || dataSet_->isEmpty())
        return;
    QString description;
    try {
        // The id is read from the row and not from a node, because the afterPost handler calls in
        // with no node at hand.
        package_->setVariable(QStringLiteral("stad_id"), dataSet_->fieldByName(QStringLiteral("STAD_ID"))->asInteger());
        package_->execute();
        description = package_->fieldAsString(0);
        package_->close();
    } catch (const platform::DatabaseError& e) {
        // Only database errors are turned into a message; any other exception goes on to the
        // caller.
        ZylShowMessage(e.message());
        return;
    }
    // The debug window gets the text with its markup, before the editor turns it into formatting.
    L1DebugWindow().Print(description);
    LoadRichEditText(description, richEdit_, true, true);
}

void TFrameLeksSetelStad::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::DeleteNodeObject(obj);
    auto* place = qobject_cast<TZylTreeNodeLeksSetelStadObjekt*>(obj);
    ZYL_ASSERT(place);
    // The ids come from the node, so the delete does not depend on the row the dataset has open.
    // It removes only the link between slip and place; no statement here touches the place itself.
    deleteQuery_->setVariable(QStringLiteral("setel_id"), place->SetelId());
    deleteQuery_->setVariable(QStringLiteral("stad_id"), place->StadId());
    deleteQuery_->execute();
    // The delete went past the dataset, so closing it lets go of the row it still holds.
    dataSet_->close();
}
