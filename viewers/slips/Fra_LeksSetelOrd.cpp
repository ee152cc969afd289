/*
 * Edits one word of a slip: the word row itself through bound fields, and its grammar codes and
 * word types through two detail datasets with a grid each. SetDBServices gives the datasets and
 * queries their connection, reads the pick list and opens the details; ShowNodeObject then opens
 * the master row for the node, which the details follow. A grammar code typed in the cell or asked
 * for with its edit button goes through chooseGrammar, which runs the search dialog and writes the
 * chosen id and code into the row. Posts do not commit, so the changes stay in the viewer's
 * transaction.
 */
#include "viewers/slips/Fra_LeksSetelOrd.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_SearchDialog.h"
#include "viewers/slips/U_LeksSetelNodes.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// A detail dataset of the word, written in the viewer's open transaction.
platform::DataSet* wordDetail(QObject* parent, platform::DataSet* word, const char* name, const char* sql)
{
    auto* dataSet = new platform::DataSet(parent);
    dataSet->setObjectName(QString::fromLatin1(name));
    dataSet->setSql(QString::fromLatin1(sql));
    // The selects passed in name :ORD_ID, the same name as the detail field, so the rows follow
    // the master's current word and the two names have to stay alike.
    dataSet->setMaster(word);
    dataSet->setDetailFields(QStringLiteral("ORD_ID"));
    dataSet->setCommitOnPost(false);
    return dataSet;
}

// Rows are appended, inserted and deleted in the grid, and a row edit left unfinished
// when the grid is left goes.
TZylGrid* oneColumnGrid(QWidget* parent, const char* name, TZylDataSource* source, const char* field,
                        TZylGridColumnClass columnClass)
{
    auto* grid = new TZylGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setDataSource(source);
    grid->horizontalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setEditing(true);
    grid->setAllowAppend(true);
    grid->setAllowInsert(true);
    grid->setAllowDelete(true);
    TZylGridColumn* column = grid->createColumn(columnClass);
    column->setFieldName(QString::fromLatin1(field));
    column->setCaption(QString::fromLatin1(field));
    // Leaving the grid drops a row edit the user did not finish.
    QObject::connect(grid, &TZylGrid::gridExited, grid, [source] {
        // The dataset is looked up when the signal comes, not when the grid is made; one in browse
        // state has nothing to drop and is left alone.
        platform::DataSet* dataSet = source->dataSet();
        if (dataSet && (dataSet->state() == platform::dsEdit || dataSet->state() == platform::dsInsert))
            dataSet->cancel();
    });
    return grid;
}

} // namespace

