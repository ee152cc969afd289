/*
 * Maintains the registry of program versions, package versions and viewers through chains of
 * master and detail datasets, each shown in a grid. The constructor sets up the datasets with
 * their write handlers and then the three pages, but reads nothing; Refresh opens the datasets,
 * masters first, and Execute calls it before the dialog shows. Grid edits are written cell by
 * cell, while the registration routines gather their work and commit it or roll it back as one.
 * Everything runs on the session of the version control object given to the constructor.
 */
#include "shell/Forms/ZYLF_FDynamicVersionControl.h"

#include "foundation/L1WaitCursor.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFileVersion.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_Application.h"
#include "shell/Units/ZYL_DynamicModuleVersionControl.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

using platform::DataSet;

TVersionControlDlg* VersionControlDlg = nullptr;

namespace {

const QString noRows = QStringLiteral("Du kan ikke legge til eller fjerne rader");
const QString registered = QStringLiteral("Registrering av moduler er utført");

// Binds every value as text, whatever its type. A null is passed on as null, since toString would
// turn it into an empty string.
void run(platform::Session* session, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> binds) {
    platform::Query query;
    query.setSession(session);
    query.setSql(sql);
    for (const auto& [name, value] : binds) {
        query.declareVariable(QLatin1String(name), platform::otString);
        query.setVariable(QLatin1String(name), value.isNull() ? QVariant() : QVariant(value.toString()));
    }
    query.execute();
}

// Statements that belong together stand or fall together.
template <typename Work>
void atomically(platform::Session* session, const Work& work) {
    // A savepoint undoes only this work when a statement fails and keeps what the transaction did
    // before it. The error is thrown on, so the caller still learns of it. The name is fixed,
    // which is enough as long as calls are not nested.
    const QString name = QStringLiteral("zyl_versjonskontroll");
    session->savepoint(name);
    try {
        work();
    } catch (...) {
        session->rollbackToSavepoint(name);
        throw;
    }
}

QVariant valueOf(const DataSet* dataSet, const char* field) { return dataSet->fieldByName(QLatin1String(field))->value(); }

} // namespace

