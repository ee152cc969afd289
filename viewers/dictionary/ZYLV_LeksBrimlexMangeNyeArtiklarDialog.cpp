/*
 * Searches the headwords of the meta dictionary, lets the user tick rows and set their type and
 * homograph numbers, and has the database create an article for each number of a ticked row. The
 * result rows are a work list in the client; the articles are made on a cloned connection and stay
 * uncommitted until the dialog closes. The search runs in a thread, and searching_ keeps the other
 * operations away from the result set meanwhile. One dialog object serves successive visits until
 * it is freed explicitly.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexMangeNyeArtiklarDialog.h"

#include "viewers/dictionary/ZYLV_LeksBrimlexHomografnummer.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSetThread.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylGridGroupPanel.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "foundation/L1StringList.h"
#include "platform/BindVariable.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/PopupMenu.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/Zyl_MultiObjectViewer.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The constant columns give a row its editable defaults: unticked, type Normalartikkel, number 0.
// The match ignores case, and SQL wildcards typed by the user work, so "hus%" finds "Huslyd" too.
// The join repeats a form for each of its grammar rows and leaves out a form that has none.
const char* const kSearch =
    "select t1.oppslag, t1.artikkel, t1.oppslagsform, t1.sprakform, t2.grammatikk, t1.fra, t1.til,\n"
    "\tt1.normalniva, utvalsfilter_brimlex.status(t1.artikkel) status,\n"
    "\tutvalsfilter_brimlex.returaarsak(t1.artikkel) returaarsak, 0 generer,\n"
    "\t'Normalartikkel' artikkeltype, '0' homografnummer, row_number() over () rownum\n"
    "from zyl_leks_metaordbok.v_oppslagsform t1, zyl_leks_metaordbok.v_oppslagsform_grammatikk t2\n"
    "where t1.oppslag = t2.oppslag and lower(oppslagsform) like lower(:sokeform)\n"
    "order by oppslagsform";

struct Column {
    const char* field;
    const char* label;
    bool shown;
    TZylGridColumnClass kind;
};
// The order here is the order of the grid. Hidden columns are created as well, but ShowArticle and
// Generate read ARTIKKEL from the dataset, not from the grid.
const Column kColumns[] = {
    {"OPPSLAG", "Oppslag", false, TZylGridColumnClass::Mask},
    {"ARTIKKEL", "Artikkel-id", false, TZylGridColumnClass::Mask},
    {"OPPSLAGSFORM", "Oppslagsform", true, TZylGridColumnClass::Mask},
    {"SPRAKFORM", "Målform", false, TZylGridColumnClass::Mask},
    {"GRAMMATIKK", "Grammatikk", true, TZylGridColumnClass::Mask},
    {"FRA", "Frå", false, TZylGridColumnClass::Date},
    {"TIL", "Til", false, TZylGridColumnClass::Date},
    {"NORMALNIVA", "Normering", false, TZylGridColumnClass::Mask},
    {"STATUS", "Status", true, TZylGridColumnClass::Mask},
    {"RETURAARSAK", "Grunngjeving", true, TZylGridColumnClass::Mask},
    {"GENERER", "Generér", true, TZylGridColumnClass::Check},
    {"ARTIKKELTYPE", "Type", true, TZylGridColumnClass::Mask},
    {"HOMOGRAFNUMMER", "Homografnr", true, TZylGridColumnClass::Mask},
};

// Labels such as "Målform" hold letters outside ASCII, so the literals must be read as UTF-8.
QString utf8(const char* text) { return QString::fromUtf8(text); }

// Set by RunMangeNyeArtiklar once the dialog is fully equipped, and deleted by
// FreeMangeNyeArtiklarDialog.
TZylLeksBrimlexMangeNyeArtiklarDialog* theDialog = nullptr;

} // namespace

// Builds widgets, dataset and query without touching the database. SetDBServices must follow
// before a search or a generation, since it brings the connection and the list of article types.
TZylLeksBrimlexMangeNyeArtiklarDialog::TZylLeksBrimlexMangeNyeArtiklarDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Generer nye artiklar"));
    resize(900, 650);
    auto* layout = new QVBoxLayout(this);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    grid_ = new TZylGrid(top);
    grid_->setObjectName(QStringLiteral("GridOppslag"));
    source_ = new TZylDataSource(this);
    results_ = new platform::DataSet(this);
    results_->setObjectName(QStringLiteral("DataSetOppslag"));
    results_->setSql(utf8(kSearch));
    results_->declareVariable(QStringLiteral("SOKEFORM"), platform::otString);
    results_->setQueryAllRecords(true);
    // Posts stay in the client: the rows are a work list, never written back.
    results_->setLockingMode(platform::LockingMode::None);
    results_->setCommitOnPost(false);
    // Reporting a record as applied without doing anything lets a post succeed with no statement
    // sent.
    results_->setApplyRecordHandler([](platform::DataSet*, char, bool& applied) { applied = true; });
    source_->setDataSet(results_);
    grid_->setDataSource(source_);
    grid_->setMultiSelect(true);
    grid_->setLoadAllRecords(true);
    grid_->setGroupPanelVisible(true);
    grid_->beginUpdate();
    for (const Column& c : kColumns) {
        TZylGridColumn* column = grid_->createColumn(c.kind);
        column->setFieldName(utf8(c.field));
        column->setCaption(utf8(c.label));
        column->setVisible(c.shown);
        // The three fields that Generate takes from the user; the other columns are read-only.
        const bool editable = QByteArray(c.field) == "GENERER" || QByteArray(c.field) == "ARTIKKELTYPE"
                              || QByteArray(c.field) == "HOMOGRAFNUMMER";
        column->setReadOnly(!editable);
    }
    // Only the known types can be generated; their list comes with the services.
    grid_->columnByFieldName(QStringLiteral("ARTIKKELTYPE"))->setPickListOnly(true);
    grid_->endUpdate();
    grid_->setEditing(true);
    topLayout->addWidget(grid_->groupPanel());
    topLayout->addWidget(grid_);
    viewer_ = new TZylMultiObjectViewer(splitter);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    newArticle_ = new platform::Query(this);
    // ny_artikkel is a function called through a select, so executing the query is what creates
    // the article. Generate binds all four variables anew for each homograph number.
    newArticle_->setSql(QStringLiteral(
        "select rediger.ny_artikkel(artikkeltype => :artikkeltype, ord => :ord, homografnr => :homografnr,"
        " metaordbok_id => :metaordbok_id)"));
    newArticle_->declareVariable(QStringLiteral("artikkeltype"), platform::otString);
    newArticle_->declareVariable(QStringLiteral("ord"), platform::otString);
    newArticle_->declareVariable(QStringLiteral("homografnr"), platform::otInteger);
    newArticle_->declareVariable(QStringLiteral("metaordbok_id"), platform::otString);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Oppslagsord"), this));
    headword_ = new QLineEdit(this);
    headword_->setObjectName(QStringLiteral("EditOppslagsord"));
    bottom->addWidget(headword_);
    // The button follows its action through the changed signal. It is connected before the
    // UpdateActions call that ends the constructor, so the first enabled states reach the buttons
    // too.
    auto addButton = [&](QAction* action) {
        auto* button = new QPushButton(action->text(), this);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        bottom->addWidget(button);
    };
    // The wrapper keeps platform exceptions from leaving the slot into Qt's event loop. EAbort
    // ends the action silently, while other platform exceptions are shown. The action is also
    // added to the dialog itself, so its shortcut works without the popup being open.
    auto makeAction = [this](const QString& text, std::function<void()> run) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, [run = std::move(run)] {
            try {
                run();
            } catch (const platform::EAbort&) {
            } catch (const platform::Exception& e) {
                ZylShowError(e.message());
            }
        });
        addAction(action);
        return action;
    };
    searchAction_ = makeAction(QStringLiteral("Søk"), [this] { Search(); });
    searchAction_->setShortcut(Qt::Key_F5);
    breakAction_ = makeAction(QStringLiteral("Avbryt"), [this] { BreakSearch(); });
    generateAction_ = makeAction(QStringLiteral("Generer artiklar"), [this] { Generate(); });
    tickAction_ = makeAction(QStringLiteral("Sett merke for generering"), [this] { SetTick(1); });
    untickAction_ = makeAction(QStringLiteral("Fjern merke for generering"), [this] { SetTick(0); });
    toggleAction_ = makeAction(QStringLiteral("Skift genereringsmerke"), [this] { ToggleTick(); });
    toggleAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    selectAllAction_ = makeAction(QStringLiteral("Velg alle"), [this] { grid_->selectAll(); });
    selectAllAction_->setShortcut(QKeySequence::SelectAll);
    showAction_ = makeAction(QStringLiteral("Vis metaordboksartikkel"), [this] { ShowArticle(); });
    addButton(searchAction_);
    addButton(breakAction_);
    addButton(generateAction_);
    synchronise_ = new QCheckBox(QStringLiteral("Synkroniser med metaordboka"), this);
    bottom->addWidget(synchronise_);
    ok_ = new QPushButton(QStringLiteral("OK/Lagre"), this);
    cancel_ = new QPushButton(QStringLiteral("Forkast endringar"), this);
    // Push buttons in a QDialog are auto-default; without these two lines, Return in the headword
    // field could press OK and close the dialog.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel_);
    layout->addLayout(bottom);
    status_ = new QStatusBar(this);
    layout->addWidget(status_);

    popup_ = new QMenu(this);
    popup_->addAction(toggleAction_);
    popup_->addSeparator();
    popup_->addAction(tickAction_);
    popup_->addAction(untickAction_);
    popup_->addSeparator();
    typeMenu_ = popup_->addMenu(QStringLiteral("Artikkeltype"));
    popup_->addSeparator();
    popup_->addAction(selectAllAction_);
    popup_->addAction(showAction_);
    popup_->addSeparator();
    popup_->addAction(generateAction_);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { platform::popupMenu(popup_, grid_->viewport()->mapToGlobal(at)); });

    // While synchronising is ticked, a move of the dataset to another record brings up that
    // record's article. MoveFocus relies on this and leaves the showing to this handler.
    connect(results_, &platform::DataSet::changed, this, [this](platform::DataSetChange change, int) {
        if (change == platform::DataSetChange::Scrolled && synchronise_->isChecked())
            ShowArticle();
    });
    connect(headword_, &QLineEdit::textChanged, this, &TZylLeksBrimlexMangeNyeArtiklarDialog::UpdateActions);
    // The enable rules follow the grid's selection and focus as the idle cycle would.
    // The dialog is kept for the program: its actions are checked only while it shows.
    idle_ = new QTimer(this);
    // The timer is only set up here; showEvent starts it, and done stops it once closing is
    // certain.
    idle_->setInterval(200);
    connect(idle_, &QTimer::timeout, this, &TZylLeksBrimlexMangeNyeArtiklarDialog::UpdateActions);
    UpdateActions();
}

TZylLeksBrimlexMangeNyeArtiklarDialog::~TZylLeksBrimlexMangeNyeArtiklarDialog()
{
    // The search's thread reads into the result set and the cloned session: both must
    // outlive it.
    if (searching_ && results_->session()) {
        // The break comes before the wait, so that the wait need not last as long as the query
        // would have.
        results_->session()->breakExecution();
        ZylWaitForSearch(results_->session());
    }
}

// Adds the browser interface to those the base class answers; SetDBServices hands the dialog to
// the embedded viewer under it.
bool TZylLeksBrimlexMangeNyeArtiklarDialog::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out)
           || zyl::OwnedInterfacedObject::queryInterface(iid, out);
}

void TZylLeksBrimlexMangeNyeArtiklarDialog::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    // The results are closed before the connection is exchanged. Commit and Rollback in
    // RunMangeNyeArtiklar go to the clone made next, not to the editor's own services.
    results_->close();
    services_ = services->CloneConnection();
    services_->AssignConnectionToAll(this);
    LimitLockWaits(services_.get());
    // Emptied first, so that a second call does not double the entries.
    typeMenu_->clear();
    TStringList types;
    // initcap writes a type as the search's default has it: NORMALARTIKKEL becomes
    // "Normalartikkel". Subarticles are left out and so cannot be chosen here.
    services_->SelectIntoStrings(
        QStringLiteral("select initcap(artikkeltype) from v_artikkeltyper where artikkeltype <> 'UNDERARTIKKEL' order by artikkeltype"),
        &types, false, 0);
    QStringList typeNames;
    for (int i = 0; i < types.count(); ++i) {
        const QString type = types[i];
        typeNames << type;
        typeMenu_->addAction(type, this, [this, type] {
            try {
                SetArticleType(QString(type).remove(QLatin1Char('&')));
            } catch (const platform::Exception& e) {
                ZylShowError(e.message());
            }
        });
    }
    // The column accepts nothing but pick list entries, so the cell and the popup menu offer the
    // same types.
    grid_->columnByFieldName(QStringLiteral("ARTIKKELTYPE"))->setPickList(typeNames);
    viewer_->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(this));
}

zyl::Ref<IZylDBServices> TZylLeksBrimlexMangeNyeArtiklarDialog::GetDBServices()
{
    return services_;
}

// Runs from the timer, on typing in the headword field and around a search. Ticking and unticking
// need a selection, whereas toggling needs just a focused row. Generating asks only for rows, so
// with none ticked it runs through without effect.
void TZylLeksBrimlexMangeNyeArtiklarDialog::UpdateActions()
{
    const bool open = results_->isActive();
    searchAction_->setEnabled(!searching_ && !headword_->text().isEmpty());
    breakAction_->setEnabled(searching_);
    generateAction_->setEnabled(!searching_ && open && !results_->isEmpty());
    const bool selected = open && grid_->selectedRowCount() > 0;
    tickAction_->setEnabled(selected);
    untickAction_->setEnabled(selected);
    toggleAction_->setEnabled(open && grid_->focusedRow() >= 0);
}

// Locks the widgets that could disturb a running search. The break button is left out, as it must
// stay usable; its state and that of the other actions come from UpdateActions.
void TZylLeksBrimlexMangeNyeArtiklarDialog::SetSearchControlsEnabled(bool on)
{
    headword_->setEnabled(on);
    ok_->setEnabled(on);
    cancel_->setEnabled(on);
    grid_->setEnabled(on);
}

void TZylLeksBrimlexMangeNyeArtiklarDialog::Search()
{
    results_->close();
    results_->setVariable(QStringLiteral("SOKEFORM"), headword_->text());
    // Set before the thread starts, so that UpdateActions already offers the break and blocks a
    // second search, and done refuses to close.
    searching_ = true;
    SetSearchControlsEnabled(false);
    UpdateActions();
    try {
        // The call returns while the query still runs; this callback lifts the lock when the
        // thread is finished.
        OpenDataSetInThread(results_, QString(), [this](TZYLDataSetThread*) {
            searching_ = false;
            SetSearchControlsEnabled(true);
            grid_->refresh();
            UpdateActions();
        }, this);
    } catch (...) {
        // If the start itself throws, the state must be put back here. Otherwise the dialog would
        // stay locked and could not be closed, since done refuses while searching_ is set.
        searching_ = false;
        SetSearchControlsEnabled(true);
        UpdateActions();
        throw;
    }
}

void TZylLeksBrimlexMangeNyeArtiklarDialog::BreakSearch()
{
    // The search's thread reads into the result set and the cloned session: both must
    // outlive it.
    if (searching_ && results_->session()) {
        // searching_ is not reset here; that is left to the callback handed over in Search.
        results_->session()->breakExecution();
        ZylWaitForSearch(results_->session());
    }
}

// Moves the dataset to each selected row in turn, puts it in edit state, calls change and posts.
// The change function therefore works on the current record and must neither post nor move.
// Afterwards the record, the focus and the selection are put back.
void TZylLeksBrimlexMangeNyeArtiklarDialog::ForEachSelectedRow(const std::function<void()>& change)
{
    const int focused = grid_->focusedRow();
    // Collected before anything is changed, because the loop moves the current record. Bookmarks
    // name the records independently of their place in the grid; rows that give none are skipped.
    QList<platform::DataSet::Bookmark> rows;
    for (int i = 0; i < grid_->selectedRowCount(); ++i)
        if (const auto b = grid_->rowBookmark(grid_->selectedRow(i)))
            rows.append(b);
    const platform::DataSet::Bookmark current = results_->bookmark();
    source_->disableControls();
    try {
        for (const auto b : rows) {
            results_->gotoBookmark(b);
            results_->edit();
            change();
            results_->post();
        }
        if (current)
            results_->gotoBookmark(current);
    } catch (...) {
        // Rows posted before the failure keep their change. The controls are enabled on this path
        // too, or the grid would stay cut off from the dataset.
        source_->enableControls();
        throw;
    }
    source_->enableControls();
    // The posts above were held back from the grid: it shows the changed rows only when
    // it reads them again, and the user keeps the selection.
    grid_->refresh();
    if (focused >= 0)
        grid_->setFocusedRow(focused);
    // The selection is rebuilt by bookmark rather than by row number. If the grid is grouped by
    // type, for example, a new type can move a record to another group and so to another row.
    grid_->clearSelection();
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (!grid_->isGroupRow(r) && rows.contains(grid_->rowBookmark(r)))
            grid_->selectionModel()->select(grid_->model()->index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Generate acts on exactly 1, so 1 ticks a row and 0 unticks it.
void TZylLeksBrimlexMangeNyeArtiklarDialog::SetTick(int value)
{
    ForEachSelectedRow([this, value] { results_->fieldByName(QStringLiteral("GENERER"))->setValue(value); });
}

void TZylLeksBrimlexMangeNyeArtiklarDialog::SetArticleType(const QString& type)
{
    ForEachSelectedRow([this, type] { results_->fieldByName(QStringLiteral("ARTIKKELTYPE"))->setValue(type); });
}

// Flips the tick of the focused row, whatever is selected, and steps one row down, so repeated
// Ctrl+G walks through the list. Group rows carry no record and are left alone.
void TZylLeksBrimlexMangeNyeArtiklarDialog::ToggleTick()
{
    const int row = grid_->focusedRow();
    if (row < 0 || !results_->isActive() || grid_->isGroupRow(row))
        return;
    results_->gotoBookmark(grid_->rowBookmark(row));
    platform::Field* tick = results_->fieldByName(QStringLiteral("GENERER"));
    results_->edit();
    // Any value other than 0 counts as ticked and becomes 0.
    tick->setValue(tick->asInteger() == 0 ? 1 : 0);
    results_->post();
    if (row + 1 < grid_->rowCount()) {
        // The grid follows the dataset's current row.
        if (const auto next = grid_->rowBookmark(row + 1))
            results_->gotoBookmark(next);
        // The focus moves on even if the next row gave no bookmark; the dataset then stays where
        // it was.
        grid_->setFocusedRow(row + 1);
    }
}

// searching_ is tested first because the search's thread may be filling the result set. The
// metadata is missing until RunMangeNyeArtiklar has set it, and without it there is no table to
// show.
void TZylLeksBrimlexMangeNyeArtiklarDialog::ShowArticle()
{
    if (searching_ || !results_->isActive() || results_->isEmpty() || !viewer_->GetMetaData())
        return;
    TZylMetaData_Table* table =
        viewer_->GetMetaData()->TableByName(QStringLiteral("V_ARTIKKEL"), QStringLiteral("ZYL_LEKS_METAORDBOK"));
    viewer_->ShowObject(table, results_->fieldByName(QStringLiteral("ARTIKKEL"))->asString());
}

// Moves the grid's focus by step and answers false at either end, leaving the focus as it was. In
// a grid of 10 rows with row 9 focused, a step of 1 gives 10, which is outside.
bool TZylLeksBrimlexMangeNyeArtiklarDialog::MoveFocus(int step)
{
    const int row = grid_->focusedRow() + step;
    if (row < 0 || row >= grid_->rowCount())
        return false;
    grid_->setFocusedRow(row);
    // With synchronising on, the Scrolled handler does the showing, so calling ShowArticle here as
    // well would do it twice.
    if (!synchronise_->isChecked())
        ShowArticle();
    return true;
}

// The embedded viewer steps through the result rows with these two; their flag is ignored.
bool TZylLeksBrimlexMangeNyeArtiklarDialog::Next(bool) { return MoveFocus(1); }
bool TZylLeksBrimlexMangeNyeArtiklarDialog::Previous(bool) { return MoveFocus(-1); }

void TZylLeksBrimlexMangeNyeArtiklarDialog::BrowseObjects(const QStringList&)
{
    ZylShowMessage(QStringLiteral("Ikkje implementert"));
}

// Goes through the whole result set, not the selection, and creates one article per homograph
// number of a ticked row. A ticked row "bank" with "1, 2" runs the query twice, with 1 and with 2.
// A row whose number cell is empty gives no pieces, so nothing is made and its tick stays.
void TZylLeksBrimlexMangeNyeArtiklarDialog::Generate()
{
    const platform::DataSet::Bookmark current = results_->bookmark();
    source_->disableControls();
    // Shared by the normal end and the failure path, so that the controls are enabled exactly once
    // for the call above.
    auto restore = [&] {
        status_->clearMessage();
        if (current && results_->bookmarkValid(current))
            results_->gotoBookmark(current);
        source_->enableControls();
        grid_->refresh();
    };
    try {
        for (results_->first(); !results_->eof(); results_->next()) {
            if (results_->fieldByName(QStringLiteral("GENERER"))->asInteger() != 1)
                continue;
            const QString form = results_->fieldByName(QStringLiteral("OPPSLAGSFORM"))->asString();
            // The handlers sit inside the row loop, so an error ends the remaining numbers of this
            // row, but the user can go on with the next one.
            try {
                for (const QString& piece :
                     SplitHomografnummer(results_->fieldByName(QStringLiteral("HOMOGRAFNUMMER"))->asString())) {
                    status_->showMessage(QStringLiteral("Genererer artikkel %1 [%2]").arg(form, piece));
                    // A piece that is no integer raises here, before the query is executed, so no
                    // article is made for it.
                    newArticle_->setVariable(QStringLiteral("homografnr"), HomografnummerOf(piece));
                    newArticle_->setVariable(QStringLiteral("artikkeltype"),
                                             results_->fieldByName(QStringLiteral("ARTIKKELTYPE"))->asString());
                    newArticle_->setVariable(QStringLiteral("ord"), form);
                    newArticle_->setVariable(QStringLiteral("metaordbok_id"),
                                             results_->fieldByName(QStringLiteral("ARTIKKEL"))->asString());
                    newArticle_->execute();
                    // Clearing the tick keeps a second run from creating the same articles again.
                    // The post changes just the work list; the article itself waits for the
                    // commit.
                    results_->edit();
                    results_->fieldByName(QStringLiteral("STATUS"))->setValue(QStringLiteral("Nygenerert"));
                    results_->fieldByName(QStringLiteral("GENERER"))->setValue(0);
                    results_->post();
                }
            } catch (const platform::EAbort&) {
                throw;
            } catch (const platform::Exception& e) {
                // An error between edit and post leaves the record in edit state; the half-made
                // change is dropped before the loop moves on.
                if (results_->state() == platform::dsEdit)
                    results_->cancel();
                // The finished text is passed as the argument of "%s", so a percent sign in the
                // database's message is not read as a placeholder.
                const int answer = ZylMessageDlgEx(
                    QStringLiteral("Feil ved generering"), ZylMessageType::Error, QStringLiteral("%s"),
                    {QStringLiteral("Det oppstod ein feil ved genering av artikkel for [%1]. Feilmelding: %2")
                         .arg(form, e.message())},
                    {QStringLiteral("Fortsett"), QStringLiteral("Avbryt")}, 0, 1, QString());
                // 0 is "Fortsett". An exception raised here leaves a handler, so the neighbouring
                // handlers do not catch it; the outer one restores the grid and passes it on.
                // Articles made so far remain until the dialog is accepted or rejected.
                if (answer != 0)
                    ZylAbortOperation();
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TZylLeksBrimlexMangeNyeArtiklarDialog::showEvent(QShowEvent* event)
{
    // Every visit starts without results.
    if (!searching_)
        results_->close();
    grid_->refresh();
    UpdateActions();
    idle_->start();
    QDialog::showEvent(event);
}

// QDialog's accept and reject both end here, so OK, cancel and Escape pass the same two checks. A
// return before the base call keeps the dialog open.
void TZylLeksBrimlexMangeNyeArtiklarDialog::done(int result)
{
    // Closing during a search is refused without a word.
    if (searching_)
        return;
    // The embedded viewer's edits would otherwise vanish unasked.
    TCloseAction action = caFree;
    // The viewer answers through action: caNone means that it refuses to be closed.
    viewer_->CloseQuery(action);
    if (action == caNone)
        return;
    idle_->stop();
    QDialog::done(result);
}

bool MangeNyeArtiklarEnabled(bool editorHasPendingChanges)
{
    return !editorHasPendingChanges;
}

bool RunMangeNyeArtiklar(const zyl::Ref<IZylDBServices>& editorServices,
                         const zyl::Ref<IZYLMetaControllerEx>& metaController,
                         const zyl::Ref<IZYLMetaData>& metaData)
{
    // Only the first call uses editorServices; later visits keep the clone made then. The metadata
    // and its controller are set again on every call.
    if (!theDialog) {
        // The unique_ptr holds the dialog until its services are in place. If SetDBServices
        // throws, theDialog stays null and the next call starts afresh.
        auto dialog = std::make_unique<TZylLeksBrimlexMangeNyeArtiklarDialog>();
        dialog->SetDBServices(editorServices);
        theDialog = dialog.release();
    }
    theDialog->Viewer()->SetMetaController(metaController);
    theDialog->Viewer()->SetMetaData(metaData);
    // The one place where the generated articles are decided on: accepting commits them together,
    // and any other result rolls them all back.
    if (theDialog->exec() == QDialog::Accepted) {
        theDialog->GetDBServices()->Commit();
        return true;
    }
    theDialog->GetDBServices()->Rollback();
    return false;
}

// The destructor first breaks off a search still running. With no dialog made this does nothing,
// and a later RunMangeNyeArtiklar builds a new one.
void FreeMangeNyeArtiklarDialog()
{
    delete theDialog;
    theDialog = nullptr;
}
