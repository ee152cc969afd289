/*
 * Gives a headword form its row in the tree and the frame that edits it, tied together by the
 * oppslag key. Showing a row passes its id to dataSet_, the bound fields then work on the record
 * found, and the grammar set built on dataSet_ goes along with it. Typed text flows back from the
 * field to the tree object, so a caption can run ahead of what is stored. SetDBServices has to
 * come with live services before a row is shown or deleted, since it connects the data sets and
 * the delete query.
 */
#include "viewers/metadictionary/Fra_MetaArticleWord.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Query.h"
#include "viewers/metadictionary/MetaArticleFrameParts.h"
#include "viewers/metadictionary/MetaArticleRules.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

// The picture starts at 10 and stays there until a level or a date is set, because MakeImage is
// not called here. Level, language and dates start empty and come in through the setters.
TZylTreeNodeWordObject::TZylTreeNodeWordObject(IZylBasicTreeNodeObjectViewer* viewer, QObject* owner, int wordId,
                                               const QString& form)
    : TZylBasicTreeNodeObject(viewer, owner), wordId_(wordId)
{
    ImageIndex = 10;
    SetForm(form);
}

void TZylTreeNodeWordObject::SetForm(const QString& form)
{
    form_ = form;
    SetCaptionText(form);
}

void TZylTreeNodeWordObject::SetLevel(const QString& level)
{
    level_ = level;
    MakeImage();
}

void TZylTreeNodeWordObject::SetValidFrom(const QDateTime& from)
{
    validFrom_ = from;
    MakeImage();
}

void TZylTreeNodeWordObject::SetValidTo(const QDateTime& to)
{
    validTo_ = to;
    MakeImage();
}

// Today's date is read at the moment of the call, so a row whose end date passes while the tree is
// open keeps its picture until a setter runs again. The start date is not passed on and has no say
// in the choice.
void TZylTreeNodeWordObject::MakeImage()
{
    ImageIndex = zylleksmetaordbok::WordImage(level_, validTo_, QDate::currentDate());
}