TFrameLeksSetelOrd::TFrameLeksSetelOrd(QObject* owner)
    : TZylBasicTreeNodeObjectViewerFrame(owner),
      dataSet_(new platform::DataSet(this)),
      source_(new TZylDataSource(this)),
      grammarSource_(new TZylDataSource(this)),
      wordTypeSource_(new TZylDataSource(this)),
      deleteQuery_(new platform::Query(this)),
      wordTypes_(new platform::Query(this)),
      ordform_(new QLineEdit(this)),
      definisjon_(new QPlainTextEdit(this)),
      etymologi_(new QPlainTextEdit(this)),
      grammarDialog_(new TZylSearchDialog(this))
{
    setObjectName(QStringLiteral("FrameLeksSetelOrd"));
    dataSet_->setObjectName(QStringLiteral("DataSet"));
    dataSet_->setSql(QStringLiteral("select setel_id, ord_id, ordform, lydskrift, definisjon, etymologi, rowid "
                                    "from v_ord where setel_id = :setel_id and ord_id = :ord_id"));
    dataSet_->declareVariable(QStringLiteral("setel_id"), platform::otInteger);
    dataSet_->declareVariable(QStringLiteral("ord_id"), platform::otInteger);
    dataSet_->setCommitOnPost(false);
    source_->setDataSet(dataSet_);
    grammar_ = wordDetail(this, dataSet_, "DataSetGrammar",
                          "select ord_id, gram_id, grammatikk, rowid from v_ord_grammatikk where ord_id = :ORD_ID");
    grammarSource_->setDataSet(grammar_);
    wordType_ = wordDetail(this, dataSet_, "DataSetWordType",
                           "select ord_id, ordtype, rowid from v_ord_ordtype where ord_id = :ORD_ID");
    wordTypeSource_->setDataSet(wordType_);
    deleteQuery_->setSql(QStringLiteral("delete from v_ord where setel_id = :setel_id and ord_id = :ord_id"));
    deleteQuery_->declareVariable(QStringLiteral("setel_id"), platform::otInteger);
    deleteQuery_->declareVariable(QStringLiteral("ord_id"), platform::otInteger);
    wordTypes_->setSql(QStringLiteral("select ordtype from v_ordtype order by ordtype"));

    ordform_->setObjectName(QStringLiteral("DBEditOrdform"));
    definisjon_->setObjectName(QStringLiteral("DBMemoDefinisjon"));
    definisjon_->setTabChangesFocus(true);
    etymologi_->setObjectName(QStringLiteral("DBMemoEtymologi"));
    etymologi_->setTabChangesFocus(true);
    ZylBindField(ordform_, source_, QStringLiteral("ORDFORM"));
    ZylBindField(definisjon_, source_, QStringLiteral("DEFINISJON"));
    ZylBindField(etymologi_, source_, QStringLiteral("ETYMOLOGI"));

    grammarGrid_ = oneColumnGrid(this, "GridGrammar", grammarSource_, "GRAMMATIKK", TZylGridColumnClass::Button);
    grammarGrid_->setEditButtonsAlwaysShown(true);
    // The chosen code is written at once: the cell shows what the row holds.
    grammarGrid_->setPostEachEdit(true);
    TZylGridColumn* grammarColumn = grammarGrid_->column(0);
    // A text left as the row has it needs no search (the edit button's choice, committed).
    grammarColumn->setOnValidate([this](TZylGridColumn&, QString& text) {
        // Two cases skip the search: a validation that arrives while chooseGrammar is still
        // running, which would otherwise open the dialog a second time, and a text equal to the
        // stored code, such as the one chooseGrammar has just written.
        if (choosingGrammar_ || text == grammar_->fieldByName(QStringLiteral("GRAMMATIKK"))->asString())
            return;
        chooseGrammar(text, true);
    });
    grammarColumn->setOnEditButtonClick([this](TZylGridColumn&, int, QString& text) {
        try {
            chooseGrammar(text, false);
        } catch (const platform::EAbort&) {
            return;   // the row as it was
        }
        // chooseGrammar only fills the row, so the button path has to post it itself.
        grammar_->post();
    });
    wordTypeGrid_ = oneColumnGrid(this, "GridWordType", wordTypeSource_, "ORDTYPE", TZylGridColumnClass::Mask);
    wordTypeGrid_->column(0)->setPickListOnly(true);

    grammarDialog_->setObjectName(QStringLiteral("ZylGrammarSearchDialog"));
    grammarDialog_->SetCaption(QStringLiteral("Finn grammatikk"));
    grammarDialog_->SetAutoSearch(true);
    grammarDialog_->SetAutoReturn(true);
    grammarDialog_->SetKeyField(QStringLiteral("GRAM_ID"));
    // The id is hidden from the user but must stay in the query, since chooseGrammar copies it
    // into the row.
    grammarDialog_->HiddenFields().append(QStringLiteral("GRAM_ID"));
    grammarDialog_->Headers().append({QStringLiteral("GRAMMATIKK"), QStringLiteral("Grammatikk")});
    grammarDialog_->SetSearchTextLabel(QStringLiteral("Søke&tekst"));
    grammarDialog_->SetButtonPosition(bpRight);
    grammarDialog_->SetButtonWidth(75);
    grammarDialog_->SetHeigth(280);
    TZylSearchDialogCustomButton* viewAll = grammarDialog_->CustomButtons().Add();
    viewAll->SetCaption(QStringLiteral("Vis alle"));
    viewAll->SetButtonName(QStringLiteral("ButtonViewAll"));
    TZylSearchDialogCustomButton* viewNormal = grammarDialog_->CustomButtons().Add();
    viewNormal->SetCaption(QStringLiteral("Vis ønska"));
    viewNormal->SetButtonName(QStringLiteral("ButtonViewNormal"));
    grammarDialog_->OnCustomButtonClick = [this, viewAll](TZylSearchDialog*, TZylSearchDialogCustomButton* button,
                                                          TZylSearchDialogAction& action) {
        // The choice outlives this search: nothing but these two buttons changes showAll_, so
        // after "Vis alle" later searches, for other words too, offer all codes until "Vis ønska"
        // is pressed.
        showAll_ = button == viewAll;
        action = daSearch;
    };
    // The typed text is a pattern: "%" and "_" stay wildcards, a quote is only a quote.
    grammarDialog_->OnQueryRequest = [this](QString& searchText, QString& query) {
        // Typing sub with showAll_ false asks for grammatikk like 'sub%' and vis = 'J'; with
        // showAll_ true the vis test falls away. An empty text leaves only the %, which matches
        // every code that is not null.
        query = QStringLiteral("select gram_id, grammatikk from v_grammatikk where grammatikk like ")
                + ZylQuotedLikePattern(searchText + u'%') + (showAll_ ? QString() : QStringLiteral(" and vis = 'J'"))
                + QStringLiteral(" order by grammatikk");
    };

    auto* grid = new QGridLayout(this);
    const auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        // The buddy makes the label's & letter a shortcut to the field, so a letter should be used
        // once in the frame: "Ord&type:" takes the t because "&Ord:" has the o.
        label->setBuddy(buddy);
        return label;
    };
    grid->addWidget(caption(QStringLiteral("&Ord:"), ordform_), 0, 0);
    grid->addWidget(ordform_, 0, 1);
    grid->addWidget(caption(QStringLiteral("&Definisjon:"), definisjon_), 1, 0, Qt::AlignTop);
    grid->addWidget(definisjon_, 1, 1);
    grid->addWidget(caption(QStringLiteral("&Grammatikk:"), grammarGrid_), 2, 0, Qt::AlignTop);
    grid->addWidget(grammarGrid_, 2, 1);
    grid->addWidget(caption(QStringLiteral("&Etymologi:"), etymologi_), 3, 0, Qt::AlignTop);
    grid->addWidget(etymologi_, 3, 1);
    grid->addWidget(caption(QStringLiteral("Ord&type:"), wordTypeGrid_), 4, 0, Qt::AlignTop);
    grid->addWidget(wordTypeGrid_, 4, 1);
}

