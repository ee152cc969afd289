/*
 * Shows one lemma as formatted text or as an editing page with a header and a tab of rows for each
 * kind of detail. AddDataSet makes the datasets, with the lemma first and the details tied to it
 * by LEMMA_ID, and keeps their sources in a parallel list. BrowserChanged assigns the connection
 * before anything is opened; after that a change of lemma goes through LoadObject, which holds
 * back the screen while the rows are exchanged. Paradigms and inflection numbers are chosen in
 * search dialogs whose handlers write the choice into the row. Edits wait in the viewer's
 * transaction until they are saved.
 */
#include "viewers/tagger/ZYLV_FrameZYLLeksTaggerViewer.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylIntegerConversion.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_ObjectViewHTML.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_SearchDialog.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/common/ZylViewHtmlSettings.h"
#include "viewers/tagger/ZYLP_InitZYLLeksTaggerPackage.h"
#include "viewers/tagger/ZYLV_LeksTaggerSearchColumn.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Returns a function and not a finished list, because the lookup datasets are still closed when
// the grids are built. Each call walks the dataset from its first row, so several columns can
// share one list. The single field serves as both key and text, and a closed list gives no items.
TZylLookupItems listItems(platform::DataSet* list) {
    return [list] {
        QList<QPair<QVariant, QString>> items;
        if (!list->isActive())
            return items;
        for (list->first(); !list->eof(); list->next())
            items.append({list->field(0)->value(), list->field(0)->asString()});
        return items;
    };
}

// Holds the settings the two search dialogs have in common, so they look and behave alike;
// caption, width and key field are what differ.
void setSearchLooks(TZylSearchDialog* dialog, const QString& caption, int width, const QString& keyField) {
    dialog->SetCaption(caption);
    dialog->SetWidth(width);
    dialog->SetHeigth(280);
    dialog->SetAutoSearch(true);
    dialog->SetAutoReturn(true);
    dialog->SetFieldAutoWidth(true);
    dialog->SetButtonPosition(bpBottom);
    dialog->SetButtonWidth(75);
    dialog->SetSearchTextLabel(QStringLiteral("Søke&tekst"));
    dialog->SetKeyField(keyField);
}

} // namespace

