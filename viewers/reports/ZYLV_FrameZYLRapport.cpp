/*
 * Shows one report definition with its runs, and lets the user fill in, copy, execute and schedule
 * a run. The datasets form a chain: the definition is master of its access list and its runs, and
 * the current run is master of its own access list. Change signals from the definition and the
 * runs drive the display, which rebuilds the search form, the output tabs and the enabled actions.
 * The search form is not bound to a field, so its contents are turned into GENERERINGSDATA in
 * IsDirty and before a post. Output documents are fetched just for the tab in front.
 */
#include "viewers/reports/ZYLV_FrameZYLRapport.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1StringList.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/FieldType.h"
#include "platform/HtmlFormView.h"
#include "platform/Query.h"
#include "platform/XmlDocument.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "schema/ZYL_SQLText.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/reports/ZYLP_InitZYLRapport.h"
#include "viewers/reports/ZYLV_FormZYLRapportNesteTidspunktHjelper.h"
#include "viewers/reports/ZYLV_FrameZYLRapportGenerationData.h"
#include "viewers/reports/ZYLV_RapportTabsheet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The one hint serves as both tooltip and status tip; a caller wanting them to differ must set one
// afterwards.
QAction* reportAction(QObject* parent, const char* name, const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

// A block with one integer out variable; its value.
qint64 reportBlockValue(const zyl::Ref<IZylDBServices>& services, const QString& block, const QString& variable) {
    platform::Query query;
    services->AssignConnectionTo(&query);
    query.setSql(block);
    query.declareVariable(variable, platform::otInteger);
    query.execute();
    return query.getVariable(variable).toLongLong();
}

} // namespace

