/*
 * Gives an element of an analysed word its row in the tree and the frame that edits it, joined by
 * ledd_id. The caption is put together from form, glue and discard, and is made again whenever one
 * of them changes. Edits travel from the three fields to the current tree object, while a row
 * deleted in the data set travels the other way and removes the node. As connections are made in
 * SetDBServices, that call comes before showing or deleting.
 */
#include "viewers/metadictionary/Fra_MetaArticleWordElements.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Query.h"
#include "platform/TreeList.h"
#include "viewers/metadictionary/MetaArticleFrameParts.h"
#include "viewers/metadictionary/MetaArticleRules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

// The picture is fixed at 20, and no setter here alters it. The three text parts must be in place
// before MakeCaption runs, which the initialiser list sees to.
TZylTreeNodeWordElementsObject::TZylTreeNodeWordElementsObject(IZylBasicTreeNodeObjectViewer* viewer,
                                                               QObject* owner, int leddId, int parentId, int order,
                                                               const QString& form, const QString& glue,
                                                               const QString& discard)
    : TZylBasicTreeNodeObject(viewer, owner),
      leddId_(leddId),
      parentId_(parentId),
      order_(order),
      form_(form),
      glue_(glue),
      discard_(discard)
{
    ImageIndex = 20;
    MakeCaption();
}

void TZylTreeNodeWordElementsObject::SetForm(const QString& form)
{
    form_ = form;
    MakeCaption();
}

void TZylTreeNodeWordElementsObject::SetGlue(const QString& glue)
{
    glue_ = glue;
    MakeCaption();
}

void TZylTreeNodeWordElementsObject::SetDiscard(const QString& discard)
{
    discard_ = discard;
    MakeCaption();
}

// Glue is passed before discard, though the caption shows them the other way round: form "arbeid",
// glue "s" and discard "e" belong to "arbeid - e + s". All three are strings, so swapped arguments
// would still compile.
void TZylTreeNodeWordElementsObject::MakeCaption()
{
    SetCaptionText(zylleksmetaordbok::ElementCaption(form_, glue_, discard_));
}

// Declaration order in the header matters: dataSet_ must exist before grammar_, and grammarSource_
// and grammarLookup_ before grammarGrid_, since each is handed on while the members are being
// built.
TFrameMetaArticleWordElements::TFrameMetaArticleWordElements(QObject* owner)
    : TZylBasicTreeNodeObjectViewerFrame(owner),
      dataSet_(metaframe::EditedDataSet(this, "select ledd_id, ordform, rekkefolge, forelder_id, fuge, bortfall, rowid "
                                              "from v_leddanalyse where ledd_id = :ledd_id", "ledd_id")),
      grammar_(metaframe::GrammarDataSet(this, "v_leddanalyse_grammatikk", "ledd_id", dataSet_)),
      grammarLookup_(new platform::DataSet(this)),
      source_(new TZylDataSource(this)),
      grammarSource_(new TZylDataSource(this)),
      deleteQuery_(metaframe::KeyQuery(this, "delete from v_leddanalyse where ledd_id = :ledd_id", "ledd_id")),
      word_(new QLineEdit(this)),
      discard_(new QLineEdit(this)),
      glue_(new QLineEdit(this)),
      grammarGrid_(metaframe::GrammarGrid(this, grammarSource_, grammarLookup_))
{
    setObjectName(QStringLiteral("FrameMetaArticleWordElements"));
    grammarLookup_->setObjectName(QStringLiteral("DataSetGrammarLookup"));
    grammarLookup_->setSql(QStringLiteral("select gram_id, grammatikk from v_grammatikk order by grammatikk"));
    source_->setDataSet(dataSet_);
    grammarSource_->setDataSet(grammar_);
    word_->setObjectName(QStringLiteral("DBWord"));
    discard_->setObjectName(QStringLiteral("DBDiscard"));
    glue_->setObjectName(QStringLiteral("DBGlue"));
    ZylBindField(word_, source_, QStringLiteral("ORDFORM"));
    ZylBindField(discard_, source_, QStringLiteral("BORTFALL"));
    ZylBindField(glue_, source_, QStringLiteral("FUGE"));
    // The three fields share one handler, so a change in any of them sends all three texts to the
    // object.
    for (QLineEdit* edit : {word_, discard_, glue_}) {
        connect(edit, &QLineEdit::textEdited, this, [this] { Edited(); });
        connect(edit, &QLineEdit::editingFinished, this, [this] { Edited(); });
    }
    dataSet_->events().afterPost = [this](platform::DataSet*) { Edited(); };
    // Only a deletion is acted on; other changes to the row leave the tree alone. DeleteNodeObject
    // deletes through its own query and not through dataSet_, so its statement does not come back
    // this way.
    connect(source_, &TZylDataSource::dataChanged, this, [this](platform::DataSetChange change, int) {
        if (change == platform::DataSetChange::Deleted)
            ShownRowDeleted();
    });

    auto* grid = new QGridLayout(this);
    grid->addWidget(metaframe::Caption(this, "LblWord", QStringLiteral("&Element"), word_), 0, 0);
    grid->addWidget(word_, 0, 1);
    grid->addWidget(metaframe::Caption(this, "LblDiscard", QStringLiteral("&Bortfall"), discard_), 1, 0);
    grid->addWidget(discard_, 1, 1);
    grid->addWidget(metaframe::Caption(this, "LblGlue", QStringLiteral("&Fuge"), glue_), 2, 0);
    grid->addWidget(glue_, 2, 1);
    grid->addWidget(metaframe::Caption(this, "LblGrammar", QStringLiteral("&Grammatikk: "), grammarGrid_), 3, 0,
                    Qt::AlignTop);
    grid->addWidget(grammarGrid_, 3, 1);
    grid->setColumnStretch(1, 1);
    // Spare height goes to the grammar grid, and the single-line fields keep theirs.
    grid->setRowStretch(3, 1);
}