// lemma_ is made by AddDataSet in the initializer list, so dataSets_ and sources_ must be
// constructed before it. It also has to be the first dataset made: AddDataSet and BrowserChanged
// both rely on its place at index 0.
TZYLLeksTaggerViewer::TZYLLeksTaggerViewer(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId, QStringLiteral("ZYLLeksTaggerViewer")),
      metaController_(metaController),
      tableId_(tableId),
      lemma_(AddDataSet("OracleDataSet",
                        QStringLiteral("SELECT LEMMA_ID, GRUNNFORM, FUNKSJON, KJELDE_NAMN, KJELDE_ELEMENT, SKJULT, ROWID "
                                       "FROM V_LEMMA WHERE LEMMA_ID = :ID"),
                        false)),
      recordActions_(new TZylRecordActions(this, lemma_)),
      rebuildFullform_(new QAction(QStringLiteral("Generer fullformer"), this)) {
    lemma_->declareVariable(QStringLiteral("ID"), platform::otInteger);
    platform::DataSet* functions =
        AddDataSet("OracleDataSetFunctionLookup", QStringLiteral("select funksjon from v_funksjon_typer order by funksjon"), false);
    platform::DataSet* links = AddDataSet(
        "OracleDataSetLemmaParadigme",
        QStringLiteral("select lemma_id, t1.paradigme_id, ordklasse, normering, t1.rowid from v_lemma_paradigme t1, v_paradigme t2 "
                       "where lemma_id = :lemma_id and t1.paradigme_id = t2.paradigme_id"),
        true);
    platform::DataSet* alternatives =
        AddDataSet("OracleDataSetLemmaAlternativ",
                   QStringLiteral("select lemma_id, kjelde_namn, alt_kode, rowid from v_alternativ where lemma_id = :LEMMA_ID "
                                  "order by kjelde_namn, alt_kode"),
                   true);
    platform::DataSet* marks = AddDataSet(
        "OracleDataSetAndreMerker",
        QStringLiteral("select lemma_id, modifikator, rowid from v_lemma_modifisering where lemma_id = :LEMMA_ID order by modifikator"),
        true);
    platform::DataSet* markList =
        AddDataSet("OracleDataSetAndreMerkerLookup", QStringLiteral("select modifikator from v_modifisering order by modifikator"),
                   false);
    platform::DataSet* registered =
        AddDataSet("OracleDataSetLemmaRegistrerteFullformer",
                   QStringLiteral("select lemma_id, oppslag, tag, normering, rowid from v_registrert_fullform "
                                  "where lemma_id = :lemma_id order by oppslag, tag"),
                   true);
    platform::DataSet* special = AddDataSet(
        "OracleDataSetLemmaSpesialBoying",
        QStringLiteral("select t1.lemma_id, t1.paradigme_id, t1.boy_nummer, t1.normering,  t2.ordklasse, t3.boy_tekst, "
                       "t4.boy_uttrykk, t1.rowid from v_spesial_boying t1, v_paradigme t2, v_boying t3, v_paradigme_boying t4 "
                       "where t1.paradigme_id = t2.paradigme_id and t2.boy_gruppe = t3.boy_gruppe and t1.boy_nummer = t3.boy_nummer "
                       "and t1.paradigme_id = t4.paradigme_id and t1.boy_nummer = t4.boy_nummer and t1.lemma_id = :lemma_id "
                       "order by t1.paradigme_id, t1.boy_nummer"),
        true);
    platform::DataSet* subcategories =
        AddDataSet("OracleDataSetLemmaSubkategori",
                   QStringLiteral("select lemma_id, sekvens, subkategori, rowid from v_subkategori where lemma_id = :lemma_id "
                                  "order by sekvens"),
                   true);
    platform::DataSet* generated =
        AddDataSet("OracleDataSetLemmaGenerertFullform",
                   QStringLiteral("select LEMMA_ID, PARADIGME_ID, BOY_NUMMER, OPPSLAG, TAG, rowid from v_generert_fullform "
                                  "where lemma_id = :lemma_id order by paradigme_id, boy_nummer"),
                   true);
    // Must be set before the detail page is made, because CreateDetailPage hides the navigator
    // according to this flag.
    generated->setReadOnly(true);
    platform::DataSet* levels =
        AddDataSet("OracleDataSetNormeringLookup", QStringLiteral("select normering from v_normering order by normering"), false);
    // These two show columns joined in from other tables, such as ORDKLASSE from v_paradigme. A
    // posted row therefore has to be read back in full, or the joined columns would not follow a
    // newly chosen paradigm.
    for (platform::DataSet* joined : {links, special})
        joined->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate | platform::RefreshAllFields);
    // AddDataSet switches this off for detail datasets only, so the lemma, which is the master,
    // needs it set here.
    lemma_->setCommitOnPost(false);

    rebuildFullform_->setObjectName(QStringLiteral("ActionRebuildFullform"));
    connect(rebuildFullform_, &QAction::triggered, this, [this] { RebuildFullforms(); });
    // Placed after the datasets, because the number dialog looks up the special inflection dataset
    // by name, and before ConnectParadigmColumns, which hands the finished dialogs to the columns.
    CreateSearchDialogs();

    auto* layout = new QVBoxLayout(this);
    auto* bars = new QHBoxLayout;
    bars->addWidget(recordActions_->CreateToolBar(this));
    auto* formBar = new QToolBar(this);
    formBar->setObjectName(QStringLiteral("ToolBarFullform"));
    formBar->addAction(rebuildFullform_);
    bars->addWidget(formBar);
    bars->addStretch(1);
    layout->addLayout(bars);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    textPage_ = new QWidget(pages_);
    textPage_->setObjectName(QStringLiteral("TabSheetTekst"));
    auto* textLayout = new QVBoxLayout(textPage_);
    html_ = new TZylObjectViewHTML(textPage_);
    html_->setObjectName(QStringLiteral("ZylObjectViewHTML"));
    ZylApplyViewHtmlSettings(html_);
    textLayout->addWidget(html_);
    pages_->addTab(textPage_, QStringLiteral("Tekst"));

    auto* editPage = new QWidget(pages_);
    editPage->setObjectName(QStringLiteral("TabSheetRediger"));
    auto* editLayout = new QVBoxLayout(editPage);
    editLayout->addWidget(CreateHeader(editPage));
    auto* details = new QTabWidget(editPage);
    details->setObjectName(QStringLiteral("PageControlDetaljar"));
    details->setUsesScrollButtons(false);
    TZylGrid* linkGrid = nullptr;
    TZylGrid* specialGrid = nullptr;
    // A null caption marks a column to be hidden; LEMMA_ID is there as the link to the lemma and
    // is not shown. The last argument hands the grid back for the column setup further down.
    details->addTab(CreateDetailPage(details, "Paradigmer", links,
                                     {{"LEMMA_ID", nullptr}, {"PARADIGME_ID", "Paradigme"}, {"ORDKLASSE", "Ordklasse"},
                                      {"NORMERING", "Normering"}},
                                     &linkGrid),
                    QStringLiteral("Paradigmer"));
    details->addTab(CreateDetailPage(details, "AlternativeParadigmekoder", alternatives,
                                     {{"LEMMA_ID", nullptr}, {"KJELDE_NAMN", "Kilde"}, {"ALT_KODE", "Alternativ kode"}}),
                    QStringLiteral("Alternative paradigmekoder"));
    TZylGrid* markGrid = nullptr;
    details->addTab(CreateDetailPage(details, "AndreMerker", marks, {{"LEMMA_ID", nullptr}, {"MODIFIKATOR", "Spesialmerker"}},
                                     &markGrid),
                    QStringLiteral("Andre merker"));
    TZylGrid* registeredGrid = nullptr;
    details->addTab(CreateDetailPage(details, "RegistrerteFullformer", registered,
                                     {{"LEMMA_ID", nullptr}, {"OPPSLAG", "Oppslag"}, {"TAG", "Tag"}, {"NORMERING", "Normering"}},
                                     &registeredGrid),
                    QStringLiteral("Registrerte fullformer"));
    details->addTab(CreateDetailPage(details, "Spesialboying", special,
                                     {{"LEMMA_ID", nullptr}, {"PARADIGME_ID", "Paradigme"}, {"ORDKLASSE", "Ordklasse"},
                                      {"BOY_NUMMER", "Bøyingsnummer"}, {"BOY_TEKST", "Tag"}, {"BOY_UTTRYKK", "Uttrykk"},
                                      {"NORMERING", "Normering"}},
                                     &specialGrid),
                    QStringLiteral("Spesialbøying"));
    details->addTab(CreateDetailPage(details, "Subkategorier", subcategories,
                                     {{"LEMMA_ID", nullptr}, {"SEKVENS", "Nummer"}, {"SUBKATEGORI", "Subkategori"}}),
                    QStringLiteral("Subkategorier"));
    details->addTab(CreateDetailPage(details, "GenererteFullformer", generated,
                                     {{"LEMMA_ID", nullptr}, {"PARADIGME_ID", "Paradigme"}, {"BOY_NUMMER", "Nummer"},
                                      {"OPPSLAG", "Fullform"}, {"TAG", "Tag"}}),
                    QStringLiteral("Genererte fullformer"));
    details->setCurrentIndex(0);
    editLayout->addWidget(details, 1);
    pages_->addTab(editPage, QStringLiteral("Rediger"));
    // The editing page is chosen before the tab signal is connected, so this first switch does not
    // run ShowText. The text page is filled once the user turns to it.
    pages_->setCurrentWidget(editPage);
    layout->addWidget(pages_, 1);

    // The level and mark columns choose from their lists; the read parts of a special
    // inflection come from its paradigm.
    for (TZylGrid* grid : {linkGrid, registeredGrid, specialGrid}) {
        TZylGridColumn* level = grid->columnByFieldName(QStringLiteral("NORMERING"));
        level->setLookup(QStringLiteral("NORMERING"), listItems(levels));
        level->setDropDownAtOnce(true);
    }
    markGrid->columnByFieldName(QStringLiteral("MODIFIKATOR"))->setLookup(QStringLiteral("MODIFIKATOR"), listItems(markList));
    for (const char* field : {"BOY_TEKST", "BOY_UTTRYKK"})
        specialGrid->columnByFieldName(QString::fromLatin1(field))->setReadOnly(true);
    ConnectParadigmColumns(linkGrid, specialGrid);
    // CreateHeader returns just its panel, so the combo box is found by the object name it got
    // there. The name must stay the same in both places, and the header must exist by now.
    ZylBindLookup(findChild<QComboBox*>(QStringLiteral("ed_funksjon")), SourceOf(lemma_), QStringLiteral("FUNKSJON"),
                  SourceOf(functions), QStringLiteral("FUNKSJON"), QStringLiteral("FUNKSJON"));

    connect(pages_, &QTabWidget::currentChanged, this, [this] { ShowText(); });
    UpdateActions();
}