// AddDataSet runs during member initialization and takes the master's pointer, so definition_ must
// be ready before reportAccess_ and runs_, and runs_ before runAccess_. The lists dataSets_ and
// sources_ must exist even earlier, as AddDataSet appends to them. C++ initializes members in the
// order the class declares them, not in the order written here, so moving a declaration can break
// this.
TZYLRapport::TZYLRapport(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId, QStringLiteral("ZYLRapport")),
      RunAction(reportAction(this, "ActionKjor", QStringLiteral("Kjør rapport"), QStringLiteral("Kjør"))),
      CopyAction(reportAction(this, "ActionKopier", QStringLiteral("Lag kopi"), QStringLiteral("Kopier rapport"))),
      CopyAndRunAction(
          reportAction(this, "ActionKopierOgKjor", QStringLiteral("Kopier og kjør"), QStringLiteral("Kopier og kjør"))),
      PeriodAction(reportAction(this, "ActionPeriode", QStringLiteral("Periode"), QStringLiteral("Periode"))),
      definition_(AddDataSet("OracleDataSetRapport",
                             QStringLiteral("SELECT rapport_id, tittel, eigar, prosedyre, sokjeskjema, skjemaformat, kommentar, "
                                            "epostmelding, ROWID FROM v_zylrpt_rapport WHERE rapport_id = :ID"),
                             nullptr, nullptr)),
      reportAccess_(AddDataSet("OracleDataSetRapportTilgang",
                               QStringLiteral("select rapport_id, namn, tilgang, epostmelding, rowid from v_zylrpt_tilgang "
                                              "where rapport_id = :rapport_id order by tilgang, namn"),
                               definition_, "RAPPORT_ID")),
      runs_(AddDataSet("OracleDataSetGenererteRapporar",
                       QStringLiteral("select rapport_gen_id, rapport_id, registert, eigar, tittel, genereringsdata, autostart, "
                                      "neste_autostart, neste_autostart_aktiv, generering_start, generering_slutt, logg, "
                                      "epostmelding, rowid from v_zylrpt_generert where rapport_id = :rapport_id "
                                      "order by generering_slutt desc , autostart desc"),
                       definition_, "RAPPORT_ID")),
      runAccess_(AddDataSet("OracleDataSetGenerertTilgang",
                            QStringLiteral("select rapport_gen_id, tilgang, namn, epostmelding, rowid from "
                                           "v_zylrpt_generert_tilgang where rapport_gen_id = :rapport_gen_id "
                                           "order by tilgang, namn"),
                            runs_, "RAPPORT_GEN_ID")),
      accessTypes_(AddDataSet("OracleDataSetTilgangstype",
                              QStringLiteral("select tilgang from v_zylrpt_tilgangstype order by tilgang"), nullptr, nullptr)),
      formFormats_(AddDataSet("OracleDataSetSkjemaformat",
                              QStringLiteral("select skjemaformat from v_zylrpt_skjemaformat order by skjemaformat"), nullptr,
                              nullptr)),
      recordActions_(new TZylRecordActions(this, definition_)) {
    definition_->declareVariable(QStringLiteral("ID"), platform::otInteger);
    accessTypes_->setReadOnly(true);
    formFormats_->setReadOnly(true);
    // The key of a new run is drawn from the database sequence, so no code here has to assign
    // RAPPORT_GEN_ID.
    runs_->setSequenceField(QStringLiteral("RAPPORT_GEN_ID"), QStringLiteral("SEQ_RAPPORT_GEN_ID"));
    runs_->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate | platform::RefreshAllFields);
    // A new run starts from the definition's own form, so entries typed for the previous run do
    // not carry over. The mail flag is set to 0, the value the check box writes when unchecked.
    runs_->events().onNewRecord = [this](platform::DataSet* dataSet) {
        L1DebugWindow().Print(QStringLiteral("I  OracleDataSetGenererteRapporarNewRecord"));
        searchForm_->setHtml(definition_->fieldByName(QStringLiteral("SOKJESKJEMA"))->asString().toUtf8());
        dataSet->fieldByName(QStringLiteral("EPOSTMELDING"))->setValue(0);
    };
    // Last chance to get the search form into the row, since no binding does it. The comparison
    // avoids writing a value that is already there.
    runs_->events().beforePost = [this](platform::DataSet* dataSet) {
        const QString built = BuiltGenerationData();
        if (built != dataSet->fieldByName(QStringLiteral("GENERERINGSDATA"))->asString())
            dataSet->fieldByName(QStringLiteral("GENERERINGSDATA"))->setValue(built);
    };
    for (platform::DataSet* access : {reportAccess_, runAccess_})
        access->events().onNewRecord = [](platform::DataSet* dataSet) {
            dataSet->fieldByName(QStringLiteral("EPOSTMELDING"))->setValue(0);
        };
    // Synchronously: the idle pass's dirty check must never see the previous run's form.
    connect(runs_, &platform::DataSet::changed, this, [this](platform::DataSetChange change, int) {
        // Other changes, such as an edit in the row, must not rebuild the form, since that would
        // replace what the user has typed with the stored data.
        if (change == platform::DataSetChange::Opened || change == platform::DataSetChange::Scrolled)
            ShowRun();
    });
    connect(definition_, &platform::DataSet::changed, this, [this](platform::DataSetChange change, int) {
        // Closed counts here as well: with no definition, the form has to be cleared and the
        // owner's pages hidden.
        if (change == platform::DataSetChange::Opened || change == platform::DataSetChange::Scrolled
            || change == platform::DataSetChange::Closed)
            ShowDefinition();
    });
    // IsDirty writes to the run when the form differs from it, so whatever asks this rule can put
    // the run into edit state.
    recordActions_->SetPendingChangesRule([this] { return IsDirty(); });

    // Replaces the shorter "Kjør" that reportAction also used as the status tip; the tooltip keeps
    // it.
    RunAction->setStatusTip(QStringLiteral("Kjør rapport"));
    connect(RunAction, &QAction::triggered, this, [this] { ExecuteRun(); });
    connect(CopyAction, &QAction::triggered, this, [this] { CopyRun(); });
    // CopyRun moves to the copy the server reports, so ExecuteRun then works on that row and not
    // on the original.
    connect(CopyAndRunAction, &QAction::triggered, this, [this] {
        CopyRun();
        ExecuteRun();
    });
    connect(PeriodAction, &QAction::triggered, this, [this] { EditPeriod(); });

    auto* layout = new QVBoxLayout(this);
    auto* bars = new QHBoxLayout;
    bars->addWidget(recordActions_->CreateToolBar(this));
    bars->addStretch(1);
    layout->addLayout(bars);
    auto* sides = new QSplitter(Qt::Horizontal, this);
    sides->setObjectName(QStringLiteral("SplitterSider"));
    sides->addWidget(CreateDefinitionPanel(sides));

    runPages_ = new QTabWidget(sides);
    runPages_->setObjectName(QStringLiteral("PageControlGenerert"));
    searchPage_ = new QWidget(runPages_);
    searchPage_->setObjectName(QStringLiteral("TabSheetSokjeskjema"));
    searchForm_ = new platform::HtmlFormView(searchPage_);
    searchForm_->setObjectName(QStringLiteral("HtmlViewSokjeskjema"));
    (new QVBoxLayout(searchPage_))->addWidget(searchForm_);
    runPages_->addTab(searchPage_, QStringLiteral("Søkjeskjema"));
    runAdministrationPage_ = CreateRunAdministration(runPages_);
    runPages_->addTab(runAdministrationPage_, QStringLiteral("Administrasjon"));
    outputTabs_ = {new TZYLRapportTabsheetText(runPages_), new TZYLRapportTabsheetXML(runPages_),
                   new TZYLRapportTabsheetHTML(runPages_), new TZYLRapportTabsheetPDF(runPages_)};
    // Output tabs start hidden; ShowOutputs reveals those whose MIME types the current run has.
    for (TZYLRapportTabsheet* tab : outputTabs_) {
        runPages_->addTab(tab, tab->Caption());
        runPages_->setTabVisible(runPages_->indexOf(tab), false);
    }
    runPages_->setCurrentWidget(searchPage_);
    // Connected after the tabs are added and the front one chosen, so that building the pages does
    // not trigger loading. From here on, a document is fetched when its tab is brought forward,
    // and the run's access list opens or closes along with its page.
    connect(runPages_, &QTabWidget::currentChanged, this, [this] {
        FollowRunAccess();
        auto* tab = qobject_cast<TZYLRapportTabsheet*>(runPages_->currentWidget());
        if (tab && runs_->isActive() && !runs_->isEmpty())
            tab->Load(CurrentRunId());
    });
    sides->addWidget(runPages_);
    sides->setStretchFactor(1, 1);
    layout->addWidget(sides, 1);
    // Needs repeat_, which CreateRunAdministration makes, so it cannot be called earlier in the
    // constructor.
    UpdateRunActions();
}