TVersionControlDlg::TVersionControlDlg(QWidget* owner, TZylModuleVersionControl* versionControl)
    : QDialog(owner), versionControl_(versionControl) {
    // Has to stand before the next line, which already reads the session from the object.
    ZYL_ASSERT_MSG(versionControl, QStringLiteral("Versjonskontroll initialisert med feil constructor"));
    session_ = versionControl->Session();
    setObjectName(QStringLiteral("VersionControlDlg"));
    setWindowTitle(QStringLiteral("Applikasjonsvedlikahald"));
    resize(760, 560);

    // The order names the table's own column on purpose: a bare versjon would mean the text alias,
    // and as text 9 sorts above 10. The upper call lets Refresh pass the file name in any case.
    ApplicationDataSet = makeDataSet(QStringLiteral(
        "select app_id, versjon::text versjon, \"ktrl#les_rolle\", rowid\n"
        "from app__app_versjonar\n"
        "where app_id = upper(:app_id)\n"
        "order by app__app_versjonar.versjon desc"));
    ApplicationDataSet->declareVariable(QStringLiteral("app_id"), platform::otString);
    // Lists the package versions that the current program version depends on. The link table t1
    // pairs a program version with package versions, and the two variables come from the master's
    // current row.
    ApplicationRequiredPackagesDataSet = makeDataSet(QStringLiteral(
        "select t3.pakke_id, t3.versjon::text versjon, t3.\"ktrl#les_rolle\"\n"
        "from app__pakke_versjonar t3, app__app_pakke_ver_kpl  t1, app__app_versjonar t2\n"
        "where t1.app_id = t2.app_id and t1.app_versjon = t2.versjon and \n"
        "t1.pakke_id = t3.pakke_id and  t1.pakke_versjon = t3.versjon and\n"
        "t1.app_id = :APP_ID and t1.app_versjon = :VERSJON\n"
        "order by t3.pakke_id"));
    ApplicationRequiredPackagesDataSet->setMaster(ApplicationDataSet);
    // These fields of the master row feed the variables of the same names in the SQL, so a renamed
    // column must be changed in both queries and here.
    ApplicationRequiredPackagesDataSet->setDetailFields(QStringLiteral("APP_ID;VERSJON"));

    // Made without SQL: ShowAllPackages chooses one of two statements each time before it opens
    // the dataset.
    PackagesDataSet = makeDataSet(QString());
    PackageVersionDataSet = makeDataSet(QStringLiteral(
        "select pakke_id, versjon::text versjon, \"ktrl#les_rolle\"\n"
        "from app__pakke_versjonar\n"
        "where pakke_id = :pakke_id\n"
        "order by app__pakke_versjonar.versjon desc"));
    PackageVersionDataSet->setMaster(PackagesDataSet);
    PackageVersionDataSet->setDetailFields(QStringLiteral("PAKKE_ID"));
    // The third level of the chain from package to version to required versions. In the link table
    // pakke_id and versjon name the version that depends, and the two basis columns name what it
    // depends on.
    PackageRequiredPackagesDataSet = makeDataSet(QStringLiteral(
        "select t1.pakke_id, t1.versjon::text versjon, t1.\"ktrl#les_rolle\"\n"
        "from app__pakke_versjonar t1,  app__pakke_versjonar_kopling t2\n"
        "where t2.basis_pakke_id = t1.pakke_id and  t2.basis_versjon = t1.versjon and\n"
        "t2.pakke_id = :pakke_id and t2.versjon = :versjon \n"
        "order by t1.pakke_id"));
    PackageRequiredPackagesDataSet->setMaster(PackageVersionDataSet);
    PackageRequiredPackagesDataSet->setDetailFields(QStringLiteral("PAKKE_ID;VERSJON"));

    // The viewer datasets have no write handler of their own and select rowid, unlike the package
    // version queries, whose rows are found by package and version.
    ViewerDataSet = makeDataSet(QStringLiteral("select viewer_id, viewer_namn, prioritet, rowid\n"
                                               "from app__viewer\n"
                                               "order by viewer_namn"));
    ViewerTableDataSet = makeDataSet(QStringLiteral("select viewer_id, tabell_id, \"ktrl#les_rolle\", rowid\n"
                                                    "from app__viewer_tabell\n"
                                                    "where viewer_id = :viewer_id\n"
                                                    "order by tabell_id"));
    ViewerTableDataSet->setMaster(ViewerDataSet);
    ViewerTableDataSet->setDetailFields(QStringLiteral("VIEWER_ID"));
    // The column order matters in both lookup datasets: refreshLookups and lookupItems read the
    // key from field 0 and the shown text from field 1.
    TableLookupDataSet = makeDataSet(QStringLiteral("select tabell_id, concat(skjema, ' - ', navn) tekst\n"
                                                    "from skjema__tabell\n"
                                                    "order by upper(skjema), upper(navn)"));
    TableDataSet = makeDataSet(QStringLiteral("select tabell_id, upper(skjema) as skjema, upper(navn) as navn\n"
                                              "from skjema__tabell\n"
                                              "order by upper(skjema), upper(navn)"));
    TableDataSet->setReadOnly(true);
    // The same stored rows as in ViewerTableDataSet, seen from the table instead of from the
    // viewer. Refresh reopens both.
    TableViewerDataSet = makeDataSet(QStringLiteral("select tabell_id, viewer_id, \"ktrl#les_rolle\", rowid\n"
                                                    "from app__viewer_tabell\n"
                                                    "where tabell_id = :tabell_id"));
    TableViewerDataSet->setMaster(TableDataSet);
    TableViewerDataSet->setDetailFields(QStringLiteral("TABELL_ID"));
    ViewerLookupDataSet = makeDataSet(QStringLiteral("select viewer_id, viewer_namn \n"
                                                     "from app__viewer"));

    // Versions are shown as a.b.c.d; VERSJON never passes through a double.
    for (DataSet* versions : {ApplicationDataSet, ApplicationRequiredPackagesDataSet, PackageVersionDataSet,
                              PackageRequiredPackagesDataSet})
        versions->addComputedField(QStringLiteral("VERSJON_TEKST"), platform::ftString, platform::fkCalculated,
                                   [](const DataSet& d) {
                                       const QVariant v = d.fieldByName(QStringLiteral("VERSJON"))->value();
                                       // The digits go straight from text to a 64-bit integer:
                                       // 9007199254740993 stays exact, where a double would make
                                       // it 9007199254740992. A missing version stays null and is
                                       // not shown as a number.
                                       return v.isNull() ? QVariant() : QVariant(VersionNumberToString(v.toString().toLongLong()));
                                   });
    // The name is looked up in tableNames_ when the field is computed, so refreshLookups must have
    // filled the map before the rows are read. An id that is not in the map gives an empty value.
    ViewerTableDataSet->addComputedField(QStringLiteral("TABELL_NAMN"), platform::ftString, platform::fkLookup,
                                         [this](const DataSet& d) {
                                             return tableNames_.value(d.fieldByName(QStringLiteral("TABELL_ID"))->asString());
                                         });
    TableViewerDataSet->addComputedField(QStringLiteral("VIEWER_NAMN"), platform::ftString, platform::fkLookup,
                                         [this](const DataSet& d) {
                                             return viewerNames_.value(d.fieldByName(QStringLiteral("VIEWER_ID"))->asString());
                                         });

    // Setting applied tells the dataset that the write has been done here. An action without a
    // case, such as the lock that the package handler below takes for 'L', leaves applied as it
    // came.
    ApplicationDataSet->setApplyRecordHandler([this](DataSet* d, char action, bool& applied) {
        switch (action) {
        case 'U':
            run(session_, QStringLiteral("update app__app_versjonar set \"ktrl#les_rolle\" = :les_rolle where rowid = :row_id"),
                {{"les_rolle", valueOf(d, "KTRL#LES_ROLLE")}, {"row_id", valueOf(d, "ROWID")}});
            applied = true;
            break;
        case 'D':
            atomically(session_, [&] {
                // The key is read once, before the first delete, and serves both statements. The
                // links to packages go before the version row, so none is left pointing at a
                // version that is gone.
                const std::initializer_list<std::pair<const char*, QVariant>> key = {
                    {"app_id", valueOf(d, "APP_ID")}, {"app_versjon", valueOf(d, "VERSJON")}};
                run(session_, QStringLiteral("delete from app__app_pakke_ver_kpl where app_id = :app_id and app_versjon = :app_versjon"), key);
                run(session_, QStringLiteral("delete from app__app_versjonar where app_id = :app_id and versjon = :app_versjon"), key);
            });
            applied = true;
            break;
        case 'I':
            throw Exception(noRows);
        default:
            break;
        }
    });
    // Shared by three datasets, because the two lists of required packages also show rows of
    // app__pakke_versjonar. A role changed or a row deleted in such a list therefore changes the
    // package version itself, for everything that depends on it, and not just the link to the
    // master row.
    const auto packageVersions = [this](DataSet* d, char action, bool& applied) {
        const QVariant id = valueOf(d, "PAKKE_ID");
        const QVariant version = valueOf(d, "VERSJON");
        switch (action) {
        case 'U':
            run(session_, QStringLiteral("update app__pakke_versjonar set \"ktrl#les_rolle\" = :les_rolle "
                                         "where pakke_id = :pakke_id and versjon = :versjon"),
                {{"les_rolle", valueOf(d, "KTRL#LES_ROLLE")}, {"pakke_id", id}, {"versjon", version}});
            break;
        case 'D':
            atomically(session_, [&] {
                // The version's own dependencies go first, then the version; a failure in the
                // second statement brings the first ones back.
                run(session_, QStringLiteral("delete from app__pakke_versjonar_kopling where pakke_id = :pakke_id and versjon = :versjon"),
                    {{"pakke_id", id}, {"versjon", version}});
                run(session_, QStringLiteral("delete from app__pakke_versjonar where pakke_id = :pakke_id and versjon = :versjon"),
                    {{"pakke_id", id}, {"versjon", version}});
            });
            break;
        case 'L':
            // These rows have no ROWID: the row is locked by its key.
            run(session_, QStringLiteral("select pakke_id from app__pakke_versjonar where pakke_id = :pakke_id and versjon = :versjon for update"),
                {{"pakke_id", id}, {"versjon", version}});
            break;
        case 'I':
            throw Exception(noRows);
        default:
            break;
        }
        // Reached by every action but the refused insert, so the dataset does not try to write
        // these rows itself.
        applied = true;
    };
    for (DataSet* versions : {ApplicationRequiredPackagesDataSet, PackageVersionDataSet, PackageRequiredPackagesDataSet})
        versions->setApplyRecordHandler(packageVersions);
    PackagesDataSet->setApplyRecordHandler([this](DataSet* d, char action, bool& applied) {
        if (action == 'I' || action == 'U')
            throw Exception(noRows);
        if (action == 'D') {
            const QVariant id = valueOf(d, "PAKKE_ID");
            // The order counts. The viewers are found through app__viewer_pakke, so they must be
            // deleted while those links still exist; the dependencies and versions follow, and the
            // package row they belong to goes last. One failing statement undoes them all.
            atomically(session_, [&] {
                run(session_, QStringLiteral("delete from app__viewer where viewer_id in "
                                             "(select viewer_id from app__viewer_pakke where pakke_id = :pakke_id)"),
                    {{"pakke_id", id}});
                run(session_, QStringLiteral("delete from app__pakke_versjonar_kopling where pakke_id = :pakke_id"), {{"pakke_id", id}});
                run(session_, QStringLiteral("delete from app__pakke_versjonar where pakke_id = :pakke_id"), {{"pakke_id", id}});
                run(session_, QStringLiteral("delete from app__pakke where pakke_id = :pakke_id"), {{"pakke_id", id}});
            });
        }
        applied = true;
    });
    // The key follows the name; the server carries a new key to the viewer's rows.
    connect(ViewerDataSet, &DataSet::changed, this, [this](platform::DataSetChange change, int field) {
        if (change != platform::DataSetChange::FieldChanged)
            return;
        const platform::Field* name = ViewerDataSet->fieldByName(QStringLiteral("VIEWER_NAMN"));
        // Setting the key is a field change too, but its index is not that of the name, so the
        // handler does not set itself off again.
        if (field == name->index())
            ViewerDataSet->fieldByName(QStringLiteral("VIEWER_ID"))->setValue(name->value());
    });

    auto* layout = new QVBoxLayout(this);
    // The pages come after the datasets are complete: makeGrid asks each dataset for its master,
    // and the columns name the computed fields added above.
    Pages = new QTabWidget(this);
    Pages->addTab(applicationPage(), QStringLiteral("Applikasjon"));
    Pages->addTab(packagesPage(), QStringLiteral("Pakker"));
    Pages->addTab(viewersPage(), QStringLiteral("Framvisarar"));
    layout->addWidget(Pages);
    auto* buttons = new QHBoxLayout;
    auto* refresh = new QPushButton(QStringLiteral("&Frisk opp"), this);
    connect(refresh, &QPushButton::clicked, this, &TVersionControlDlg::Refresh);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // OK only closes the window. The edits were written as they were made, so there is nothing
    // left to save here and no button that takes them back.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(refresh);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // The edit exists only once packagesPage has run, as does the RadioAllPackages button that
    // Refresh reads.
    EditBplDirectory->setText(versionControl_->BplDirectory());
}