// Tells three kinds of dataset apart. The first one made is the lemma and gets neither branch; a
// detail is tied to lemma_, which must already be set; a later one that is not a detail is a
// lookup list and becomes read-only. Adding a dataset ahead of the lemma would make the lemma
// read-only.
platform::DataSet* TZYLLeksTaggerViewer::AddDataSet(const char* name, const QString& sql, bool detail) {
    auto* dataSet = new platform::DataSet(this);
    dataSet->setObjectName(QString::fromLatin1(name));
    dataSet->setSql(sql);
    // A lemma's rows and the short lists come whole in one statement, without a cursor.
    dataSet->setQueryAllRecords(true);
    if (detail) {
        dataSet->setMaster(lemma_);
        dataSet->setDetailFields(QStringLiteral("LEMMA_ID"));
        // The rows wait for "Lagre" with the lemma.
        dataSet->setCommitOnPost(false);
    } else if (!dataSets_.isEmpty()) {
        dataSet->setReadOnly(true);
    }
    auto* source = new TZylDataSource(this);
    source->setDataSet(dataSet);
    // The two lists grow together, so a dataset and its source share an index. SourceOf and
    // LoadObject depend on this.
    dataSets_ << dataSet;
    sources_ << source;
    return dataSet;
}

// The dataset must come from AddDataSet; for another one indexOf gives -1, which is not a valid
// position for at.
TZylDataSource* TZYLLeksTaggerViewer::SourceOf(platform::DataSet* dataSet) {
    return sources_.at(dataSets_.indexOf(dataSet));
}