// Makes a dataset together with its data source and appends them to two parallel lists. SourceOf
// depends on both having the same index, so neither list may be changed alone. With a master,
// detailFields must name the linking column; without one it is not read and may be null.
platform::DataSet* TZYLRapport::AddDataSet(const char* name, const QString& sql, platform::DataSet* master,
                                           const char* detailFields) {
    auto* dataSet = new platform::DataSet(this);
    dataSet->setObjectName(QString::fromLatin1(name));
    dataSet->setSql(sql);
    // Posting a row does not commit it, so posted changes stay part of the open transaction.
    dataSet->setCommitOnPost(false);
    if (master) {
        dataSet->setMaster(master);
        dataSet->setDetailFields(QString::fromLatin1(detailFields));
    }
    auto* source = new TZylDataSource(this);
    source->setDataSet(dataSet);
    dataSets_ << dataSet;
    sources_ << source;
    return dataSet;
}

// The dataset must have been made by AddDataSet. For others indexOf gives -1, which is no valid
// index for at().
TZylDataSource* TZYLRapport::SourceOf(platform::DataSet* dataSet) const { return sources_.at(dataSets_.indexOf(dataSet)); }

// Builds the left side: the definition's pages above, the list of runs below. The definition's
// controls are bound to fields, while the page and tab pointers are kept as members because
// ShowDefinition hides and shows them by ownership.
QWidget* TZYLRapport::CreateDefinitionPanel(QWidget* parent) {
    auto* split = new QSplitter(Qt::Vertical, parent);
    split->setObjectName(QStringLiteral("PanelVenstre"));
    definitionPages_ = new QTabWidget(split);
    definitionPages_->setObjectName(QStringLiteral("PageControlRapport"));
    TZylDataSource* source = SourceOf(definition_);

    auto* reportPage = new QWidget(definitionPages_);
    reportPage->setObjectName(QStringLiteral("TabSheetRapport"));
    auto* reportForm = new QFormLayout(reportPage);
    auto* title = new QLineEdit(reportPage);
    title->setObjectName(QStringLiteral("ed_tittel"));
    ZylBindField(title, source, QStringLiteral("TITTEL"));
    reportForm->addRow(QStringLiteral("Rapport"), title);
    auto* comment = new QPlainTextEdit(reportPage);
    comment->setObjectName(QStringLiteral("ed_kommentar"));
    ZylBindField(comment, source, QStringLiteral("KOMMENTAR"));
    reportForm->addRow(QStringLiteral("Kommentar"), comment);
    definitionPages_->addTab(reportPage, QStringLiteral("Rapport"));

    accessPage_ = CreateAccessGrid(definitionPages_, "Tilgang", reportAccess_, "RAPPORT_ID");
    definitionPages_->addTab(accessPage_, QStringLiteral("Tilgang"));

    administrationPage_ = new QWidget(definitionPages_);
    administrationPage_->setObjectName(QStringLiteral("TabSheetAdministrasjon"));
    auto* adminForm = new QFormLayout(administrationPage_);
    auto* procedure = new QLineEdit(administrationPage_);
    procedure->setObjectName(QStringLiteral("ed_prosedyre"));
    ZylBindField(procedure, source, QStringLiteral("PROSEDYRE"));
    adminForm->addRow(QStringLiteral("Prosedyrenamn"), procedure);
    auto* format = new QComboBox(administrationPage_);
    format->setObjectName(QStringLiteral("ed_skjemaformat"));
    // The lookup takes its choices from formFormats_ and stores the same text it shows. Being
    // clearable, it lets a report go without a form format.
    ZylBindLookup(format, source, QStringLiteral("SKJEMAFORMAT"), SourceOf(formFormats_), QStringLiteral("SKJEMAFORMAT"),
                  QStringLiteral("SKJEMAFORMAT"))
        ->SetLookupClearable(true);
    adminForm->addRow(QStringLiteral("Skjemaformat"), format);
    auto* form = new QPlainTextEdit(administrationPage_);
    form->setObjectName(QStringLiteral("ed_sokjeskjema"));
    ZylBindField(form, source, QStringLiteral("SOKJESKJEMA"));
    adminForm->addRow(QStringLiteral("Søkjeskjema"), form);
    auto* mail = new QCheckBox(QStringLiteral("Epost til rapporteigar"), administrationPage_);
    mail->setObjectName(QStringLiteral("cb_epostmelding"));
    ZylBindCheckBox(mail, source, QStringLiteral("EPOSTMELDING"), QStringLiteral("1"), QStringLiteral("0"));
    adminForm->addRow(mail);
    definitionPages_->addTab(administrationPage_, QStringLiteral("Administrasjon"));
    definitionPages_->setCurrentWidget(administrationPage_);

    auto* runsPanel = new QWidget(split);
    runsPanel->setObjectName(QStringLiteral("PanelGenererte"));
    auto* runsLayout = new QVBoxLayout(runsPanel);
    auto* bar = new QToolBar(runsPanel);
    bar->setObjectName(QStringLiteral("ToolBarGenerert"));
    for (QAction* action : {RunAction, CopyAction, CopyAndRunAction})
        bar->addAction(action);
    auto* navigator = new TZylDBNavigator(runsPanel);
    navigator->setObjectName(QStringLiteral("DBNavigatorGenerert"));
    navigator->setVisibleButtons({TZylDBNavigator::Insert, TZylDBNavigator::Delete, TZylDBNavigator::Post,
                                  TZylDBNavigator::Cancel, TZylDBNavigator::Refresh});
    navigator->setDataSource(SourceOf(runs_));
    auto* top = new QHBoxLayout;
    top->addWidget(bar);
    top->addWidget(navigator);
    top->addStretch(1);
    runsLayout->addLayout(top);
    auto* grid = new TZylGrid(runsPanel);
    grid->setObjectName(QStringLiteral("ZylDBGridGenerert"));
    grid->setDataSource(SourceOf(runs_));
    grid->setKeyField(QStringLiteral("RAPPORT_GEN_ID"));
    // The grid is for choosing a run, so its columns are read-only; the title and the start time
    // are edited on the run's administration page.
    const QList<QPair<const char*, const char*>> columns{
        {"EIGAR", "Eigar"}, {"TITTEL", "Tittel"}, {"GENERERING_SLUTT", "Generert"}, {"AUTOSTART", "Autostart"}};
    for (const auto& [field, caption] : columns) {
        TZylGridColumn* column = grid->createColumn(TZylGridColumnClass::Mask);
        column->setFieldName(QString::fromLatin1(field));
        column->setCaption(QString::fromUtf8(caption));
        column->setReadOnly(true);
    }
    runsLayout->addWidget(grid, 1);
    return split;
}

