/*
 * Shows and edits one field of a bibliographic record: its two indicators on top, its sub-fields
 * in a grid below. A node object carries the field's three keys and builds the caption for the
 * tree. ShowNodeObject puts those keys into the field query and opens it; the sub-field dataset
 * hangs on that query as its detail, and three read-only lists filtered by the field code supply
 * the choices. After a sub-field is posted, the caption texts are read again and handed to the
 * node object. Posts do not commit, so ending the transaction is left to the caller.
 */
#include "viewers/bibliography/Fra_BibliografiFelt.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/Zyl_Misc.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "viewers/common/ZylNodeTreeViewerLayout.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

// The record id and running number stay as given here, while the code and text have setters. The
// caption is derived from code and text, so it is built once both members hold their values.
TZylTreeNodeBibliografiFeltObject::TZylTreeNodeBibliografiFeltObject(IZylBasicTreeNodeObjectViewer* viewer,
                                                                     QObject* owner, qint64 biblId,
                                                                     const QString& feltkode, int lpnrFelt,
                                                                     const QString& feltText)
    : TZylBasicTreeNodeObject(viewer, owner), biblId_(biblId), feltkode_(feltkode), lpnrFelt_(lpnrFelt),
      feltText_(feltText)
{
    ImageIndex = 2;
    UpdateCaption();
}

void TZylTreeNodeBibliografiFeltObject::SetFeltkode(const QString& feltkode)
{
    feltkode_ = feltkode;
    UpdateCaption();
}

// Changes only the object's copy, not the database. SubFieldPosted calls it with text it has just
// read back.
void TZylTreeNodeBibliografiFeltObject::SetFeltText(const QString& feltText)
{
    feltText_ = feltText;
    UpdateCaption();
}

void TZylTreeNodeBibliografiFeltObject::UpdateCaption()
{
    // The two-argument arg fills both places in one pass, so a "%1" inside the catalogue text is
    // left alone. Code 245 with the text "Peer Gynt" gives "[245] Peer Gynt"; an empty text gives
    // "[245] " with the trailing space.
    SetCaptionText(QStringLiteral("[%1] %2").arg(feltkode_, feltText_));
}

namespace {

// Serves as column names in upper case, joined with semicolons as the master-detail link, and
// lowered as the caption query's variables. A name changed here must therefore change in the SQL
// texts too.
const QStringList kFieldKeys{QStringLiteral("BIBL_ID"), QStringLiteral("FELTKODE"), QStringLiteral("LPNR_FELT")};

// The parent owns the dataset, so nothing has to free it by hand. Variables used in the SQL are
// not declared here; the constructor does that afterwards.
platform::DataSet* makeDataSet(QObject* parent, const char* name, const QString& sql, bool readOnly)
{
    auto* dataSet = new platform::DataSet(parent);
    dataSet->setObjectName(QString::fromLatin1(name));
    dataSet->setSql(sql);
    dataSet->setReadOnly(readOnly);
    // Saving is the viewer's "Lagre data": every write waits in the open transaction.
    dataSet->setCommitOnPost(false);
    return dataSet;
}

TZylDataSource* makeSource(QObject* parent, platform::DataSet* dataSet)
{
    auto* source = new TZylDataSource(parent);
    source->setDataSet(dataSet);
    return source;
}

} // namespace

