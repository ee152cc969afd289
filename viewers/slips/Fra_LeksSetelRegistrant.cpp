/*
 * Shows the collector of a slip as plain text in a read-only memo and can take the collector off
 * the slip. Both the lookup and the update run through the one query_, each setting its own
 * statement and variables first, and both need the connection that SetDBServices assigns.
 */
#include "viewers/slips/Fra_LeksSetelRegistrant.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "viewers/slips/U_LeksSetelNodes.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TFrameLeksSetelRegistrant::TFrameLeksSetelRegistrant(QObject* owner)
    : TZylBasicTreeNodeObjectViewerFrame(owner), memo_(new QPlainTextEdit(this)), query_(new platform::Query(this))
{
    setObjectName(QStringLiteral("FrameLeksSetelRegistrant"));
    memo_->setObjectName(QStringLiteral("MemoComment"));
    memo_->setReadOnly(true);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setBackgroundRole(QPalette::Button);
    QPalette face = memo_->palette();
    // The text area is painted in the Base colour, so giving Base the button colour makes the memo
    // look like part of the form and not like an input field.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    memo_->setPalette(face);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);
}

void TFrameLeksSetelRegistrant::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TZylBasicTreeNodeObjectViewerFrame::SetDBServices(services);
    if (services)
        services->AssignConnectionTo(query_);
}

void TFrameLeksSetelRegistrant::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::ShowNodeObject(obj);
    auto* collector = qobject_cast<TZylTreeNodeLeksSetelRegistrantObject*>(obj);
    ZYL_ASSERT(collector);
    memo_->clear();
    query_->deleteVariables();
    query_->setSql(QStringLiteral("select t1.registrant_id, personnamn, adresse, yrke, t2.kommentar "
                                  "from v_setel t1, v_registrant t2 "
                                  "where t1.registrant_id = t2.registrant_id and setel_id = :SETEL_ID"));
    query_->declareVariable(QStringLiteral("SETEL_ID"), platform::otInteger);
    query_->setVariable(QStringLiteral("SETEL_ID"), collector->SetelId());
    query_->execute();
    // The join drops a slip whose registrant_id is null, so a slip without a collector ends here
    // with the memo cleared above.
    if (query_->eof())
        return;
    QStringList lines{QStringLiteral("Brimlex-numer: ") + query_->fieldAsString(0)};
    // Null columns leave no empty line: number 17 with a name, no address, a profession and a
    // comment gives the number line, the name, the profession, a blank line and the comment.
    for (int column : {1, 2, 3})
        if (!query_->fieldIsNull(column))
            lines << query_->fieldAsString(column);
    if (!query_->fieldIsNull(4))
        lines << QString() << query_->fieldAsString(4);
    query_->close();
    memo_->setPlainText(lines.join(u'\n'));
}

void TFrameLeksSetelRegistrant::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::DeleteNodeObject(obj);
    auto* collector = qobject_cast<TZylTreeNodeLeksSetelRegistrantObject*>(obj);
    ZYL_ASSERT(collector);
    query_->deleteVariables();
    // Only the reference on the slip is cleared; the collector's own row in v_registrant is not
    // touched.
    query_->setSql(QStringLiteral("update v_setel set registrant_id = null where setel_id = :setel_id"));
    query_->declareVariable(QStringLiteral("setel_id"), platform::otInteger);
    query_->setVariable(QStringLiteral("setel_id"), collector->SetelId());
    query_->execute();
}