// Serves both access lists, which have the same columns apart from the key. The name argument
// completes the object names: "Tilgang" gives "TabSheetTilgang", "DBNavigatorTilgang" and
// "ZylDBGridTilgang".
QWidget* TZYLRapport::CreateAccessGrid(QWidget* parent, const char* name, platform::DataSet* dataSet, const char* keyField) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("TabSheet") + QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    auto* navigator = new TZylDBNavigator(page);
    navigator->setObjectName(QStringLiteral("DBNavigator") + QString::fromLatin1(name));
    navigator->setVisibleButtons({TZylDBNavigator::Insert, TZylDBNavigator::Delete, TZylDBNavigator::Post,
                                  TZylDBNavigator::Cancel, TZylDBNavigator::Refresh});
    navigator->setDataSource(SourceOf(dataSet));
    layout->addWidget(navigator, 0, Qt::AlignLeft);
    auto* grid = new TZylGrid(page);
    grid->setObjectName(QStringLiteral("ZylDBGrid") + QString::fromLatin1(name));
    grid->setDataSource(SourceOf(dataSet));
    // A null caption marks the key column: it is created so the grid has the field, but kept
    // invisible, with the field name standing in as caption.
    const struct {
        const char* field;
        const char* caption;
        TZylGridColumnClass kind;
    } columns[] = {{keyField, nullptr, TZylGridColumnClass::Mask},
                   {"NAMN", "Namn", TZylGridColumnClass::Mask},
                   {"TILGANG", "Tilgang", TZylGridColumnClass::Mask},
                   {"EPOSTMELDING", "Epost", TZylGridColumnClass::Check}};
    for (const auto& c : columns) {
        TZylGridColumn* column = grid->createColumn(c.kind);
        column->setFieldName(QString::fromLatin1(c.field));
        column->setCaption(QString::fromLatin1(c.caption ? c.caption : c.field));
        column->setVisible(c.caption != nullptr);
    }
    platform::DataSet* types = accessTypes_;
    // The choices are read when the grid asks for them, not now, because accessTypes_ is not
    // opened until BrowserChanged. Until then the list is empty. The loop moves that dataset's
    // cursor and leaves it at the end, so no other code should rely on its position.
    grid->columnByFieldName(QStringLiteral("TILGANG"))->setLookup(QStringLiteral("TILGANG"), [types] {
        QList<QPair<QVariant, QString>> items;
        if (!types->isActive())
            return items;
        for (types->first(); !types->eof(); types->next())
            items.append({types->field(0)->value(), types->field(0)->asString()});
        return items;
    });
    layout->addWidget(grid, 1);
    return page;
}