TVersionControlDlg::~TVersionControlDlg() = default;

// The dataset is returned closed and is owned by the dialog.
DataSet* TVersionControlDlg::makeDataSet(const QString& sql) {
    auto* dataSet = new DataSet(this);
    dataSet->setSession(session_);
    dataSet->setSql(sql);
    return dataSet;
}

// Makes a grid with one column for each field, in the order given, and lets it follow its dataset.
// A dataset's master must be set before this call, or the grid will not follow the master's moves.
TZylGrid* TVersionControlDlg::makeGrid(QWidget* parent, DataSet* dataSet, const QStringList& fields,
                                       const QStringList& captions) {
    auto* source = new TZylDataSource(this);
    source->setDataSet(dataSet);
    auto* grid = new TZylGrid(parent);
    grid->setDataSource(source);
    grid->beginUpdate();
    for (int i = 0; i < fields.size(); ++i) {
        TZylGridColumn* column = grid->createColumn(TZylGridColumnClass::Mask);
        column->setFieldName(fields[i]);
        // The caption list may be short or empty: with {} the package grid's only column is headed
        // PAKKE_ID, its field name.
        column->setCaption(captions.value(i, fields[i]));
    }
    grid->endUpdate();
    // The grid shows the rows it read when last refreshed: it reads them again once the
    // dataset has new rows, or its master moved and so read them.
    const auto refreshLater = [grid] { QMetaObject::invokeMethod(grid, &TZylGrid::refresh, Qt::QueuedConnection); };
    connect(dataSet, &DataSet::changed, grid, [refreshLater](platform::DataSetChange change, int) {
        using C = platform::DataSetChange;
        if (change == C::Opened || change == C::Closed || change == C::Posted || change == C::Deleted)
            refreshLater();
    });
    if (DataSet* master = dataSet->master())
        connect(master, &DataSet::changed, grid, [refreshLater](platform::DataSetChange change, int) {
            // A master that moves, opens or loses a row gives the detail other rows. An edited
            // field or a new state does not, so those two are left out to spare a refresh at each
            // edit.
            if (change != platform::DataSetChange::FieldChanged && change != platform::DataSetChange::StateChanged)
                refreshLater();
        });
    // Delete asks first: a row may take others with it.
    auto* remove = new QAction(QStringLiteral("Slett"), grid);
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // All the grids have this shortcut; limited to the widget, it acts only on the grid that has
    // the focus.
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, [this, dataSet] { DeleteCurrent(dataSet); });
    grid->addAction(remove);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    return grid;
}