// Returns null for an unknown name. The callers in this viewer use the result directly, so the
// names they pass must match those given to AddDataSet in the constructor.
platform::DataSet* TZYLLeksTaggerViewer::DataSet(const QString& name) const {
    for (platform::DataSet* dataSet : dataSets_)
        if (dataSet->objectName() == name)
            return dataSet;
    return nullptr;
}

// Lays out the header in four grid columns and keeps the base form editor for the focus after a
// new lemma. The function combo box is only created here, as its lookup binding is made by the
// constructor.
QWidget* TZYLLeksTaggerViewer::CreateHeader(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("PanelTop"));
    auto* grid = new QGridLayout(panel);
    TZylDataSource* source = SourceOf(lemma_);
    // The label takes the given column and the editor the next one, so column 2 puts the caption
    // in 2 and the field in 3.
    const auto labelled = [&](int row, int column, const QString& caption, QWidget* editor) {
        auto* label = new QLabel(caption, panel);
        label->setBuddy(editor);
        grid->addWidget(label, row, column);
        grid->addWidget(editor, row, column + 1);
    };
    const auto edit = [&](const char* field) {
        auto* editor = new QLineEdit(panel);
        editor->setObjectName(QStringLiteral("ed_") + QString::fromLatin1(field).toLower());
        ZylBindField(editor, source, QString::fromLatin1(field));
        return editor;
    };
    baseForm_ = edit("GRUNNFORM");
    labelled(0, 0, QStringLiteral("Grunnform"), baseForm_);
    QLineEdit* id = edit("LEMMA_ID");
    // The lemma id is the key that the detail rows refer to and is given out by GetNewObjectId, so
    // it is shown but not typed.
    id->setReadOnly(true);
    labelled(0, 2, QStringLiteral("Lemma-id"), id);
    auto* function = new QComboBox(panel);
    function->setObjectName(QStringLiteral("ed_funksjon"));
    labelled(1, 0, QStringLiteral("Funksjon"), function);
    labelled(1, 2, QStringLiteral("Kilde"), edit("KJELDE_NAMN"));
    labelled(2, 0, QStringLiteral("Elementnr i kilde"), edit("KJELDE_ELEMENT"));
    auto* hidden = new QCheckBox(QStringLiteral("Skjul for tagger"), panel);
    hidden->setObjectName(QStringLiteral("ed_skjult"));
    // The column stores letters, not a boolean: a ticked box stands for Y and an empty one for N.
    ZylBindCheckBox(hidden, source, QStringLiteral("SKJULT"), QStringLiteral("Y"), QStringLiteral("N"));
    grid->addWidget(hidden, 2, 3);
    return panel;
}