// Builds the page for the current run's own fields, its access list and its log. It also creates
// repeat_, whose state decides whether the period can be edited.
QWidget* TZYLRapport::CreateRunAdministration(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("TabSheetGenerertAdministrasjon"));
    auto* layout = new QGridLayout(page);
    TZylDataSource* source = SourceOf(runs_);
    auto* fields = new QFormLayout;
    // The readOnly flag reaches the line edits only. AUTOSTART takes the other branch and gets a
    // date and time editor, so its flag has no effect.
    const struct {
        const char* field;
        const char* caption;
        bool readOnly;
    } edits[] = {{"TITTEL", "Tittel", false},
                 {"EIGAR", "Eigar", true},
                 {"REGISTERT", "Oppretta", true},
                 {"AUTOSTART", "Autostart", false},
                 {"GENERERING_START", "Generering starta", true},
                 {"GENERERING_SLUTT", "Generering fullført", true}};
    for (const auto& e : edits) {
        QWidget* editor;
        if (qstrcmp(e.field, "AUTOSTART") == 0) {
            auto* moment = new QDateTimeEdit(page);
            moment->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
            editor = moment;
        } else {
            auto* line = new QLineEdit(page);
            line->setReadOnly(e.readOnly);
            editor = line;
        }
        // Object names derive from the field: GENERERING_START becomes "ed_gen_generering_start".
        editor->setObjectName(QStringLiteral("ed_gen_") + QString::fromLatin1(e.field).toLower());
        ZylBindField(editor, source, QString::fromLatin1(e.field));
        fields->addRow(QString::fromUtf8(e.caption), editor);
    }
    auto* mail = new QCheckBox(QStringLiteral("Epost til eigar"), page);
    mail->setObjectName(QStringLiteral("cb_gen_epostmelding"));
    ZylBindCheckBox(mail, source, QStringLiteral("EPOSTMELDING"), QStringLiteral("1"), QStringLiteral("0"));
    fields->addRow(mail);
    repeat_ = new QCheckBox(QStringLiteral("Repeter"), page);
    repeat_->setObjectName(QStringLiteral("cb_gen_repeter"));
    ZylBindCheckBox(repeat_, source, QStringLiteral("NESTE_AUTOSTART_AKTIV"), QStringLiteral("1"), QStringLiteral("0"));
    // Connected to toggled rather than clicked, so the period action also follows when the binding
    // changes the box, for example after moving to another run.
    connect(repeat_, &QCheckBox::toggled, this, [this] { UpdateRunActions(); });
    auto* period = new QToolBar(page);
    period->setObjectName(QStringLiteral("ToolBarPeriode"));
    period->addAction(PeriodAction);
    auto* repeatRow = new QHBoxLayout;
    repeatRow->addWidget(repeat_);
    repeatRow->addWidget(period);
    repeatRow->addStretch(1);
    fields->addRow(repeatRow);
    layout->addLayout(fields, 0, 0);
    // The access grid and the log fill the page to 5 pixels from its edges.
    layout->addWidget(CreateAccessGrid(page, "GenerertTilgang", runAccess_, "RAPPORT_GEN_ID"), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Logg"), page), 1, 0, 1, 2);
    auto* log = new QPlainTextEdit(page);
    log->setObjectName(QStringLiteral("ed_gen_logg"));
    log->setReadOnly(true);
    ZylBindField(log, source, QStringLiteral("LOGG"));
    layout->addWidget(log, 2, 0, 1, 2);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(1, 1);
    layout->setContentsMargins(5, 5, 5, 5);
    return page;
}