namespace {

// The dialog's datasets commit on post: each cell edit is written at once.
void editInPlace(TZylGrid* grid) {
    grid->setEditing(true);
    grid->setPostEachEdit(true);
}

// Only the read role is edited in a grid of versions.
TZylGrid* editingRoles(TZylGrid* grid) {
    editInPlace(grid);
    // Goes by field name and not by caption, since the version column is captioned VERSJON but
    // bound to the computed text. The columns must exist already; one added later would stay
    // editable.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->column(c)->setReadOnly(grid->column(c)->fieldName() != QLatin1String("KTRL#LES_ROLLE"));
    return grid;
}

} // namespace

namespace {

// The action also turns up in the grid's context menu, because makeGrid set the menu to show the
// grid's actions.
void addRowAction(TZylGrid* grid, const std::function<void()>& add) {
    auto* action = new QAction(QStringLiteral("Legg til"), grid);
    action->setShortcut(QKeySequence(Qt::Key_Insert));
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, grid, add);
    grid->addAction(action);
}

// A new row posted, or none left behind.
template <typename Fill>
void appendRow(DataSet* dataSet, const Fill& fill) {
    // From here the dataset holds an unposted row. If filling or posting fails, cancel drops it
    // before the error goes on to the caller.
    dataSet->append();
    try {
        fill();
        dataSet->post();
    } catch (...) {
        dataSet->cancel();
        throw;
    }
}

} // namespace