// Builds a page with a navigator above a grid, both on the dataset's own source. Object names take
// the given suffix, so Subkategorier yields TabSheetSubkategorier, DBNavigatorSubkategorier and
// ZylDBGridSubkategorier. The grid is written to made when the caller passes a pointer; otherwise
// it is reached through detailGrids_.
QWidget* TZYLLeksTaggerViewer::CreateDetailPage(QWidget* parent, const char* name, platform::DataSet* dataSet,
                                                const QList<QPair<const char*, const char*>>& columns, TZylGrid** made) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("TabSheet") + QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    TZylDataSource* source = SourceOf(dataSet);
    auto* navigator = new TZylDBNavigator(page);
    navigator->setObjectName(QStringLiteral("DBNavigator") + QString::fromLatin1(name));
    navigator->setVisibleButtons({TZylDBNavigator::Insert, TZylDBNavigator::Delete, TZylDBNavigator::Post,
                                  TZylDBNavigator::Cancel, TZylDBNavigator::Refresh});
    navigator->setDataSource(source);
    navigator->setVisible(!dataSet->readOnly());
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(navigator);
    layout->addLayout(top);
    auto* grid = new TZylGrid(page);
    grid->setObjectName(QStringLiteral("ZylDBGrid") + QString::fromLatin1(name));
    grid->setDataSource(source);
    // Its cells are typed into (a read-only dataset's grid stays read-only all the same).
    grid->setEditing(true);
    for (const auto& [field, caption] : columns) {
        TZylGridColumn* column = grid->createColumn(TZylGridColumnClass::Mask);
        column->setFieldName(QString::fromLatin1(field));
        // Captions are read as UTF-8 because some contain ø, as in Bøyingsnummer, which Latin-1
        // would turn into two wrong characters. Field names are plain ASCII.
        column->setCaption(caption ? QString::fromUtf8(caption) : QString::fromLatin1(field));
        column->setVisible(caption != nullptr);
    }
    layout->addWidget(grid, 1);
    // LoadObject goes through this list to hold the grids still while a lemma is loaded, so a grid
    // left out would redraw on the way.
    detailGrids_.append(grid);
    if (made)
        *made = grid;
    return page;
}