// Reloads everything for the object now selected. The order matters: the connection is assigned
// before anything opens, the definition is loaded before the datasets that depend on it, and the
// run's access list is closed first and left to FollowRunAccess, which reopens it if its page is
// in front. Without services nothing is loaded.
void TZYLRapport::BrowserChanged() {
    TZylCommonBasicObjectViewer::BrowserChanged();
    recordActions_->SetActionTexts();
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services)
        return;
    services->AssignConnectionToAll(this);
    LoadObject();
    runAccess_->close();
    // Closing before opening forces a fresh read, also for datasets that were open from the
    // previous object.
    for (platform::DataSet* dataSet : {reportAccess_, accessTypes_, formFormats_, runs_}) {
        dataSet->close();
        dataSet->open();
    }
    FollowRunAccess();
    for (TZYLRapportTabsheet* tab : outputTabs_)
        tab->SetDBServices(services);
    // Called directly as well, so the pages and actions are right even if no definition was
    // opened.
    ShowDefinition();
}

// With no object selected the definition stays closed, and the rest of the viewer treats that as
// nothing to show.
void TZYLRapport::LoadObject() {
    definition_->close();
    if (CurrentObjectID().isEmpty())
        return;
    // The access layer names a text that is no whole number.
    definition_->setVariable(QStringLiteral("ID"), CurrentObjectID());
    definition_->open();
}

// The number comes from a server function, not from this program, so a connection is required. It
// is returned as text because object ids are handled as strings here.
QString TZYLRapport::GetNewObjectId() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    ZYL_ASSERT(services);
    return QString::number(reportBlockValue(
        services, QStringLiteral("begin :rapport_id := zylrpt_public.ny_rapport(); end;"), QStringLiteral("rapport_id")));
}

// Decides what the user may see of the definition. The access and administration pages are for the
// report's owner; everyone else is left with the "Rapport" page.
void TZYLRapport::ShowDefinition() {
    const bool shown = definition_->isActive() && !definition_->isEmpty();
    if (shown)
        ShowSearchForm();
    else
        searchForm_->clear();
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    // Both names are put in upper case, so an owner stored as "abc" matches a logon as "ABC".
    // Without a definition or services nobody counts as owner.
    const bool owner = shown && services
                       && definition_->fieldByName(QStringLiteral("EIGAR"))->asString().toUpper()
                              == services->GetLogonUsername().toUpper();
    // Read before the visibility changes below, since afterwards it could not tell a return of the
    // pages from pages that were there all along. An owner moving between own reports thus keeps
    // the page in front.
    const bool wasOwner = definitionPages_->isTabVisible(definitionPages_->indexOf(administrationPage_));
    definitionPages_->setTabVisible(definitionPages_->indexOf(accessPage_), owner);
    definitionPages_->setTabVisible(definitionPages_->indexOf(administrationPage_), owner);
    // The owner's pages come back with "Administrasjon" in front.
    if (owner && !wasOwner)
        definitionPages_->setCurrentWidget(administrationPage_);
    UpdateRunActions();
}

bool TZYLRapport::HasCurrentRun() const { return runs_->isActive() && !runs_->isEmpty(); }

// Callers check HasCurrentRun first, as an empty dataset has no run to give a number for.
qint64 TZYLRapport::CurrentRunId() const { return runs_->fieldByName(QStringLiteral("RAPPORT_GEN_ID"))->asInteger(); }

// Gathers one string list per HTML form, in form order, and encodes them in the definition's
// format. ShowSearchForm reads the data back by the same form index, so the order must not change.
// The definition must be open, because its format is read here.
QString TZYLRapport::BuiltGenerationData() const {
    QList<QStringList> forms;
    for (int i = 0; i < searchForm_->formCount(); ++i)
        forms << searchForm_->formData(i);
    return zylrapport::BuildGenerationData(definition_->fieldByName(QStringLiteral("SKJEMAFORMAT"))->asString(), forms);
}

// Brings everything that depends on the current run up to date. ExecuteRun calls it directly too,
// as the documents can change while the cursor stays on the same row.
void TZYLRapport::ShowRun() {
    ShowSearchForm();
    ShowOutputs();
    UpdateRunActions();
}