void TVersionControlDlg::AddViewer(const QString& name) {
    appendRow(ViewerDataSet, [&] {
        // Setting the name also sets VIEWER_ID, through the change handler connected in the
        // constructor, so the key is not given here.
        ViewerDataSet->fieldByName(QStringLiteral("VIEWER_NAMN"))->setAsString(name);
        ViewerDataSet->fieldByName(QStringLiteral("PRIORITET"))->setAsInteger(1);
    });
    // Makes the new viewer known to the name column and the choice list of the table's viewers. A
    // failed post throws past this line and leaves the lookups as they were.
    refreshLookups();
}

void TVersionControlDlg::AddViewerTable(int tableId) {
    // Only the table is set. VIEWER_ID is the field that ties this dataset to the current row of
    // ViewerDataSet, so the row is meant for the viewer selected there.
    appendRow(ViewerTableDataSet, [&] { ViewerTableDataSet->fieldByName(QStringLiteral("TABELL_ID"))->setAsInteger(tableId); });
}

QWidget* TVersionControlDlg::applicationPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(editingRoles(makeGrid(page, ApplicationDataSet, {"APP_ID", "VERSJON_TEKST", "KTRL#LES_ROLLE"},
                                            {"APP_ID", "VERSJON", "KTRL#LES_ROLLE"})));
    layout->addWidget(new QLabel(QStringLiteral("Pakker som applikasjonen er avhengig av"), page));
    layout->addWidget(editingRoles(makeGrid(page, ApplicationRequiredPackagesDataSet,
                                            {"PAKKE_ID", "VERSJON_TEKST", "KTRL#LES_ROLLE"},
                                            {"PAKKE_ID", "VERSJON", "KTRL#LES_ROLLE"})));
    auto* registerButton = new QPushButton(QStringLiteral("Registrer &applikasjon"), page);
    registerButton->setObjectName(QStringLiteral("ActionRegisterApplication"));
    // Refresh shows the newly registered version; when the registration throws it is skipped, and
    // the grids keep their rows.
    connect(registerButton, &QPushButton::clicked, this, [this] {
        RegisterApplication();
        Refresh();
    });
    layout->addWidget(registerButton, 0, Qt::AlignLeft);
    return page;
}