void TZYLLeksTaggerViewer::CreateSearchDialogs() {
    paradigmDialog_ = new TZylSearchDialog(this);
    paradigmDialog_->setObjectName(QStringLiteral("ZylSearchDialogParadigme"));
    setSearchLooks(paradigmDialog_, QStringLiteral("Finn paradigme"), 480, QStringLiteral("PARADIGME_ID"));
    paradigmDialog_->Headers() = {{QStringLiteral("PARADIGME_ID"), QStringLiteral("Paradigme")},
                                  {QStringLiteral("ORDKLASSE"), QStringLiteral("Ordklasse")},
                                  {QStringLiteral("ORDKLASSE_UTDYPING"), QStringLiteral("Utdyping")},
                                  {QStringLiteral("FORKLARING"), QStringLiteral("Forklaring")},
                                  {QStringLiteral("DOEME"), QStringLiteral("Døme")}};
    // Searches by the beginning of the text: typing adj looks for values that start with adj in
    // any of the five columns.
    paradigmDialog_->OnQueryRequest = [](QString& searchString, QString& query) {
        const QString pattern = ZylQuotedLikePattern(searchString + u'%');
        // One arg call fills all the %1 places at once. Because there is no second call, a %1
        // typed by the user is not replaced again.
        query = QStringLiteral("select paradigme_id, ordklasse, ordklasse_utdyping, forklaring, doeme from v_paradigme where "
                               "paradigme_id like %1 or ordklasse like %1 or ordklasse_utdyping like %1 or forklaring like %1 "
                               "or doeme like %1 order by paradigme_id")
                    .arg(pattern);
    };

    numberDialog_ = new TZylSearchDialog(this);
    numberDialog_->setObjectName(QStringLiteral("ZylSearchDialogBoyNummer"));
    setSearchLooks(numberDialog_, QStringLiteral("Finn bøyingsnummer"), 380, QStringLiteral("BOY_NUMMER"));
    numberDialog_->Headers() = {{QStringLiteral("boy_nummer"), QStringLiteral("Nummer")},
                                {QStringLiteral("ordklasse"), QStringLiteral("Ordklasse")},
                                {QStringLiteral("tag"), QStringLiteral("Tag")},
                                {QStringLiteral("boy_uttrykk"), QStringLiteral("Uttrykk")}};
    platform::DataSet* special = DataSet(QStringLiteral("OracleDataSetLemmaSpesialBoying"));
    // The paradigm is read from the current special inflection row when the query is built, not
    // when the dialog is made, so the numbers offered belong to the paradigm chosen at that
    // moment. The alias tag on boy_tekst is what the dialog's tag header refers to.
    numberDialog_->OnQueryRequest = [special](QString& searchString, QString& query) {
        query = QStringLiteral("select t1.boy_nummer, t2.ordklasse, t3.boy_tekst tag, t1.boy_uttrykk "
                               "from v_paradigme_boying t1, v_paradigme t2, v_boying t3 "
                               "where t1.paradigme_id = t2.paradigme_id and t1.boy_nummer = t3.boy_nummer "
                               "and t1.boy_gruppe = t3.boy_gruppe and t1.paradigme_id = ")
                + ZylQuotedSQLText(special->fieldByName(QStringLiteral("PARADIGME_ID"))->asString());
        // An empty text or a lone % lists the numbers without a filter. Otherwise the text is
        // converted to an integer and written out again, so 12 adds "and t1.boy_nummer = 12" and
        // free text cannot get into the statement.
        if (!searchString.isEmpty() && searchString != QStringLiteral("%"))
            query += QStringLiteral(" and t1.boy_nummer = ") + QString::number(ZylStrToInt(searchString));
        query += QStringLiteral(" order by t1.boy_nummer");
    };
}