// Works in two layers: the definition's HTML is loaded first, which resets each input to its
// default, and the run's stored data is laid over it. With no run, or a run without data, the
// defaults remain.
void TZYLRapport::ShowSearchForm() {
    if (!definition_->isActive() || definition_->isEmpty()) {
        searchForm_->clear();
        return;
    }
    searchForm_->setHtml(definition_->fieldByName(QStringLiteral("SOKJESKJEMA"))->asString().toUtf8());
    if (!HasCurrentRun())
        return;
    const QString data = runs_->fieldByName(QStringLiteral("GENERERINGSDATA"))->asString();
    if (data.isEmpty())
        return;
    // Data that is no XML leaves the form's defaults.
    try {
        // The parsed document is not used; building it is only a test. ReadGenerationData gets the
        // original text.
        platform::XmlDocument parsed(data);
    } catch (const platform::EXmlParseError&) {
        return;
    }
    for (int i = 0; i < searchForm_->formCount(); ++i)
        searchForm_->setFormData(i, zylrapport::ReadGenerationData(data, i));
}

// Sets which output tabs are visible and fills the one in front. Other visible tabs are left
// cleared until the user opens them, when the currentChanged handler loads them.
void TZYLRapport::ShowOutputs() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    // A run being inserted, or one without a number yet, cannot have documents, so it is treated
    // as no run and the output tabs are hidden.
    const bool hasRun =
        services && HasCurrentRun() && !runs_->fieldByName(QStringLiteral("RAPPORT_GEN_ID"))->isNull() && runs_->state() != platform::dsInsert;
    // Noted before any tab is hidden, because hiding the current tab makes Qt choose another. It
    // is null when the search form or the administration page is in front.
    auto* front = qobject_cast<TZYLRapportTabsheet*>(runPages_->currentWidget());
    QStringList types;
    QByteArray document;
    QString documentType;
    if (hasRun) {
        // The run's MIME types and the document of the tab in front in one round trip.
        platform::Query query;
        services->AssignConnectionTo(&query);
        // Each row gives its MIME type, but the document itself only for types the front tab
        // handles. With no output tab in front the list is null, and in SQL "in (null)" matches
        // nothing, so no document is transferred.
        query.setSql(QStringLiteral("select mimetype, case when mimetype in (%1) then dokument end from v_zylrpt_dokument "
                                    "where rapport_gen_id = :rapport_gen_id order by lopenummer")
                         .arg(front ? front->MimeTypeList() : QStringLiteral("null")));
        query.declareVariable(QStringLiteral("rapport_gen_id"), platform::otInteger);
        query.setVariable(QStringLiteral("rapport_gen_id"), CurrentRunId());
        query.execute();
        for (; !query.eof(); query.next()) {
            types << query.fieldAsString(0);
            if (query.fieldIsNull(1))
                continue;
            // Rows come in lopenummer order, so if several match the front tab, the last one is
            // kept.
            document = query.field(1).toByteArray();
            documentType = query.fieldAsString(0);
        }
        query.close();
    }
    for (TZYLRapportTabsheet* tab : outputTabs_) {
        bool visible = false;
        for (const QString& type : tab->MimeTypes())
            visible = visible || (hasRun && types.contains(type));
        runPages_->setTabVisible(runPages_->indexOf(tab), visible);
        // Each tab is cleared, hidden ones too, so a document from the previous run cannot remain
        // in it.
        tab->Clear();
        // The current widget is asked for again on each pass, since the setTabVisible call just
        // above may have changed it.
        if (!visible || runPages_->currentWidget() != tab)
            continue;
        // A tab that came to the front as another was hidden reads its own document.
        if (tab == front)
            tab->Take(CurrentRunId(), document, documentType);
        else
            tab->Load(CurrentRunId());
    }
}

// The run's access list is read only while its page is in front, so stepping through the
// runs elsewhere sends no select for it. A row being edited keeps it open and following.
void TZYLRapport::FollowRunAccess() {
    const bool shown = runPages_->currentWidget() == runAdministrationPage_;
    // Opening needs a connection, so nothing happens before services are available.
    if (shown && !runAccess_->isActive() && GetDBServices())
        runAccess_->open();
    else if (!shown && runAccess_->isActive() && runAccess_->state() == platform::dsBrowse && !runAccess_->updatesPending())
        runAccess_->close();
}