// Members are initialised in the order the class declares them, so the datasets must stay declared
// above the sources, which take their pointers here. The sub-field query sorts by group and then
// by the code list's own order. Its join is an inner one, so a sub-field whose code is not listed
// for this field code yields no row.
TFrameBibliografiFelt::TFrameBibliografiFelt(QWidget* parent)
    : QWidget(parent),
      field_(makeDataSet(this, "DataSet",
                         QStringLiteral("select bibl_id, feltkode, lpnr_felt, feltnamn, ind1, ind2, rowid"
                                        " from zyl_leks_setlark.v_bibl_litt_felt_kp where bibl_id = :bibl_id"
                                        " and feltkode = :feltkode and lpnr_felt = :lpnr_felt"),
                         false)),
      subFields_(makeDataSet(
          this, "DataSetDelfelt",
          QStringLiteral("select t1.bibl_id, t1.feltkode, t1.lpnr_felt, t1.delfeltkode, t1.grpnr_delfelt,"
                         " t1.delfelt_tekst, t1.rowid from zyl_leks_setlark.v_bibl_litt_delfelt t1,"
                         " zyl_leks_setlark.v_bibl_normarc_delfeltkode t2 where t1.bibl_id = :bibl_id"
                         " and t1.feltkode = :feltkode and t1.lpnr_felt = :lpnr_felt and t1.feltkode = t2.feltkode"
                         " and t1.delfeltkode = t2.delfeltkode order by t1.grpnr_delfelt, t2.sortering"),
          false)),
      subFieldCodes_(makeDataSet(this, "DataSetDelfeltkode",
                                 QStringLiteral("select delfeltkode, feltnamn from zyl_leks_setlark.v_bibl_normarc_delfeltkode"
                                                " where feltkode = :feltkode order by sortering"),
                                 true)),
      indicators1_(makeDataSet(this, "DataSetIndikator1",
                               QStringLiteral("select indikator, indikator_forklaring from"
                                              " zyl_leks_setlark.v_bibl_normarc_indikator1 where feltkode = :feltkode"),
                               true)),
      indicators2_(makeDataSet(this, "DataSetIndikator2",
                               QStringLiteral("select indikator, indikator_forklaring from"
                                              " zyl_leks_setlark.v_bibl_normarc_indikator2 where feltkode = :feltkode"),
                               true)),
      fieldSource_(makeSource(this, field_)),
      subFieldSource_(makeSource(this, subFields_)),
      indicator1Source_(makeSource(this, indicators1_)),
      indicator2Source_(makeSource(this, indicators2_)),
      captionQuery_(new platform::Query(this))
{
    setObjectName(QStringLiteral("FrameBibliografiFelt"));
    field_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);
    field_->declareVariable(QStringLiteral("feltkode"), platform::otString);
    field_->declareVariable(QStringLiteral("lpnr_felt"), platform::otInteger);
    // Ties the sub-fields to the field row by all three keys; the code alone would not do, since
    // one record can hold several fields with the same code and different running numbers.
    subFields_->setMaster(field_);
    subFields_->setDetailFields(kFieldKeys.join(u';'));
    // The three lists depend on the field code alone, so they share one variable and can be
    // reloaded in one loop by ShowNodeObject.
    for (platform::DataSet* list : {subFieldCodes_, indicators1_, indicators2_})
        list->declareVariable(QStringLiteral("feltkode"), platform::otString);

    // The keys and the field name have no editor: only the indicators and sub-fields are
    // written, each of them required.
    Require(field_, {{QStringLiteral("IND1"), QStringLiteral("Indikator 1")},
                     {QStringLiteral("IND2"), QStringLiteral("Indikator 2")}});
    Require(subFields_, {{QStringLiteral("DELFELTKODE"), QStringLiteral("Felt")},
                         {QStringLiteral("GRPNR_DELFELT"), QStringLiteral("Gruppe")},
                         {QStringLiteral("DELFELT_TEKST"), QStringLiteral("Tekst")}});
    // A new row starts in group 0, so the required check on the group passes even when the user
    // fills in only code and text.
    subFields_->events().onNewRecord = [](platform::DataSet* d) {
        d->fieldByName(QStringLiteral("GRPNR_DELFELT"))->setValue(0);
    };
    // Runs after the post, when the row already holds its new values, so the caption query can
    // include them.
    subFields_->events().afterPost = [this](platform::DataSet* d) { SubFieldPosted(d); };

    captionQuery_->setSql(QStringLiteral(
        "select delfelt_tekst from zyl_leks_setlark.v_bibl_litt_delfelt_forste where bibl_id = :bibl_id"
        " and feltkode = :feltkode and lpnr_felt = :lpnr_felt"));
    captionQuery_->declareVariable(QStringLiteral("bibl_id"), platform::otInteger);
    captionQuery_->declareVariable(QStringLiteral("feltkode"), platform::otString);
    captionQuery_->declareVariable(QStringLiteral("lpnr_felt"), platform::otInteger);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel and the grid bind to the data sources, so they are built only after the datasets
    // and sources exist.
    layout->addWidget(CreateTopPanel());
    navigator_ = new TZylDBNavigator(this);
    navigator_->setObjectName(QStringLiteral("DBNavigator"));
    navigator_->setVisibleButtons(
        {TZylDBNavigator::Insert, TZylDBNavigator::Delete, TZylDBNavigator::Post, TZylDBNavigator::Cancel});
    // Bound to the sub-field source, so Insert and Delete here act on sub-field rows and not on
    // the field itself, which goes through DeleteNodeObject.
    navigator_->setDataSource(subFieldSource_);
    layout->addWidget(navigator_);
    CreateGrid();
    layout->addWidget(grid_, 1);
    // The frame stays hidden until ShowNodeObject brings it to the front.
    hide();
}