void TFrameMetaArticleWordElements::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TZylBasicTreeNodeObjectViewerFrame::SetDBServices(services);
    // Without services there is nothing to connect or open, and the data sets stay as they were.
    if (!services)
        return;
    // The connections must be in place before the opening below. dataSet_ is connected but not
    // opened, as it needs the id of an element.
    for (platform::DataSet* dataSet : {dataSet_, grammar_, grammarLookup_})
        services->AssignConnectionTo(dataSet);
    services->AssignConnectionTo(deleteQuery_);
    // The grammar opens once; then it follows the element shown.
    for (platform::DataSet* dataSet : {grammar_, grammarLookup_}) {
        dataSet->close();
        dataSet->open();
    }
}

void TFrameMetaArticleWordElements::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::ShowNodeObject(obj);
    auto* element = qobject_cast<TZylTreeNodeWordElementsObject*>(obj);
    ZYL_ASSERT(element);
    // The id becomes the :ledd_id of the select, so the frame works on this one element, and
    // grammar_, built on dataSet_, goes with it.
    metaframe::OpenFor(dataSet_, "ledd_id", element->LeddId());
}

// Expects an element object that is still alive after the base call, because the id is read from
// it then. The data set is closed before the delete, so the frame no longer holds the row when it
// goes.
void TFrameMetaArticleWordElements::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::DeleteNodeObject(obj);
    dataSet_->close();
    deleteQuery_->setVariable(QStringLiteral("ledd_id"), qobject_cast<TZylTreeNodeWordElementsObject*>(obj)->LeddId());
    deleteQuery_->execute();
}

void TFrameMetaArticleWordElements::ShownRowDeleted()
{
    TZylBasicTreeNodeObject* shown = CurrentObject();
    // Freeing the node frees its object; the frame then refers to none.
    if (platform::TreeListNode* node = shown ? shown->Node() : nullptr)
        node->treeList()->deleteNode(node);
}

// Reads the fields and not the data set, so text not yet posted already shows. Each setter makes
// the caption again, but the node is updated once, after the last, when the caption holds all
// three new parts.
void TFrameMetaArticleWordElements::Edited()
{
    auto* element = qobject_cast<TZylTreeNodeWordElementsObject*>(CurrentObject());
    if (!element)
        return;
    element->SetForm(word_->text());
    element->SetDiscard(discard_->text());
    element->SetGlue(glue_->text());
    element->UpdateNode();
}