// Attaches a search dialog to the paradigm, word class and number columns. Each handler puts the
// row into edit, sets the chosen values and returns the cell's text through its parameter. With
// posting set the handler posts the row itself; without it the post is left to the grid, which
// writes the typed cell afterwards.
void TZYLLeksTaggerViewer::ConnectParadigmColumns(TZylGrid* links, TZylGrid* special) {
    platform::DataSet* linkRows = DataSet(QStringLiteral("OracleDataSetLemmaParadigme"));
    platform::DataSet* specialRows = DataSet(QStringLiteral("OracleDataSetLemmaSpesialBoying"));
    // A refused row is cancelled so that it does not stay half edited in the grid, and the error
    // is passed on to the caller.
    const auto post = [](platform::DataSet* rows) {
        try {
            rows->post();
        } catch (...) {
            rows->cancel();
            throw;
        }
    };
    // A row being inserted or already in edit is left in that state, so a choice made in a new row
    // continues the insert.
    const auto edit = [](platform::DataSet* rows) {
        if (rows->state() == platform::dsBrowse)
            rows->edit();
    };
    // A typed value is posted by the link grid once the cell takes it.
    links->setPostEachEdit(true);
    // A typed choice is posted as the button's is, but the grid writes the typed cell after
    // its validation: the grid posts that one edit (and cancels it when the post fails).
    // Each choice decides anew; the next turn of the event loop ends it for other edits.
    const auto postTyped = [special](bool on) {
        special->setPostEachEdit(on);
        if (on)
            QTimer::singleShot(0, special, [special] { special->setPostEachEdit(false); });
    };
    // Both columns open the same paradigm dialog; whichever cell the search starts from, the whole
    // paradigm is chosen and the cell gets its own column's value.
    for (const char* field : {"PARADIGME_ID", "ORDKLASSE"}) {
        const bool idColumn = qstrcmp(field, "PARADIGME_ID") == 0;
        new TZylLeksTaggerSearchColumn(
            links->columnByFieldName(QString::fromLatin1(field)), paradigmDialog_,
            [=](TZylSearchDialog& dialog, QString& text, bool posting) {
                edit(linkRows);
                const QVariant chosen = dialog.GetFieldValue(QStringLiteral("PARADIGME_ID"));
                // Only the id is written, as the word class belongs to v_paradigme. It comes back
                // when the posted row is refreshed.
                linkRows->fieldByName(QStringLiteral("PARADIGME_ID"))->setValue(chosen);
                text = idColumn ? chosen.toString() : dialog.GetFieldValue(QStringLiteral("ORDKLASSE")).toString();
                if (posting)
                    post(linkRows);
            },
            this);
        new TZylLeksTaggerSearchColumn(
            special->columnByFieldName(QString::fromLatin1(field)), paradigmDialog_,
            [=](TZylSearchDialog& dialog, QString& text, bool posting) {
                // Ends a grid post that an earlier choice may have left switched on, so that this
                // choice decides by itself whether the row is posted.
                postTyped(false);
                edit(specialRows);
                // Both values are set here, unlike for the links, because the row may have to wait
                // for its number; until it is posted and read back, the word class would otherwise
                // not match the paradigm.
                for (const char* set : {"PARADIGME_ID", "ORDKLASSE"})
                    specialRows->fieldByName(QString::fromLatin1(set))->setValue(dialog.GetFieldValue(QString::fromLatin1(set)));
                text = dialog.GetFieldValue(QString::fromLatin1(field)).toString();
                // A new row gets its paradigm first. Without a number it is left in edit, and
                // choosing the number then posts paradigm and number together.
                if (specialRows->fieldByName(QStringLiteral("BOY_NUMMER"))->isNull())
                    return;
                if (posting)
                    post(specialRows);
                else
                    postTyped(true);
            },
            this);
    }
    new TZylLeksTaggerSearchColumn(
        special->columnByFieldName(QStringLiteral("BOY_NUMMER")), numberDialog_,
        [=](TZylSearchDialog& dialog, QString& text, bool posting) {
            postTyped(false);
            edit(specialRows);
            const QVariant chosen = dialog.GetFieldValue(QStringLiteral("BOY_NUMMER"));
            specialRows->fieldByName(QStringLiteral("BOY_NUMMER"))->setValue(chosen);
            text = chosen.toString();
            if (posting)
                post(specialRows);
            else
                postTyped(true);
        },
        this, [specialRows](const QString& searchText) {
            if (specialRows->fieldByName(QStringLiteral("PARADIGME_ID"))->isNull())
                throw platform::Exception(QStringLiteral("Paradigme er ikke valgt"));
            // A number or nothing: anything else is refused before a statement runs.
            if (!searchText.isEmpty() && searchText != QStringLiteral("%"))
                ZylStrToInt(searchText);
        });
}

// The connection goes to the datasets, dialogs and text view before LoadObject, which opens the
// lemma and may fill the text page at once. Without services just the action texts are set.
void TZYLLeksTaggerViewer::BrowserChanged() {
    TZylCommonBasicObjectViewer::BrowserChanged();
    recordActions_->SetActionTexts(QStringLiteral("Slett|Slett gjeldende post"));
    rebuildFullform_->setToolTip(QStringLiteral("Generer alle fullformer på nytt"));
    rebuildFullform_->setStatusTip(QStringLiteral("Generer alle fullformer på nytt"));
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services)
        return;
    services->AssignConnectionToAll(this);
    for (TZylSearchDialog* dialog : {paradigmDialog_, numberDialog_})
        dialog->SetDBServices(services);
    html_->SetDBServices(services);
    html_->SetMetaData(metaController_);
    html_->SetTableID(tableId_);
    LoadObject();
    // Skips index 0, the lemma, which LoadObject has just loaded; closing it here would drop the
    // row the details depend on. The rest are closed and opened so that they read through the
    // newly assigned connection.
    for (platform::DataSet* dataSet : dataSets_.mid(1)) {
        dataSet->close();
        dataSet->open();
    }
}