QWidget* TFrameBibliografiFelt::CreateTopPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelTop"));
    auto* grid = new QGridLayout(panel);
    fieldName_ = new QLabel(panel);
    fieldName_->setObjectName(QStringLiteral("DBTextFeltnamn"));
    ZylBindField(fieldName_, fieldSource_, QStringLiteral("FELTNAMN"));
    grid->addWidget(fieldName_, 0, 0, 1, 4);

    indicator1_ = new QComboBox(panel);
    indicator1_->setObjectName(QStringLiteral("DBLookupComboBoxInd1"));
    // The combo box shows the explanation but works on the indicator value, which is what IND1
    // holds. Its choices come from the list loaded for the current field code.
    ZylBindLookup(indicator1_, fieldSource_, QStringLiteral("IND1"), indicator1Source_, QStringLiteral("INDIKATOR"),
                  QStringLiteral("INDIKATOR_FORKLARING"));
    indicator2_ = new QComboBox(panel);
    indicator2_->setObjectName(QStringLiteral("DBLookupComboBoxInd2"));
    ZylBindLookup(indicator2_, fieldSource_, QStringLiteral("IND2"), indicator2Source_, QStringLiteral("INDIKATOR"),
                  QStringLiteral("INDIKATOR_FORKLARING"));
    // The counter places label, combo, label, combo in columns 0 to 3 of the second row. The field
    // name above spans the same four columns, and the link sits in column 4 across both rows.
    int column = 0;
    for (const auto& [caption, combo] : {std::pair{"Indikator &1", indicator1_}, std::pair{"Indikator &2", indicator2_}}) {
        auto* label = new QLabel(QString::fromUtf8(caption), panel);
        // With the buddy set, Alt+1 and Alt+2 move the focus to the matching combo box, as the
        // ampersands in the captions announce.
        label->setBuddy(combo);
        grid->addWidget(label, 1, column++);
        grid->addWidget(combo, 1, column++);
    }

    normarcLink_ = new QLabel(QStringLiteral("NORMARC på WWW"), panel);
    normarcLink_->setObjectName(QStringLiteral("LabelNormarc"));
    normarcLink_->setCursor(Qt::PointingHandCursor);
    QFont underlined = normarcLink_->font();
    underlined.setUnderline(true);
    normarcLink_->setFont(underlined);
    // A plain QLabel has no signal for a mouse click, so the click is caught in eventFilter.
    normarcLink_->installEventFilter(this);
    grid->addWidget(normarcLink_, 0, 4, 2, 1, Qt::AlignRight | Qt::AlignTop);
    grid->setColumnStretch(3, 1);
    return panel;
}

void TFrameBibliografiFelt::CreateGrid()
{
    grid_ = new TZylGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridSubFields"));
    // A null caption marks a key column: it is created but hidden, with the field name as its
    // caption. The three others are visible, and only the sub-field code gets a lookup.
    const struct {
        const char* field;
        const char* caption;
    } columns[] = {{"BIBL_ID", nullptr},       {"FELTKODE", nullptr},      {"LPNR_FELT", nullptr},
                   {"DELFELTKODE", "Felt"},    {"GRPNR_DELFELT", "Gruppe"}, {"DELFELT_TEKST", "Tekst"}};
    for (const auto& c : columns) {
        const bool isCode = qstrcmp(c.field, "DELFELTKODE") == 0;
        TZylGridColumn* column =
            grid_->createColumn(isCode ? TZylGridColumnClass::Lookup : TZylGridColumnClass::Mask);
        column->setFieldName(QString::fromLatin1(c.field));
        column->setCaption(c.caption ? QString::fromUtf8(c.caption) : QString::fromLatin1(c.field));
        column->setVisible(c.caption != nullptr);
        if (isCode)
            column->setLookup(QStringLiteral("DELFELTKODE"), [this] {
                // Built when the grid asks for it and not once at creation, because the valid
                // codes change with the field shown. Before any field is shown the list is closed
                // and the result is empty. The loop moves the list's cursor, which no control here
                // is bound to.
                QList<QPair<QVariant, QString>> items;
                if (!subFieldCodes_->isActive())
                    return items;
                subFieldCodes_->readAllRows();
                for (subFieldCodes_->first(); !subFieldCodes_->eof(); subFieldCodes_->next())
                    items.append({subFieldCodes_->fieldByName(QStringLiteral("DELFELTKODE"))->value(),
                                  subFieldCodes_->fieldByName(QStringLiteral("FELTNAMN"))->asString()});
                return items;
            });
    }
    grid_->setDataSource(subFieldSource_);
    grid_->setEditing(true);
    grid_->setAllowAppend(true);
    grid_->setAllowInsert(true);
    grid_->setAllowDelete(true);
    // Leaving the grid drops a row edit nobody typed into; a typed one is kept for the
    // post that moving to another node or saving makes, which refuses it with its reason.
    connect(grid_, &TZylGrid::gridExited, this, [this] {
        if ((subFields_->state() == platform::dsEdit || subFields_->state() == platform::dsInsert)
            && !subFields_->isModified())
            subFields_->cancel();
    });
}

