/*
 * Edits one comment row, found by the rowid that the tree node carries in RowKey. Showing a node
 * reopens the dataset and then decides whether the privacy box may be changed. The node's caption
 * is refreshed from the memo at two moments, when the memo loses focus and after a post, and both
 * go through UpdateCaption().
 */
#include "viewers/slips/Fra_LeksSetelKommentar.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "viewers/slips/U_LeksSetelNodes.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

TFrameLeksSetelKommentar::TFrameLeksSetelKommentar(QObject* owner)
    : TFrameLeksSetelEdit(owner),
      kommentar_(new QPlainTextEdit(this)),
      privat_(new QCheckBox(QStringLiteral("&Privat"), this)),
      eigar_(new QLabel(this))
{
    setObjectName(QStringLiteral("FrameLeksSetelKommentar"));
    dataSet_->setSql(QStringLiteral("select setel_id, eigar, lesetilgang, kommentar, signatur, tidspunkt, rowid "
                                    "from v_kommentar where rowid = :lrowid"));
    dataSet_->declareVariable(QStringLiteral("lrowid"), platform::otString);
    // Covers a post made while the memo still has the focus, when no FocusOut has brought the
    // caption up to date.
    dataSet_->events().afterPost = [this](platform::DataSet*) { UpdateCaption(); };
    deleteQuery_->setSql(QStringLiteral("delete from v_kommentar where rowid = :lrowid"));
    deleteQuery_->declareVariable(QStringLiteral("lrowid"), platform::otString);

    kommentar_->setObjectName(QStringLiteral("DBMemoKommentar"));
    kommentar_->setTabChangesFocus(true);
    kommentar_->installEventFilter(this);
    privat_->setObjectName(QStringLiteral("DBCheckBoxPrivat"));
    eigar_->setObjectName(QStringLiteral("DBTextEigar"));
    ZylBindField(kommentar_, source_, QStringLiteral("KOMMENTAR"));
    // Private: only the owner reads it.
    ZylBindCheckBox(privat_, source_, QStringLiteral("LESETILGANG"), QStringLiteral("N"), QStringLiteral("Y"));
    ZylBindField(eigar_, source_, QStringLiteral("EIGAR"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(kommentar_, 0, 0, 1, 2);
    grid->addWidget(privat_, 1, 0);
    grid->addWidget(eigar_, 1, 1, Qt::AlignRight);
    grid->setRowStretch(0, 1);
}

// The order matters: the owner can be read only after the dataset has been opened with this node's
// key, and privat_ is set from that owner.
void TFrameLeksSetelKommentar::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TFrameLeksSetelEdit::ShowNodeObject(obj);
    ZYL_ASSERT(qobject_cast<TZylTreeNodeLeksSetelKommentarObjekt*>(obj));
    dataSet_->close();
    dataSet_->setVariable(QStringLiteral("lrowid"), obj->RowKey);
    dataSet_->open();
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    // A comment that no longer exists gives an empty dataset; the owner is then empty and the box
    // below stays disabled.
    const QString owner = dataSet_->isEmpty() ? QString() : dataSet_->fieldByName(QStringLiteral("EIGAR"))->asString();
    // The box needs services, a known owner and a logon name equal to it apart from case: owner
    // "ABC" and logon "abc" enable it. An empty owner is ruled out first, so that it cannot match
    // an empty logon name.
    privat_->setEnabled(services && !owner.isEmpty()
                        && owner.compare(services->GetLogonUsername(), Qt::CaseInsensitive) == 0);
}

void TFrameLeksSetelKommentar::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TFrameLeksSetelEdit::DeleteNodeObject(obj);
    // Drops an unposted edit before its row is deleted, so that nothing is left pending when the
    // dataset closes.
    dataSet_->cancel();
    deleteQuery_->setVariable(QStringLiteral("lrowid"), obj->RowKey);
    deleteQuery_->execute();
    dataSet_->close();
}

// Takes the text from the control and not from the field, so the caption shows what is in the memo
// at that moment. Without a current comment node there is nothing to update.
void TFrameLeksSetelKommentar::UpdateCaption()
{
    auto* comment = qobject_cast<TZylTreeNodeLeksSetelKommentarObjekt*>(CurrentObject());
    if (!comment)
        return;
    comment->SetKommentar(kommentar_->toPlainText());
    comment->UpdateNode();
}

// The event is passed on after the caption update, so the memo still handles its loss of focus.
bool TFrameLeksSetelKommentar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == kommentar_ && event->type() == QEvent::FocusOut)
        UpdateCaption();
    return TFrameLeksSetelEdit::eventFilter(watched, event);
}
