/*
 * Edits one article row through controls bound to a data set, inside whatever transaction the
 * session has open. SetDBServices comes first: it hands the session to the data sets and the
 * delete query and fills the list of types. ShowNodeObject then opens the edit data set for the id
 * carried by the tree row, and the bound label, combo and text box follow it. DeleteNodeObject
 * works past the data set with a statement of its own.
 */
#include "viewers/metadictionary/Fra_MetaArticleBasis.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "platform/DataSet.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "viewers/metadictionary/MetaArticleFrameParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

TZylTreeNodeArticleObject::TZylTreeNodeArticleObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner,
                                                     int articleId, const QString& caption)
    : TZylBasicTreeNodeObject(viewer, owner), articleId_(articleId)
{
    ImageIndex = 8;
    SetCaptionText(caption);
}

TFrameMetaArticleBasis::TFrameMetaArticleBasis(QObject* owner)
    : TZylBasicTreeNodeObjectViewerFrame(owner),
      dataSet_(metaframe::EditedDataSet(this, "select artikkel, type, kommentar, rowid from v_artikkel "
                                              "where artikkel = :artikkel", "artikkel")),
      typeDataSet_(new platform::DataSet(this)),
      source_(new TZylDataSource(this)),
      typeSource_(new TZylDataSource(this)),
      deleteQuery_(metaframe::KeyQuery(this, "delete from v_artikkel where artikkel = :artikkel", "artikkel")),
      articleId_(new QLabel(this)),
      type_(new QComboBox(this)),
      comment_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("FrameMetaArticleBasis"));
    typeDataSet_->setObjectName(QStringLiteral("TypeDataSet"));
    typeDataSet_->setSql(QStringLiteral("select type from v_type"));
    source_->setDataSet(dataSet_);
    typeSource_->setDataSet(typeDataSet_);
    articleId_->setObjectName(QStringLiteral("DBArticleId"));
    type_->setObjectName(QStringLiteral("DBType"));
    comment_->setObjectName(QStringLiteral("DBComment"));
    comment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of putting a tab character into the comment.
    comment_->setTabChangesFocus(true);
    ZylBindField(articleId_, source_, QStringLiteral("ARTIKKEL"));
    // The value edited belongs to the article in source_, while the choices come from typeSource_,
    // so the two data sets stay independent of each other.
    ZylBindLookup(type_, source_, QStringLiteral("TYPE"), typeSource_, QStringLiteral("TYPE"), QStringLiteral("TYPE"));
    ZylBindField(comment_, source_, QStringLiteral("KOMMENTAR"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(metaframe::Caption(this, "LblArticleId", QStringLiteral("Artikkel-id: "), nullptr), 0, 0);
    grid->addWidget(articleId_, 0, 1);
    grid->addWidget(metaframe::Caption(this, "LblArticleType", QStringLiteral("Artikkel&type: "), type_), 1, 0);
    grid->addWidget(type_, 1, 1);
    // Row 2 takes all spare height, so without the top alignment the caption would drift to the
    // middle of a tall comment box.
    grid->addWidget(metaframe::Caption(this, "LblArticleComment", QStringLiteral("&Kommentar: "), comment_), 2, 0,
                    Qt::AlignTop);
    grid->addWidget(comment_, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

// Null services only reach the base class; the components then keep the connection they had. The
// edit data set is not opened here, since no article is known before ShowNodeObject.
void TFrameMetaArticleBasis::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TZylBasicTreeNodeObjectViewerFrame::SetDBServices(services);
    if (!services)
        return;
    for (QObject* component : {static_cast<QObject*>(dataSet_), static_cast<QObject*>(typeDataSet_),
                               static_cast<QObject*>(deleteQuery_)})
        services->AssignConnectionTo(component);
    // Reopened so that the types are read through the session just assigned.
    typeDataSet_->close();
    typeDataSet_->open();
}

void TFrameMetaArticleBasis::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::ShowNodeObject(obj);
    auto* article = qobject_cast<TZylTreeNodeArticleObject*>(obj);
    ZYL_ASSERT(article);
    metaframe::OpenFor(dataSet_, "artikkel", article->ArticleId());
}

// The object must be an article's. The edit data set is closed first, so the frame no longer holds
// the row when it is deleted, and the id therefore comes from the tree object. Nothing is
// committed here.
void TFrameMetaArticleBasis::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::DeleteNodeObject(obj);
    dataSet_->close();
    deleteQuery_->setVariable(QStringLiteral("artikkel"), qobject_cast<TZylTreeNodeArticleObject*>(obj)->ArticleId());
    deleteQuery_->execute();
}