// Answers whether there is something to save, and has a side effect: if the search form differs
// from the run's stored data, the new data is written into the row. That is how typing in the
// form, which no dataset notices, becomes an ordinary pending change.
bool TZYLRapport::IsDirty() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    // Changes already known to the datasets settle the answer, so the form is not encoded and
    // compared in that case.
    if (services && services->HasPendingChanges(this, true))
        return true;
    if (!HasCurrentRun() || !definition_->isActive() || definition_->isEmpty())
        return false;
    const QString built = BuiltGenerationData();
    platform::Field* data = runs_->fieldByName(QStringLiteral("GENERERINGSDATA"));
    if (built == data->asString())
        return false;
    // A field can only be set while its row is in edit or insert state. A run already being
    // inserted or edited is left in that state.
    if (runs_->state() == platform::dsBrowse)
        runs_->edit();
    data->setValue(built);
    return true;
}

// Runs the current run's report on the server and then shows the result.
void TZYLRapport::ExecuteRun() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services || !HasCurrentRun())
        return;
    // Posted first, so the server procedure works with the values the user has entered and not the
    // older stored ones.
    services->PostEdits(this);
    services->ExecSQL(QStringLiteral("begin perform zylrpt_public.kjor_rapport(%1); end;").arg(CurrentRunId()), true);
    // The cursor stays on the run, and its row is read again to pick up what the server has
    // written to it.
    runs_->refreshRecord();
    // The run's new documents, not those loaded before.
    ShowRun();
}

// Has the server copy the current run and moves to the copy. Returns the copy's number, or -1 when
// there is no run or no connection.
qint64 TZYLRapport::CopyRun() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services || !HasCurrentRun())
        return -1;
    services->PostEdits(this);
    const qint64 copy = reportBlockValue(
        services, QStringLiteral("begin :ny_generering := zylrpt_public.kopier_generering(%1); end;").arg(CurrentRunId()),
        QStringLiteral("ny_generering"));
    // The copy was made on the server, so the list must be read again before locate can find it.
    runs_->refresh();
    // A negative number is taken as no copy, and the cursor is not moved by number.
    if (copy >= 0)
        runs_->locate(QStringLiteral("RAPPORT_GEN_ID"), copy);
    // Brings the search form forward, so the copy's entries can be changed before it is run.
    runPages_->setCurrentWidget(searchPage_);
    return copy;
}

// Lets the user edit the run's repeat schedule in the shared dialog and stores the resulting XML
// in NESTE_AUTOSTART. The values stay in the dataset's edit buffer; nothing is posted here.
void TZYLRapport::EditPeriod() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services || !HasCurrentRun())
        return;
    TFormZYLVRapportNextTimeHelper* dialog = zylrapport::NextTimeHelper();
    // The dialog is shared and outlives this call, so it is given the services and this run's
    // schedule each time before it is shown.
    dialog->SetDBServices(services);
    dialog->SetSchedule(runs_->fieldByName(QStringLiteral("NESTE_AUTOSTART"))->asString());
    if (runs_->state() == platform::dsBrowse)
        runs_->edit();
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QString schedule = dialog->GetSchedule();
    runs_->fieldByName(QStringLiteral("NESTE_AUTOSTART"))->setValue(schedule);
    platform::Field* start = runs_->fieldByName(QStringLiteral("AUTOSTART"));
    // A start time that is already set is respected. Only an empty one is filled in, with the
    // first moment the new schedule gives counted from now.
    if (!start->isNull())
        return;
    // Here neste_dato takes the whole schedule text, where the dialog's test passes six numbers.
    // The XML must be quoted as an SQL literal, since it can contain quotes itself.
    // localtimestamp(0) has no fraction of a second, which suits the format parsed below.
    const QString text = services->SelectString(
        QStringLiteral("select zylrpt_dato.neste_dato(localtimestamp(0), %1) from dual").arg(ZylQuotedSQLText(schedule)),
        QString());
    const QDateTime next = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An empty or unreadable answer throws, so AUTOSTART is never given an invalid date.
    if (!next.isValid())
        throw platform::EConvertError(QStringLiteral("'%1' er ikke en gyldig dato og tid").arg(text));
    start->setValue(next);
}

// Run and copy need a current run. The period action follows the repeat check box alone, and
// EditPeriod checks for a run itself.
void TZYLRapport::UpdateRunActions() {
    const bool hasRun = HasCurrentRun();
    for (QAction* action : {RunAction, CopyAction, CopyAndRunAction})
        action->setEnabled(hasRun);
    PeriodAction->setEnabled(repeat_->isChecked());
}

// Called from InitializePackage. It hands over the viewer's class rather than an instance, so no
// viewer is created at this point.
void RegisterReportViewer() { zylrapport::PackageInit().RegisterViewer(ZylViewerClass<TZYLRapport>()); }