// Members are initialised in the order the header declares them, and two rely on it: grammar_
// takes dataSet_, and grammarGrid_ takes grammarSource_ and grammarLookup_. Moving those
// declarations would hand over pointers not yet set.
TFrameMetaArticleWord::TFrameMetaArticleWord(QObject* owner)
    : TZylBasicTreeNodeObjectViewerFrame(owner),
      dataSet_(metaframe::EditedDataSet(this, "select oppslag, oppslagsform, fra, til, sprakform, normalniva, rowid "
                                              "from v_oppslagsform where oppslag = :oppslag", "oppslag")),
      languages_(new platform::DataSet(this)),
      levels_(new platform::DataSet(this)),
      grammar_(metaframe::GrammarDataSet(this, "v_oppslagsform_grammatikk", "oppslag", dataSet_)),
      grammarLookup_(new platform::DataSet(this)),
      source_(new TZylDataSource(this)),
      languageSource_(new TZylDataSource(this)),
      levelSource_(new TZylDataSource(this)),
      grammarSource_(new TZylDataSource(this)),
      deleteQuery_(metaframe::KeyQuery(this, "delete from v_oppslagsform where oppslag = :oppslag", "oppslag")),
      wordId_(new QLabel(this)),
      form_(new QLineEdit(this)),
      language_(new QComboBox(this)),
      level_(new QComboBox(this)),
      from_(new QDateEdit(this)),
      to_(new QDateEdit(this)),
      grammarGrid_(metaframe::GrammarGrid(this, grammarSource_, grammarLookup_))
{
    setObjectName(QStringLiteral("FrameMetaArticleWord"));
    languages_->setObjectName(QStringLiteral("DataSetLanguage"));
    languages_->setSql(QStringLiteral("select sprakform from v_sprakform"));
    levels_->setObjectName(QStringLiteral("DataSetNormalizationLevel"));
    // The list keeps the order given by rekkefolge instead of the alphabet.
    levels_->setSql(QStringLiteral("select normalniva from v_normalniva order by rekkefolge"));
    grammarLookup_->setObjectName(QStringLiteral("DataSetGrammarLookup"));
    grammarLookup_->setSql(QStringLiteral("select gram_id, grammatikk from v_grammatikk order by grammatikk"));
    source_->setDataSet(dataSet_);
    languageSource_->setDataSet(languages_);
    levelSource_->setDataSet(levels_);
    grammarSource_->setDataSet(grammar_);

    wordId_->setObjectName(QStringLiteral("DBLookupId"));
    form_->setObjectName(QStringLiteral("DBLookup"));
    language_->setObjectName(QStringLiteral("DBLanguage"));
    level_->setObjectName(QStringLiteral("DBNormalizationLevel"));
    from_->setObjectName(QStringLiteral("DBFromDate"));
    to_->setObjectName(QStringLiteral("DBToDate"));
    // Dates show as the users write them, never as the field's ISO text.
    for (QDateEdit* date : {from_, to_}) {
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setCalendarPopup(true);
    }
    ZylBindField(wordId_, source_, QStringLiteral("OPPSLAG"));
    ZylBindField(form_, source_, QStringLiteral("OPPSLAGSFORM"));
    // The list query reads this one column, so the word itself links the row to the list, with no
    // separate id. The level below works the same way.
    ZylBindLookup(language_, source_, QStringLiteral("SPRAKFORM"), languageSource_, QStringLiteral("SPRAKFORM"),
                  QStringLiteral("SPRAKFORM"));
    ZylBindLookup(level_, source_, QStringLiteral("NORMALNIVA"), levelSource_, QStringLiteral("NORMALNIVA"),
                  QStringLiteral("NORMALNIVA"));
    ZylBindField(from_, source_, QStringLiteral("FRA"));
    ZylBindField(to_, source_, QStringLiteral("TIL"));
    // textEdited comes from the user's typing and not from setText, so filling the field by
    // program does not touch the caption through this signal.
    connect(form_, &QLineEdit::textEdited, this, [this] { FormEdited(); });
    connect(form_, &QLineEdit::editingFinished, this, [this] { FormEdited(); });
    // Posting runs the same update, so the caption matches the field once the row is stored.
    dataSet_->events().afterPost = [this](platform::DataSet*) { FormEdited(); };

    auto* grid = new QGridLayout(this);
    // The id is a label and takes no input, so its caption gets no widget and no shortcut letter.
    // The other captions use different letters (O, M, N, F, I, G); a new one should keep them
    // distinct.
    grid->addWidget(metaframe::Caption(this, "LbLLookupId", QStringLiteral("Oppslag-id: "), nullptr), 0, 0);
    grid->addWidget(wordId_, 0, 1);
    grid->addWidget(metaframe::Caption(this, "LbLLookup", QStringLiteral("&Ordform: "), form_), 1, 0);
    grid->addWidget(form_, 1, 1);
    grid->addWidget(metaframe::Caption(this, "LblLanguage", QStringLiteral("&Målform: "), language_), 2, 0);
    grid->addWidget(language_, 2, 1);
    grid->addWidget(metaframe::Caption(this, "LbLNormalizationLevel", QStringLiteral("&Normalnivå: "), level_), 3, 0);
    grid->addWidget(level_, 3, 1);
    grid->addWidget(metaframe::Caption(this, "LblFromDate", QStringLiteral("&Frå: "), from_), 4, 0);
    grid->addWidget(from_, 4, 1);
    grid->addWidget(metaframe::Caption(this, "LblToDate", QStringLiteral("T&il: "), to_), 5, 0);
    grid->addWidget(to_, 5, 1);
    grid->addWidget(metaframe::Caption(this, "LblGrammar", QStringLiteral("&Grammatikk: "), grammarGrid_), 6, 0,
                    Qt::AlignTop);
    grid->addWidget(grammarGrid_, 6, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
}

void TFrameMetaArticleWord::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TZylBasicTreeNodeObjectViewerFrame::SetDBServices(services);
    if (!services)
        return;
    // dataSet_ gets its connection here but is left out of the opening below, since its key is
    // first known in ShowNodeObject.
    for (platform::DataSet* dataSet : {dataSet_, languages_, levels_, grammar_, grammarLookup_})
        services->AssignConnectionTo(dataSet);
    services->AssignConnectionTo(deleteQuery_);
    // The grammar opens once; then it follows the form shown.
    for (platform::DataSet* lookup : {languages_, levels_, grammar_, grammarLookup_}) {
        // Closing first lets a later call with other services read the lists again over the new
        // connection.
        lookup->close();
        lookup->open();
    }
}

void TFrameMetaArticleWord::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::ShowNodeObject(obj);
    auto* word = qobject_cast<TZylTreeNodeWordObject*>(obj);
    // The frame takes word objects only; the cast gives null for any other type, and the id is
    // read from the result just below.
    ZYL_ASSERT(word);
    metaframe::OpenFor(dataSet_, "oppslag", word->WordId());
}

// The object must be a word object, as the cast is used unchecked, and it must outlive the base
// call because its id is read afterwards. The row is removed by its key through deleteQuery_,
// after dataSet_ has let go of it.
void TFrameMetaArticleWord::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::DeleteNodeObject(obj);
    dataSet_->close();
    deleteQuery_->setVariable(QStringLiteral("oppslag"), qobject_cast<TZylTreeNodeWordObject*>(obj)->WordId());
    deleteQuery_->execute();
}

void TFrameMetaArticleWord::FormEdited()
{
    // With no current object, or one of another type, the cast gives null and the edit changes no
    // caption.
    if (auto* word = qobject_cast<TZylTreeNodeWordObject*>(CurrentObject())) {
        word->SetForm(form_->text());
        word->UpdateNode();
    }
}