QWidget* TVersionControlDlg::packagesPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* radios = new QHBoxLayout;
    RadioPackagesWithViewers = new QRadioButton(QStringLiteral("Pakker med framvisarar"), page);
    RadioAllPackages = new QRadioButton(QStringLiteral("Alle pakker"), page);
    // Checked before the signal is connected, so building the page opens no dataset. One
    // connection serves both buttons: RadioAllPackages reports true when it is chosen and false
    // when the other button takes over.
    RadioPackagesWithViewers->setChecked(true);
    connect(RadioAllPackages, &QRadioButton::toggled, this, &TVersionControlDlg::ShowAllPackages);
    radios->addWidget(RadioPackagesWithViewers);
    radios->addWidget(RadioAllPackages);
    radios->addStretch();
    layout->addLayout(radios);
    auto* grids = new QSplitter(Qt::Horizontal, page);
    grids->addWidget(makeGrid(grids, PackagesDataSet, {"PAKKE_ID"}, {}));
    grids->addWidget(editingRoles(makeGrid(grids, PackageVersionDataSet, {"PAKKE_ID", "VERSJON_TEKST", "KTRL#LES_ROLLE"},
                                           {"PAKKE_ID", "VERSJON", "KTRL#LES_ROLLE"})));
    grids->addWidget(editingRoles(makeGrid(grids, PackageRequiredPackagesDataSet,
                                           {"PAKKE_ID", "VERSJON_TEKST", "KTRL#LES_ROLLE"},
                                           {"PAKKE_ID", "VERSJON", "KTRL#LES_ROLLE"})));
    layout->addWidget(grids);
    auto* directory = new QHBoxLayout;
    directory->addWidget(new QLabel(QStringLiteral("BPL-katalog"), page));
    EditBplDirectory = new QLineEdit(page);
    EditBplDirectory->setObjectName(QStringLiteral("EditBplDirectory"));
    // The directory changes only through chooseBplDirectory, which keeps this text and the version
    // control object in step.
    EditBplDirectory->setReadOnly(true);
    directory->addWidget(EditBplDirectory);
    auto* choose = new QPushButton(QStringLiteral("Velg..."), page);
    connect(choose, &QPushButton::clicked, this, &TVersionControlDlg::chooseBplDirectory);
    directory->addWidget(choose);
    layout->addLayout(directory);
    auto* buttons = new QHBoxLayout;
    auto* registerButton = new QPushButton(QStringLiteral("Registrer &pakker"), page);
    registerButton->setObjectName(QStringLiteral("ActionRegisterPackages"));
    connect(registerButton, &QPushButton::clicked, this, &TVersionControlDlg::choosePackageFiles);
    auto* synchronize = new QPushButton(QStringLiteral("Synkroniser pakker"), page);
    connect(synchronize, &QPushButton::clicked, this, &TVersionControlDlg::Synchronize);
    buttons->addWidget(registerButton);
    buttons->addWidget(synchronize);
    buttons->addStretch();
    layout->addLayout(buttons);
    return page;
}

QWidget* TVersionControlDlg::viewersPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* viewers = new QSplitter(Qt::Vertical, page);
    TZylGrid* viewerGrid = makeGrid(viewers, ViewerDataSet, {"VIEWER_NAMN", "PRIORITET"}, {});
    editInPlace(viewerGrid);
    // Column 1 is PRIORITET by its place in the field list above; the column indexes on this page
    // must follow any change to those lists.
    viewerGrid->column(1)->setSpinRange(1, 99);
    addRowAction(viewerGrid, [this] {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("Ny framvisar"), QStringLiteral("Namn"),
                                                   QLineEdit::Normal, QString(), &ok);
        if (ok && !name.trimmed().isEmpty())
            AddViewer(name.trimmed());
    });
    viewers->addWidget(viewerGrid);
    TZylGrid* viewerTables = makeGrid(viewers, ViewerTableDataSet, {"TABELL_NAMN", "KTRL#LES_ROLLE"}, {});
    editInPlace(viewerTables);
    // The column shows the name but stores the chosen id in TABELL_ID. The items are fetched by a
    // function, so the list offered is the one last read by refreshLookups.
    viewerTables->column(0)->setLookup(QStringLiteral("TABELL_ID"), [this] { return lookupItems(TableLookupDataSet); });
    addRowAction(viewerTables, [this] {
        // Read once, so that texts and items have the same order and the place of the chosen text
        // finds its id: the third text belongs to items.at(2).
        const QList<QPair<QVariant, QString>> items = lookupItems(TableLookupDataSet);
        QStringList texts;
        for (const auto& item : items)
            texts << item.second;
        bool ok = false;
        const QString chosen = QInputDialog::getItem(this, QStringLiteral("Ny tabell"), QStringLiteral("Tabell"), texts, 0,
                                                     false, &ok);
        if (ok && texts.contains(chosen))
            AddViewerTable(items.at(texts.indexOf(chosen)).first.toInt());
    });
    viewers->addWidget(viewerTables);
    auto* tables = new QSplitter(Qt::Vertical, page);
    TZylGrid* tableGrid = makeGrid(tables, TableDataSet, {"TABELL_ID", "SKJEMA", "NAVN"}, {});
    tableGrid->setGroupPanelVisible(true);
    tables->addWidget(tableGrid);
    TZylGrid* tableViewers = makeGrid(tables, TableViewerDataSet, {"VIEWER_NAMN", "KTRL#LES_ROLLE"}, {});
    editInPlace(tableViewers);
    tableViewers->column(0)->setLookup(QStringLiteral("VIEWER_ID"), [this] { return lookupItems(ViewerLookupDataSet); });
    tables->addWidget(tableViewers);
    layout->addWidget(viewers);
    layout->addWidget(tables);
    return page;
}