// The details' grids are filled once, with the next lemma's rows, not emptied on the
// way; the header's editors and the navigators hear of the lemma once it is in, not of
// every dataset closed and opened on the way to it.
void TZYLLeksTaggerViewer::LoadObject() {
    QList<TZylDataSource*> held;
    // Picks the lemma and the datasets that have it as master. Lookup lists do not change with the
    // lemma, so their sources stay active.
    for (qsizetype i = 0; i < dataSets_.size(); ++i)
        if (dataSets_[i] == lemma_ || dataSets_[i]->master() == lemma_)
            held.append(sources_[i]);
    for (TZylGrid* grid : detailGrids_)
        grid->beginUpdate();
    for (TZylDataSource* source : held)
        source->disableControls();
    {
        // The guard also runs when LoadLemma throws; otherwise the sources and grids would stay
        // frozen. Sources are released before the grids, so the grids end their update with the
        // new rows already announced. The inner block makes the release happen before the focus is
        // moved.
        const auto release = qScopeGuard([&] {
            for (TZylDataSource* source : held)
                source->enableControls();
            for (TZylGrid* grid : detailGrids_)
                grid->endUpdate();
        });
        LoadLemma();
    }
    // Once the editor shows the new lemma's text.
    if (!CurrentObjectID().isEmpty() && std::exchange(selectBaseForm_, false)) {
        baseForm_->setFocus();
        baseForm_->selectAll();
    }
}

// With an empty id the lemma stays closed and the action is disabled. UpdateActions is called in
// either case, after the dataset has reached its final state.
void TZYLLeksTaggerViewer::LoadLemma() {
    lemma_->close();
    if (!CurrentObjectID().isEmpty()) {
        lemma_->setVariable(QStringLiteral("ID"), ZylStrToInt(CurrentObjectID()));
        lemma_->open();
        // A lemma gone meanwhile has no text to show (LoadObjectIfPresent says so).
        if (!lemma_->isEmpty())
            ShowText();
    }
    UpdateActions();
}

// Loads first and then judges by the result. No object at all counts as success, since nothing is
// missing; an id whose row is not found is reported to the user and gives false.
bool TZYLLeksTaggerViewer::LoadObjectIfPresent() {
    LoadObject();
    // The lemma's own row tells whether it is still there: no count asked first.
    if (CurrentObjectID().isEmpty() || !lemma_->isEmpty())
        return true;
    TellObjectGone();
    return false;
}

// Inserts a lemma with a placeholder word and returns its number. If the highest lemma_id is 7 the
// new one is 8. The fallback -1 means that no number was found, and it is raised before the
// insert. LoadObject later uses the flag set here.
QString TZYLLeksTaggerViewer::GetNewObjectId() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    // An empty lexicon starts at 1.
    const int id = services->SelectInteger(QStringLiteral("select coalesce(max(lemma_id), 0) + 1 from v_lemma"), -1);
    if (id == -1)
        throw platform::Exception(QStringLiteral("Klarer ikke å finne ny id for lemma"));
    services->ExecSQL(QStringLiteral("insert into v_lemma (lemma_id, grunnform, funksjon) values (") + QString::number(id)
                          + QStringLiteral(", '(nytt ord)', 'lemma')"),
                      true);
    selectBaseForm_ = true;
    return QString::number(id);
}

void TZYLLeksTaggerViewer::RebuildFullforms() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services || CurrentObjectID().isEmpty())
        return;
    // The server function works on stored rows, so open edits are posted before it is called.
    services->PostEdits(this);
    // In contrast to the rebuild for a whole paradigm, this block runs at once and holds no
    // commit.
    services->ExecSQL(QStringLiteral("begin perform tagger_fullform.generer_fullf_for_lemma(")
                          + QString::number(ZylStrToInt(CurrentObjectID())) + QStringLiteral("); end;"),
                      true);
    // The forms are made on the server and not through the dataset, so its rows have to be read
    // again.
    DataSet(QStringLiteral("OracleDataSetLemmaGenerertFullform"))->refresh();
}

// The formatted text is made only while its tab is in front. Both a change of tab and a newly
// loaded lemma call this, so the text is brought up to date whichever happens last.
void TZYLLeksTaggerViewer::ShowText() {
    if (pages_->currentWidget() == textPage_ && !CurrentObjectID().isEmpty())
        html_->SetPrimaryKey(CurrentObjectID());
}

void TZYLLeksTaggerViewer::UpdateActions() { rebuildFullform_->setEnabled(!CurrentObjectID().isEmpty()); }

// Makes the lemma viewer's class known to the package; it has to be called before the package can
// offer this viewer.
void RegisterLemmaViewer() {
    zyllekstaggerpackage::PackageInit().RegisterViewer(ZylViewerClass<TZYLLeksTaggerViewer>());
}