void TFrameLeksSetelOrd::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    TZylBasicTreeNodeObjectViewerFrame::SetDBServices(services);
    if (!services)
        return;
    grammarDialog_->SetDBServices(services);
    for (QObject* component : {static_cast<QObject*>(dataSet_), static_cast<QObject*>(grammar_),
                               static_cast<QObject*>(wordType_), static_cast<QObject*>(deleteQuery_),
                               static_cast<QObject*>(wordTypes_)})
        services->AssignConnectionTo(component);
    // The list is built anew on each call, so a second call with other services does not double
    // the entries.
    QStringList types;
    wordTypes_->execute();
    for (; !wordTypes_->eof(); wordTypes_->next())
        types << wordTypes_->fieldAsString(0);
    wordTypes_->close();
    wordTypeGrid_->column(0)->setPickList(types);
    // The details are opened only here; ShowNodeObject does not touch them and relies on the
    // master link to bring in the new word's rows. The close makes a repeated call read through
    // the new connection.
    grammar_->close();
    grammar_->open();
    wordType_->close();
    wordType_->open();
}

void TFrameLeksSetelOrd::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::ShowNodeObject(obj);
    auto* word = qobject_cast<TZylTreeNodeLeksSetelOrdObject*>(obj);
    ZYL_ASSERT(word);
    dataSet_->close();
    dataSet_->setVariable(QStringLiteral("setel_id"), word->SetelId());
    dataSet_->setVariable(QStringLiteral("ord_id"), word->OrdId());
    dataSet_->open();
}

void TFrameLeksSetelOrd::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    TZylBasicTreeNodeObjectViewerFrame::DeleteNodeObject(obj);
    auto* word = qobject_cast<TZylTreeNodeLeksSetelOrdObject*>(obj);
    ZYL_ASSERT(word);
    // A half-made edit of the word is dropped first, so that it cannot be posted for a row that is
    // about to go.
    dataSet_->cancel();
    deleteQuery_->setVariable(QStringLiteral("setel_id"), word->SetelId());
    deleteQuery_->setVariable(QStringLiteral("ord_id"), word->OrdId());
    deleteQuery_->execute();
    // The delete went past the dataset, which still holds the old row until it is closed.
    dataSet_->close();
}

void TFrameLeksSetelOrd::chooseGrammar(QString& text, bool autoReturn)
{
    choosingGrammar_ = true;
    const bool autoReturnWas = grammarDialog_->AutoReturn();
    // The caller can only turn auto return off, never on: with the constructor's true, a typed
    // text gives true and the edit button gives false, and a dialog already set to false stays
    // false.
    grammarDialog_->SetAutoReturn(autoReturn && autoReturnWas);
    bool chosen = false;
    try {
        grammarDialog_->SetSearchText(text);
        chosen = grammarDialog_->Execute();
    } catch (...) {
        // An exception must not leave the dialog with the changed setting or the flag raised,
        // since a flag left true would make every later validation skip its search.
        grammarDialog_->SetAutoReturn(autoReturnWas);
        choosingGrammar_ = false;
        throw;
    }
    grammarDialog_->SetAutoReturn(autoReturnWas);
    choosingGrammar_ = false;
    // A cancel aborts before the row is touched, so neither its state nor its fields change.
    if (!chosen)
        ZylAbortOperation();
    // A row already being inserted or edited keeps its state; only a browsed one has to be put in
    // edit before its fields are set.
    if (grammar_->state() == platform::dsBrowse)
        grammar_->edit();
    grammar_->fieldByName(QStringLiteral("GRAM_ID"))->setValue(grammarDialog_->GetFieldValue(QStringLiteral("GRAM_ID")));
    // The caller's text is replaced by the full code, so a typed beginning such as sub does not
    // stay in the cell, and the text equals the stored field when the cell is validated again.
    text = grammarDialog_->GetFieldValue(QStringLiteral("GRAMMATIKK")).toString();
    grammar_->fieldByName(QStringLiteral("GRAMMATIKK"))->setAsString(text);
}