bool TVersionControlDlg::Execute() {
    Refresh();
    // True only for OK; closing the window or synchronizing, which ends in reject, gives false.
    return exec() == QDialog::Accepted;
}

// Needs a dataset that refreshLookups has opened. It moves that dataset's cursor to the end, which
// disturbs no grid because none shows the lookup datasets.
QList<QPair<QVariant, QString>> TVersionControlDlg::lookupItems(DataSet* lookup) const {
    QList<QPair<QVariant, QString>> items;
    for (lookup->first(); !lookup->eof(); lookup->next())
        items.append({lookup->field(0)->value(), lookup->field(1)->asString()});
    return items;
}

void TVersionControlDlg::refreshLookups() {
    tableNames_.clear();
    viewerNames_.clear();
    // Each lookup dataset is paired with the map it fills. Closing and opening reads the rows
    // anew, and as the maps were cleared first, a deleted viewer or table leaves no name behind.
    for (const auto& [lookup, names] : {std::pair{TableLookupDataSet, &tableNames_}, std::pair{ViewerLookupDataSet, &viewerNames_}}) {
        lookup->close();
        lookup->setQueryAllRecords(true);
        lookup->open();
        for (lookup->first(); !lookup->eof(); lookup->next())
            names->insert(lookup->field(0)->asString(), lookup->field(1)->asString());
    }
}

namespace {

// Masters before their details, which then follow them.
void reopen(std::initializer_list<DataSet*> dataSets) {
    for (DataSet* dataSet : dataSets) {
        // A detail opened before its master would have no current row to take its variables from,
        // so the order of the list is part of the call.
        dataSet->close();
        dataSet->open();
    }
}

} // namespace

void TVersionControlDlg::Refresh() {
    // Only the file name identifies the program: /opt/demo/prog gives prog, which the query
    // compares as PROG.
    ApplicationDataSet->setVariable(QStringLiteral("app_id"), QFileInfo(versionControl_->ProgramFileName()).fileName());
    reopen({ApplicationDataSet, ApplicationRequiredPackagesDataSet});
    // The first call gives PackagesDataSet its SQL; later ones keep the choice of the radio
    // buttons. It reopens all three package datasets, so they are missing from the lists here.
    ShowAllPackages(RadioAllPackages->isChecked());
    // Comes before the viewer datasets are opened, since their computed names are read from the
    // maps filled here.
    refreshLookups();
    reopen({ViewerDataSet, ViewerTableDataSet, TableDataSet, TableViewerDataSet});
}

void TVersionControlDlg::ShowAllPackages(bool all) {
    PackagesDataSet->close();
    // A package has a row in app__viewer_pakke for each of its viewers, so without distinct one
    // with three viewers would be listed three times.
    PackagesDataSet->setSql(all ? QStringLiteral("select distinct pakke_id from app__pakke order by pakke_id")
                                : QStringLiteral("select distinct pakke_id from app__viewer_pakke order by pakke_id"));
    reopen({PackagesDataSet, PackageVersionDataSet, PackageRequiredPackagesDataSet});
}

void TVersionControlDlg::DeleteCurrent(DataSet* dataSet) {
    if (!dataSet->isActive() || dataSet->isEmpty())
        return;
    const int answer = ZylMessageBox(ZylMessageType::Confirmation, QString(), QStringLiteral("Vil du slette raden?"),
                                     {ZylButtonYes(), ZylButtonNo()}, 1, 1);
    // The answer is the place in the button list: 0 is Yes, and anything else leaves the row
    // alone.
    if (answer != 0)
        return;
    // The dataset's write handler gets this as action 'D' and removes the dependent rows with it.
    dataSet->deleteRecord();
}

void TVersionControlDlg::RegisterApplication() {
    // Held in a local variable until the routine ends, also when it throws; an unnamed result
    // would be released at once.
    const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
    try {
        versionControl_->RegisterApplicationModule();
        session_->commit();
    } catch (...) {
        // Undoes everything not yet committed on the session, then lets the error go on, so the
        // message of success is not shown.
        session_->rollback();
        throw;
    }
    ZylShowMessage(registered);
}

