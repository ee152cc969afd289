/*
 * Edits the link between a slip and a bibliography entry, one row of v_setel_bibliografi found by
 * slip id and bibliography id. The bibliography id is itself editable, so a post can change the
 * key the row was found by. AfterPost() therefore reads the row back and copies id, code and title
 * to the tree node. ShowNodeObject() and DeleteNodeObject() take their keys from that node, so
 * they depend on this copy being current.
 */
#include "viewers/slips/Fra_LeksSetelLitteratur.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "viewers/slips/U_LeksSetelNodes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TFrameLeksSetelLitteratur::TFrameLeksSetelLitteratur(QObject* owner)
    : TFrameLeksSetelEdit(owner),
      forfattarTittel_(new QLabel(this)),
      biblId_(new QLineEdit(this)),
      posisjon_(new QLineEdit(this)),
      kontekst_(new QPlainTextEdit(this)),
      kommentar_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("FrameLeksSetelLitteratur"));
    // NYKODE has no control here; it is selected because AfterPost() hands it to the node.
    // FORFATTAR_TITTEL is bound to a label, so the user sees it but cannot edit it.
    dataSet_->setSql(QStringLiteral("select setel_id, bibl_id, bibl_posisjon, kommentar, kontekst, forfattar_tittel, "
                                    "nykode, rowid from v_setel_bibliografi where setel_id = :setel_id and bibl_id = :bibl_id"));
    dataSet_->declareVariable(QStringLiteral("setel_id"), platform::otInteger);
    dataSet_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);
    // Runs after each post, the point at which the stored bibliography id may have changed.
    dataSet_->events().afterPost = [this](platform::DataSet*) { AfterPost(); };
    deleteQuery_->setSql(QStringLiteral("delete from v_setel_bibliografi where setel_id = :setel_id and bibl_id = :bibl_id"));
    deleteQuery_->declareVariable(QStringLiteral("setel_id"), platform::otInteger);
    deleteQuery_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);

    forfattarTittel_->setObjectName(QStringLiteral("DBTextForfattarTittel"));
    forfattarTittel_->setWordWrap(true);
    biblId_->setObjectName(QStringLiteral("DBEditBiblId"));
    posisjon_->setObjectName(QStringLiteral("DBEditPosisjon"));
    kontekst_->setObjectName(QStringLiteral("DBMemoKontekst"));
    kontekst_->setTabChangesFocus(true);
    kommentar_->setObjectName(QStringLiteral("DBMemoKommentar"));
    kommentar_->setTabChangesFocus(true);
    ZylBindField(forfattarTittel_, source_, QStringLiteral("FORFATTAR_TITTEL"));
    ZylBindField(biblId_, source_, QStringLiteral("BIBL_ID"));
    ZylBindField(posisjon_, source_, QStringLiteral("BIBL_POSISJON"));
    ZylBindField(kontekst_, source_, QStringLiteral("KONTEKST"));
    ZylBindField(kommentar_, source_, QStringLiteral("KOMMENTAR"));

    auto* grid = new QGridLayout(this);
    // Ties each label to its field, so that the mnemonic in the caption moves the focus there.
    const auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    grid->addWidget(forfattarTittel_, 0, 0, 1, 2);
    grid->addWidget(caption(QStringLiteral("Bibliografi-&id:"), biblId_), 1, 0);
    grid->addWidget(biblId_, 1, 1);
    grid->addWidget(caption(QStringLiteral("&Posisjon:"), posisjon_), 2, 0);
    grid->addWidget(posisjon_, 2, 1);
    grid->addWidget(caption(QStringLiteral("&Kontekst:"), kontekst_), 3, 0, Qt::AlignTop);
    grid->addWidget(kontekst_, 3, 1);
    grid->addWidget(caption(QStringLiteral("Ko&mmentar:"), kommentar_), 4, 0, Qt::AlignTop);
    grid->addWidget(kommentar_, 4, 1);
}

// Both halves of the key are set while the dataset is closed, so the row is read once with a
// matching pair and never with the new slip id and the old bibliography id.
void TFrameLeksSetelLitteratur::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TFrameLeksSetelEdit::ShowNodeObject(obj);
    auto* literature = qobject_cast<TZylTreeNodeLeksSetelLitteraturObjekt*>(obj);
    ZYL_ASSERT(literature);
    dataSet_->close();
    dataSet_->setVariable(QStringLiteral("setel_id"), literature->SetelId());
    dataSet_->setVariable(QStringLiteral("bibl_id"), literature->BiblId());
    dataSet_->open();
}

void TFrameLeksSetelLitteratur::AfterPost()
{
    // The record may be another one now: its code and title come from the server.
    dataSet_->refreshRecord(QStringLiteral("select setel_id, bibl_id, bibl_posisjon, kommentar, kontekst, "
                                           "forfattar_tittel, nykode, rowid from v_setel_bibliografi"));
    // The current node may be missing or of another type; the record has been refreshed by then,
    // and only the update of the tree is skipped.
    auto* literature = qobject_cast<TZylTreeNodeLeksSetelLitteraturObjekt*>(CurrentObject());
    if (!literature)
        return;
    // If the user changes the id from 5 to 8 and posts, the node must hold 8 as well. With 5 left
    // in it, showing the node again would look for a row that is no longer there, and a delete
    // would miss the one that is. UpdateNode() comes last, when all three values are in place.
    literature->SetBiblId(int(dataSet_->fieldByName(QStringLiteral("BIBL_ID"))->asInteger()));
    literature->SetNyKode(dataSet_->fieldByName(QStringLiteral("NYKODE"))->asString());
    literature->SetForfattarTittel(dataSet_->fieldByName(QStringLiteral("FORFATTAR_TITTEL"))->asString());
    literature->UpdateNode();
}

void TFrameLeksSetelLitteratur::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TFrameLeksSetelEdit::DeleteNodeObject(obj);
    auto* literature = qobject_cast<TZylTreeNodeLeksSetelLitteraturObjekt*>(obj);
    ZYL_ASSERT(literature);
    // An unposted edit is given up first. A bibliography id typed but not posted therefore has no
    // effect on the delete, which uses the id held by the node.
    dataSet_->cancel();
    deleteQuery_->setVariable(QStringLiteral("setel_id"), literature->SetelId());
    deleteQuery_->setVariable(QStringLiteral("bibl_id"), literature->BiblId());
    deleteQuery_->execute();
    // Empties the bound controls of the row that has just been deleted.
    dataSet_->close();
}