// Sets the dataset's single beforePost handler, replacing one set earlier, so all required fields
// of a dataset must be passed in one call. The handler keeps its own copy of the list, which
// outlives the caller's temporary.
void TFrameBibliografiFelt::Require(platform::DataSet* dataSet, const QList<QPair<QString, QString>>& fields)
{
    // Marked as a post begins, the fields being made at open; a text emptied counts as
    // none, so the dataset's required check refuses it.
    dataSet->events().beforePost = [fields](platform::DataSet* d) {
        for (const auto& [name, label] : fields) {
            platform::Field* field = d->fieldByName(name);
            field->setRequired(true);
            field->setDisplayLabel(label);
            // A text of two spaces trims to nothing and is cleared to null, while group 0 reads as
            // "0" and is kept.
            if (!field->isNull() && field->asString().trimmed().isEmpty())
                field->clear();
        }
    };
}

// Acts on the release of the left button over the link and consumes that event; other buttons and
// events go on to the default handling.
bool TFrameBibliografiFelt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == normarcLink_ && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ShellOpen(QString::fromLatin1(NormarcAddress));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Expects a field node: a null pointer or another kind of node gives a null cast and trips the
// assertion before any dataset is touched.
void TFrameBibliografiFelt::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    auto* field = qobject_cast<TZylTreeNodeBibliografiFeltObject*>(obj);
    ZYL_ASSERT(field);
    currentObject_ = field;
    field_->close();
    // The lists are closed and reopened to fetch rows for the new code, and this comes before the
    // field row is opened, so the choices are in place when its indicators arrive.
    for (platform::DataSet* list : {indicators1_, indicators2_, subFieldCodes_}) {
        list->close();
        list->setVariable(QStringLiteral("feltkode"), field->Feltkode());
        list->open();
    }
    field_->setVariable(QStringLiteral("bibl_id"), field->BiblId());
    field_->setVariable(QStringLiteral("feltkode"), field->Feltkode());
    field_->setVariable(QStringLiteral("lpnr_felt"), field->LpnrFelt());
    field_->open();
    // Comes after the master is open, because the master's keys select the detail rows. If the
    // dataset is already active it is left as it is.
    if (!subFields_->isActive())
        subFields_->open();
    ZylBringFrameToFront(this);
}

// The delete hits the dataset's current row, not obj, so obj must be the node last passed to
// ShowNodeObject and its row must still be loaded. Like a post, the delete is not committed here.
void TFrameBibliografiFelt::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    auto* field = qobject_cast<TZylTreeNodeBibliografiFeltObject*>(obj);
    ZYL_ASSERT(field && obj == currentObject_);
    ZYL_ASSERT(field_->isActive() && !field_->isEmpty());
    ZYL_ASSERT(field_->fieldByName(QStringLiteral("BIBL_ID"))->asInteger() == field->BiblId());
    ZYL_ASSERT(field_->fieldByName(QStringLiteral("FELTKODE"))->asString() == field->Feltkode());
    field_->deleteRecord();
}

void TFrameBibliografiFelt::SubFieldPosted(platform::DataSet* dataSet)
{
    // The pointer is a QPointer and turns null when the node object is destroyed, so a post
    // arriving after that leaves nothing to update and returns.
    auto* field = qobject_cast<TZylTreeNodeBibliografiFeltObject*>(currentObject_.data());
    if (!field)
        return;
    // The keys are taken from the posted row and lowered to variable names, BIBL_ID becoming
    // bibl_id.
    for (const QString& key : kFieldKeys)
        captionQuery_->setVariable(key.toLower(), dataSet->fieldByName(key)->value());
    captionQuery_->execute();
    // The caption may draw on several sub-fields, so it is rebuilt from the query and not from the
    // posted row alone. Rows "Peer Gynt" and "Oslo" give "Peer Gynt, Oslo"; no rows give an empty
    // text.
    QStringList texts;
    for (; !captionQuery_->eof(); captionQuery_->next())
        texts << captionQuery_->field(0).toString();
    captionQuery_->close();
    field->SetFeltText(texts.join(QStringLiteral(", ")));
    // Setting the text changes only the object's caption; this call carries it over to the tree
    // node.
    field->UpdateNode();
}