void TVersionControlDlg::choosePackageFiles() {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Program files have no extension to filter on, so the second filter lets every file through.
    dialog.setNameFilters({QStringLiteral("Pakker (*.so)"), QStringLiteral("Programfiler (*)")});
    if (!fileDirectory_.isEmpty())
        dialog.setDirectory(fileDirectory_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Refresh is reached only when the registration went through; an error leaves the grids as
    // they are.
    RegisterPackages(dialog.selectedFiles());
    Refresh();
}

void TVersionControlDlg::RegisterPackages(const QStringList& files) {
    if (files.isEmpty())
        return;
    const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
    // Kept even when the registration fails, so the next file dialog starts where the files were
    // picked.
    fileDirectory_ = QFileInfo(files.first()).absolutePath();
    try {
        // The files are committed together: if the third cannot be registered, the first two are
        // rolled back as well. An Exception about a file's viewers is different, since
        // registerViewers shows it and returns, and the package itself stays registered.
        for (const QString& file : files) {
            versionControl_->RegisterPackageModule(file);
            registerViewers(file);
        }
        session_->commit();
    } catch (...) {
        session_->rollback();
        throw;
    }
    ZylShowMessage(registered);
}

// Runs after RegisterPackageModule for the same file, because the statements below update and
// refer to the package's row.
void TVersionControlDlg::registerViewers(const QString& file) {
    try {
        // Loaded to ask the package itself for its viewers. Empty parts of the comma-separated
        // answer are skipped, so A,,B gives two names.
        TZylLoadablePackage package(versionControl_, file);
        const QStringList names = package.GetPackage()->GetViewerNames().split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The key is the file name in upper case, extension included: demo.so becomes DEMO.SO.
        const QString id = QFileInfo(file).fileName().toUpper();
        for (const QString& name : names) {
            try {
                // Each viewer gets its own savepoint. PostgreSQL refuses further statements in a
                // transaction after an error until it is rolled back to a savepoint, so without
                // one a single known viewer would stop the names after it and the final commit.
                atomically(session_, [&] {
                    run(session_, QStringLiteral("update app__pakke set reg_prosedyre = :reg_prosedyre, katalog = :katalog "
                                                 "where pakke_id = :pakke_id"),
                        {{"reg_prosedyre", QStringLiteral("RegisterPackage")}, {"katalog", QStringLiteral("{app}")}, {"pakke_id", id}});
                    // One statement makes the viewer and its link: the server supplies the
                    // viewer's id, and returning hands it to the second insert.
                    run(session_, QStringLiteral("with viewer as (insert into app__viewer (viewer_namn, prioritet) "
                                                 "values (:viewer_namn, 1) returning viewer_id) "
                                                 "insert into app__viewer_pakke (viewer_id, pakke_id) "
                                                 "select viewer_id, :pakke_id from viewer"),
                        {{"viewer_namn", name.trimmed()}, {"pakke_id", id}});
                });
            } catch (const platform::DatabaseError& e) {
                // A viewer registered before stays as it is.
                if (e.sqlState() != QLatin1String("23505"))
                    throw;
            }
        }
    } catch (const Exception& e) {
        // Shown and not thrown on, so RegisterPackages goes on to the next file; the names left in
        // this one are skipped.
        ZylShowMessage(e.message());
    }
}

void TVersionControlDlg::chooseBplDirectory() {
    const QString directory = QFileDialog::getExistingDirectory(this, QString(), versionControl_->BplDirectory(),
                                                                QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled dialog gives an empty name, and the directory in use stays.
    if (directory.isEmpty())
        return;
    versionControl_->SetBplDirectory(directory);
    EditBplDirectory->setText(directory);
}

void TVersionControlDlg::Synchronize() {
    // The upgrade comes before the restart, so the new process starts with the upgraded modules.
    // If it throws, nothing below runs: the dialog stays open and the program goes on.
    versionControl_->UpgradeAll();
    versionControl_->Restart(true, QStringLiteral("-u ") + SessionConnectString(session_));
    // Closes the dialog first, then ends the program through OnQuit when the owner has set it.
    // Otherwise exit asks the event loop to stop with code 0; it returns at once, so this method
    // still finishes normally.
    reject();
    if (OnQuit)
        OnQuit();
    else
        QCoreApplication::exit(0);
}
