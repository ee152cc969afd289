/*
 * Edits the texts of one sense block, either definitions or quotations by panel type, with grids
 * for each text's usage labels, cross-references, literature and places. The text data set follows
 * a master from the sense-block editor and the details follow the current text; nothing is opened
 * until both the master and the database services are set. Posts do not commit: BeforePost notes
 * the record's state, and AfterPost uses it to add or update the matching node in the article
 * tree. In the other direction, LocateRecordsFromAncestorList moves the data sets to the row
 * behind a tree node, which DeleteNode relies on. The panel type decides the view read, the
 * columns shown, the node type and the tags on offer.
 */
#include "viewers/dictionary/ZYLV_FrameZYLLeksTydingDoeme.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylDropdownMenuButton.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylProperties.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "schema/ZYL_SearchDialog.h"
#include "schema/Zyl_Actions.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexSearchColumn.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexSearchDialogKind.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeFollow.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtilities.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexSubEditorKit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString kTydingDoemeClass = QStringLiteral("TZylFrameTydingDoeme");
// Counts the frames made and is not lowered when one goes, so every frame gets an object name of
// its own: the first ends in 1, the next in 2.
int frameCount = 0;

TZylGrid* newGrid(QWidget* parent, const char* name, TZylDataSource* source) {
    auto* grid = new TZylGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setDataSource(source);
    return grid;
}

// The sense block's two search dialogs: both take a single hit at once.
const TZylLeksBrimlexSearchDialogKind kLitteraturDialog{
    "ZylSearchDialogLitteratur",
    "Finn litteraturtilvising",
    "BIBL_ID",
    TZylSearchDialogKeyUse::GridKey,
    "NY_KODE",
    {{{"NY_KODE", "Kode"}, {"TITTEL", "Tittel"}, {"FORFATTAR", "Forfattar"}}},
    true,
    false,
    LiteratureSearchStatement};

const TZylLeksBrimlexSearchDialogKind kHeimfestingDialog{
    "ZylSearchDialogHeimfesting",
    "Finn heimfesting",
    "STAD_ID",
    TZylSearchDialogKeyUse::ResultOnly,
    "BRIMLEXNAMN",
    {},
    true,
    false,
    PlaceSearchStatement};

// Locates a detail row, reading the dataset again once when the row came after it was read.
bool locateWithRefresh(platform::DataSet* dataSet, const char* field, const QVariant& value) {
    if (dataSet->locate(QString::fromLatin1(field), value))
        return true;
    // The data set is read again only after a miss, since a refresh costs a query. A second miss
    // is returned as false, and the callers raise an error on it.
    dataSet->refresh();
    return dataSet->locate(QString::fromLatin1(field), value);
}

} // namespace

// The data sets, sources, dialogs and handlers have the frame as parent, so Qt deletes them with
// it. The build steps depend on their order: the grids need the data sources, and the tag menu and
// the search columns need the button and the grid columns that buildLayout makes.
TZylFrameTydingDoeme::TZylFrameTydingDoeme(TZylLeksBrimlexDefinisjonViewer* owner)
    : QWidget(owner),
      DataSetTyding(new platform::DataSet(this)),
      DataSetTydingBruksmarkering(new platform::DataSet(this)),
      DataSetBruksmarkeringLookup(new platform::DataSet(this)),
      DataSetTydingKrysstilvising(new platform::DataSet(this)),
      DataSetTydingLitteratur(new platform::DataSet(this)),
      DataSetTydingHeimfesting(new platform::DataSet(this)),
      DataSetAltHeimfestingLookup(new platform::DataSet(this)),
      DataSourceTyding(new TZylDataSource(this)),
      DataSourceTydingBruksmarkering(new TZylDataSource(this)),
      DataSourceTydingKrysstilvising(new TZylDataSource(this)),
      DataSourceTydingLitteratur(new TZylDataSource(this)),
      DataSourceTydingHeimfesting(new TZylDataSource(this)),
      ZylSearchDialogLitteratur(CreateSearchDialog(kLitteraturDialog, this)),
      ZylSearchDialogHeimfesting(CreateSearchDialog(kHeimfestingDialog, this)),
      ZylActionHandlerKrysstilvising(new TZylActionHandler(this)),
      ZylActionHandlerTyding(new TZylActionHandler(this)),
      owner_(owner) {
    ZYL_ASSERT_MSG(owner, QStringLiteral("The frame belongs to a sense-block sub-editor"));
    setObjectName(QStringLiteral("ZylFrameTydingDoeme%1").arg(++frameCount));
    buildDataSets();
    buildCrossReferenceDataSet();
    buildLayout();
    buildTagActions();
    buildSearchDialogs();
    buildPasteHandlers();
    buildDropTargets();
    // Comes last because it looks up grid columns by field name. There are no services yet, so it
    // only sets the statement, captions and visible columns and opens nothing.
    SetPanelType(0);
}

// This body runs before QWidget's destructor deletes the child objects, so the handlers are
// released while the grids and data sets they work with still exist.
TZylFrameTydingDoeme::~TZylFrameTydingDoeme() { ReleaseActionHandlers(this); }

void TZylFrameTydingDoeme::buildDataSets() {
    DataSetTyding->setObjectName(QStringLiteral("DataSetTyding"));
    // A new text gets its key from the sequence, and DEFINISJON_ID ties it to the sense block in
    // the master data set.
    DataSetTyding->setSequenceField(QStringLiteral("TYDING_ID"), QStringLiteral("SEQ_TYDING_ID"));
    DataSetTyding->setDetailFields(QStringLiteral("DEFINISJON_ID"));
    DataSetTyding->events().onNewRecord = [this](platform::DataSet* d) { DataSetTydingNewRecord(d); };
    DataSetTyding->events().onInsertRefused = [this](platform::DataSet* d, const platform::DatabaseError& e, int attempt) {
        return DataSetTydingInsertRefused(d, e, attempt);
    };

    DataSetTydingBruksmarkering->setObjectName(QStringLiteral("DataSetTydingBruksmarkering"));
    // The label view is joined only for its order number: the labels of a text come in the order
    // of the common label list, not in the order they were entered.
    DataSetTydingBruksmarkering->setSql(QStringLiteral(
        "select t1.tyding_id, t1.bruksmarkering, t1.rowid from v_def_tyding_bruksmarkering t1, v_bruksmarkering t2 "
        "where tyding_id = :TYDING_ID and t1.bruksmarkering = t2.bruksmarkering order by t2.rekkefolge"));
    DataSetBruksmarkeringLookup->setObjectName(QStringLiteral("DataSetBruksmarkeringLookup"));
    DataSetBruksmarkeringLookup->setSql(QStringLiteral("select bruksmarkering from v_bruksmarkering order by rekkefolge"));
    DataSetBruksmarkeringLookup->setReadOnly(true);

    DataSetTydingLitteratur->setObjectName(QStringLiteral("DataSetTydingLitteratur"));
    // The first half takes works with a '91' subfield x or y and orders them by its number less
    // 10000; the second takes the rest by rekkefolge. A subfield of 1850 gives -8150 and so comes
    // ahead of a row with rekkefolge 0. The "not exists" keeps a work from appearing in both
    // halves.
    DataSetTydingLitteratur->setSql(QStringLiteral(
        "select t1.tyding_id, t1.bibl_id, rekkefolge, t1.kode, t1.innleiing, t1.spesifisering, t1.rowid, "
        "-10000 + to_number(delfelt_tekst) ordning from v_def_tyding_litteratur t1, "
        "zyl_leks_setlark.v_bibl_litt_delfelt t2 where tyding_id = :TYDING_ID and t1.bibl_id = t2.bibl_id "
        "and feltkode = '91' and delfeltkode in ('x', 'y') union select t1.tyding_id, t1.bibl_id, rekkefolge, "
        "t1.kode, t1.innleiing, t1.spesifisering, t1.rowid, rekkefolge ordning from v_def_tyding_litteratur t1 "
        "where tyding_id = :TYDING_ID and not exists (select bibl_id from zyl_leks_setlark.v_bibl_litt_delfelt "
        "where feltkode = '91' and delfeltkode in ('x', 'y') and bibl_id = t1.bibl_id) order by ordning"));
    // A UNION gives its columns no origin: the view is named, KODE is computed by it and
    // ORDNING is no column of it.
    DataSetTydingLitteratur->setUpdatingTable(QStringLiteral("v_def_tyding_litteratur"));
    DataSetTydingLitteratur->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate);
    DataSetTydingLitteratur->events().onNewRecord = [this](platform::DataSet* d) { DataSetTydingLitteraturNewRecord(d); };

    DataSetTydingHeimfesting->setObjectName(QStringLiteral("DataSetTydingHeimfesting"));
    DataSetTydingHeimfesting->setSql(QStringLiteral(
        "select t1.tyding_id, t1.stad_id, t1.spesifisering, t1.autogenerert, t2.brimlexnamn, t1.rowid "
        "from v_def_tyding_stad t1, v_stad t2 where t1.stad_id = t2.stad_id and t1.tyding_id = :TYDING_ID "
        "order by t2.rekkefolge"));
    // BRIMLEXNAMN belongs to the joined place view and not to the row that is saved, so all fields
    // are read again after a post to show the name that goes with the stored STAD_ID.
    DataSetTydingHeimfesting->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate |
                                                platform::RefreshAllFields);

    DataSetAltHeimfestingLookup->setObjectName(QStringLiteral("DataSetAltHeimfestingLookup"));
    // Only places marked lovleg = 1 are offered in the list. The combo box is editable, so a text
    // can be typed that the list does not hold.
    DataSetAltHeimfestingLookup->setSql(QStringLiteral(
        "select alternativ_heimfesting from v_alt_heimfestingar where lovleg = 1 order by alternativ_heimfesting"));
    DataSetAltHeimfestingLookup->setReadOnly(true);

    // These details follow the current text by TYDING_ID: when the text grid moves to another row,
    // they show the rows of that one.
    for (platform::DataSet* detail : {DataSetTydingBruksmarkering, DataSetTydingLitteratur, DataSetTydingHeimfesting}) {
        detail->setMaster(DataSetTyding);
        detail->setDetailFields(QStringLiteral("TYDING_ID"));
    }
    for (platform::DataSet* dataSet : {DataSetTyding, DataSetTydingBruksmarkering, DataSetTydingKrysstilvising,
                                       DataSetTydingLitteratur, DataSetTydingHeimfesting}) {
        // A post must not end the editor's open transaction, so committing on post is off for all
        // five editable sets. Their two post handlers belong together, as AfterPost depends on
        // what BeforePost has noted.
        dataSet->setCommitOnPost(false);
        dataSet->events().beforePost = [this](platform::DataSet* d) { BeforePost(d); };
        dataSet->events().afterPost = [this](platform::DataSet* d) { AfterPost(d); };
    }
    DataSourceTyding->setDataSet(DataSetTyding);
    DataSourceTydingBruksmarkering->setDataSet(DataSetTydingBruksmarkering);
    DataSourceTydingKrysstilvising->setDataSet(DataSetTydingKrysstilvising);
    DataSourceTydingLitteratur->setDataSet(DataSetTydingLitteratur);
    DataSourceTydingHeimfesting->setDataSet(DataSetTydingHeimfesting);
}

// SetPanelType, the field groups and the search columns find grid columns by the field names given
// here, so a column removed or renamed here must be changed there as well.
void TZylFrameTydingDoeme::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("PanelButtons"));
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    ButtonSettInnTagg = new TZylDropdownMenuButton(buttons);
    ButtonSettInnTagg->setObjectName(QStringLiteral("ButtonSettInnTagg"));
    ButtonSettInnTagg->setText(QStringLiteral("Sett inn tagg"));
    ButtonSettInnTagg->setFixedWidth(94);
    // The open cell editor keeps the focus while the menu is chosen from.
    ButtonSettInnTagg->setFocusPolicy(Qt::NoFocus);
    buttonLayout->addWidget(ButtonSettInnTagg);
    buttonLayout->addStretch();
    layout->addWidget(buttons);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    DBGridTyding = newGrid(splitter, "DBGridTyding", DataSourceTyding);
    AddGridColumn(DBGridTyding, "SITAT", QStringLiteral("Sitat/Døme"), 152, true, TZylGridColumnClass::Memo);
    AddGridColumn(DBGridTyding, "SITATFORKLARING", QStringLiteral("Forklaring"), 105, true, TZylGridColumnClass::Memo);
    AddGridColumn(DBGridTyding, "TYDINGSTEKST", QStringLiteral("Definisjon"), 241, true, TZylGridColumnClass::Memo);
    AddGridColumn(DBGridTyding, "KJELDETEKST", QStringLiteral("Mellombels kjeldetekst"), 152, true, TZylGridColumnClass::Memo);
    TZylGridColumn* empty = DBGridTyding->createColumn(TZylGridColumnClass::Check);
    empty->setCaption(QStringLiteral("Tom"));
    // Computed from the record and not stored: the box is ticked only when all four texts are
    // empty, and a single filled one gives "False".
    empty->setComputedValue([](const platform::DataSet& d) {
        for (const char* field : {"TYDINGSTEKST", "SITAT", "SITATFORKLARING", "KJELDETEKST"})
            if (!d.fieldByName(QString::fromLatin1(field))->asString().isEmpty())
                return QVariant(QStringLiteral("False"));
        return QVariant(QStringLiteral("True"));
    });
    for (const char* field : {"TYDING_ID", "DEFINISJON_ID", "REKKEFOLGE", "ER_SITAT"})
        AddGridColumn(DBGridTyding, field, QString(), 0, false);
    splitter->addWidget(DBGridTyding);

    auto* middle = new QSplitter(Qt::Horizontal, splitter);
    DBGridBruksmarkering = newGrid(middle, "DBGridBruksmarkering", DataSourceTydingBruksmarkering);
    DBGridBruksmarkering->setMaximumWidth(400);
    TZylGridColumn* label = AddGridColumn(DBGridBruksmarkering, "BRUKSMARKERING", QStringLiteral("Bruksmarkering"), 107);
    // The callback builds the list when the grid asks for it. Before OpenDataSets has opened the
    // lookup set it gives an empty list. The stored value and the shown text are the same word.
    label->setLookup(QStringLiteral("BRUKSMARKERING"), [this] {
        QList<QPair<QVariant, QString>> items;
        if (!DataSetBruksmarkeringLookup->isActive())
            return items;
        for (DataSetBruksmarkeringLookup->first(); !DataSetBruksmarkeringLookup->eof(); DataSetBruksmarkeringLookup->next()) {
            const QString value = FieldText(DataSetBruksmarkeringLookup, "BRUKSMARKERING");
            items.append({value, value});
        }
        return items;
    });
    middle->addWidget(DBGridBruksmarkering);
    buildCrossReferenceGrid();
    middle->addWidget(DBGridDefTydingKrysstilvising);
    splitter->addWidget(middle);

    DBGridLitteratur = newGrid(splitter, "DBGridLitteratur", DataSourceTydingLitteratur);
    AddGridColumn(DBGridLitteratur, "INNLEIING", QStringLiteral("Innleiing"), 109);
    AddGridColumn(DBGridLitteratur, "KODE", QStringLiteral("Litteraturkode"), 383, true, TZylGridColumnClass::Button);
    AddGridColumn(DBGridLitteratur, "SPESIFISERING", QStringLiteral("Spesifisering"), 228);
    AddGridColumn(DBGridLitteratur, "TYDING_ID", QString(), 0, false);
    AddGridColumn(DBGridLitteratur, "BIBL_ID", QString(), 0, false);
    splitter->addWidget(DBGridLitteratur);

    auto* places = new QWidget(splitter);
    places->setObjectName(QStringLiteral("PanelDefHeimfesting"));
    auto* placesLayout = new QVBoxLayout(places);
    placesLayout->setContentsMargins(0, 0, 0, 0);
    auto* alternative = new QHBoxLayout;
    alternative->addWidget(new QLabel(QStringLiteral("Alt. heimfesting"), places));
    DBLookupEditAltHeimfesting = new QComboBox(places);
    DBLookupEditAltHeimfesting->setObjectName(QStringLiteral("DBLookupEditAltHeimfesting"));
    DBLookupEditAltHeimfesting->setEditable(true);
    DBLookupEditAltHeimfesting->setFixedWidth(224);
    alternative->addWidget(DBLookupEditAltHeimfesting);
    DBTextAltHeimfesting = new QLabel(places);
    DBTextAltHeimfesting->setObjectName(QStringLiteral("DBTextAltHeimfesting"));
    alternative->addWidget(DBTextAltHeimfesting);
    alternative->addStretch();
    placesLayout->addLayout(alternative);
    DBGridHeimfesting = newGrid(places, "DBGridHeimfesting", DataSourceTydingHeimfesting);
    // The mark for generated rows is for information only and cannot be changed by the user.
    AddGridColumn(DBGridHeimfesting, "AUTOGENERERT", QStringLiteral("Auto"), 40, true, TZylGridColumnClass::Check)
        ->setReadOnly(true);
    AddGridColumn(DBGridHeimfesting, "BRIMLEXNAMN", QStringLiteral("Heimfesting"), 211, true, TZylGridColumnClass::Button);
    AddGridColumn(DBGridHeimfesting, "SPESIFISERING", QStringLiteral("Spesifisering"), 452);
    AddGridColumn(DBGridHeimfesting, "TYDING_ID", QString(), 0, false);
    AddGridColumn(DBGridHeimfesting, "STAD_ID", QString(), 0, false);
    placesLayout->addWidget(DBGridHeimfesting);
    splitter->addWidget(places);
    layout->addWidget(splitter);

    // The alternative place: the text record's field, emptied to null.
    connect(DataSourceTyding, &TZylDataSource::dataChanged, this, [this] { FillAltHeimfesting(); });
    // Both signals are needed: one tells of changed data, the other of a changed data set, and the
    // field must follow either.
    connect(DataSourceTyding, &TZylDataSource::dataSetChanged, this, [this] { FillAltHeimfesting(); });
    connect(DBLookupEditAltHeimfesting->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // FillAltHeimfesting writes to this same field, and its flag keeps that from being taken
        // as typing. Without a current text, or in a read-only frame, there is nothing to write
        // to.
        if (fillingAltHeimfesting_ || !HasCurrentRecord(DataSetTyding) || readOnly_)
            return;
        const QString typed = DBLookupEditAltHeimfesting->currentText();
        // editingFinished also comes when the field merely loses the focus. Without this test,
        // passing through the field would put the record in edit mode.
        if (typed == FieldText(DataSetTyding, "ALTERNATIV_HEIMFESTING"))
            return;
        try {
            // A record that is already being edited or inserted takes the value as it is; only a
            // browsed one has to enter edit mode first.
            if (DataSetTyding->state() == platform::dsBrowse)
                DataSetTyding->edit();
            DataSetTyding->fieldByName(QStringLiteral("ALTERNATIV_HEIMFESTING"))
                ->setValue(typed.isEmpty() ? QVariant() : QVariant(typed));
        } catch (const platform::Exception& e) {
            ZylShowError(e.message());
        }
    });

    for (TZylGrid* grid : {DBGridTyding, DBGridBruksmarkering, DBGridLitteratur, DBGridHeimfesting}) {
        grid->setEditing(true);
        grid->setAllowAppend(true);
        grid->setAllowInsert(true);
    }
    for (TZylGrid* grid : {DBGridTyding, DBGridLitteratur, DBGridHeimfesting})
        grid->setUserMovesColumns(true);
    for (TZylGrid* grid : {DBGridTyding, DBGridBruksmarkering, DBGridDefTydingKrysstilvising, DBGridLitteratur,
                           DBGridHeimfesting})
        connect(grid, &TZylGrid::gridExited, this, [this] { PostEditsOnLeaving(owner_->Editor()); });
    // The rows of these grids need the TYDING_ID of a text. Entering one of them in a block
    // without texts therefore creates a text first; a failure is shown to the user and does not
    // leave the signal handler.
    for (TZylGrid* grid : {DBGridBruksmarkering, DBGridLitteratur, DBGridHeimfesting})
        connect(grid, &TZylGrid::gridEntered, this, [this] {
            try {
                EnsureTextRecord();
            } catch (const platform::Exception& e) {
                ZylShowError(e.message());
            }
        });
}

void TZylFrameTydingDoeme::FillAltHeimfesting() {
    // Held for the whole method, so the editingFinished handler does not take the value set here
    // for the user's typing.
    const TZylFlagGuard guard(fillingAltHeimfesting_);
    const QString value = DataSetTyding->isActive() && HasCurrentRecord(DataSetTyding)
                              ? FieldText(DataSetTyding, "ALTERNATIV_HEIMFESTING")
                              : QString();
    // The list is filled once, on the first call after the lookup set has been opened; later calls
    // find items in it and only change the text.
    if (DBLookupEditAltHeimfesting->count() == 0 && DataSetAltHeimfestingLookup->isActive())
        for (DataSetAltHeimfestingLookup->first(); !DataSetAltHeimfestingLookup->eof(); DataSetAltHeimfestingLookup->next())
            DBLookupEditAltHeimfesting->addItem(FieldText(DataSetAltHeimfestingLookup, "ALTERNATIV_HEIMFESTING"));
    // Must follow the filling: the first item added to an empty combo box becomes its current one,
    // and its text would otherwise stay in the field for a record that has another place or none.
    DBLookupEditAltHeimfesting->setEditText(value);
    DBTextAltHeimfesting->setText(value);
}

void TZylFrameTydingDoeme::buildTagActions() {
    MenuTagg = new QMenu(this);
    // Each row holds the address of the member that is to receive the action, so one loop makes
    // all of them. The tag name is kept as the action's data, where UpdateTagActions and
    // SetInlineTag read it.
    const struct {
        QAction** action;
        const char* name;
        const char* caption;
        const char* tag;
    } tags[] = {{&ActionOrdform, "ActionOrdform", "<ordform>", "ordform"},
                {&ActionMaal, "ActionMaal", "<maal>", "maal"},
                {&ActionOrgKursiv, "ActionOrgKursiv", "<sitatorgkurs>", "sitatorgkurs"},
                {&ActionSitatInnskot, "ActionSitatInnskot", "<sitatinnskot>", "sitatinnskot"}};
    for (const auto& t : tags) {
        QAction* action = MenuTagg->addAction(QString::fromLatin1(t.caption));
        action->setObjectName(QString::fromLatin1(t.name));
        action->setData(QString::fromLatin1(t.tag));
        // The lambda takes the pointer by value, since the loop variable is gone by the time the
        // user chooses from the menu.
        connect(action, &QAction::triggered, this, [this, action] {
            try {
                SetInlineTag(action);
            } catch (const platform::Exception& e) {
                ZylShowError(e.message());
            }
        });
        *t.action = action;
    }
    ButtonSettInnTagg->SetDropdownMenu(MenuTagg);
    // Choosing from the menu must see the grid state of the moment it opens.
    connect(MenuTagg, &QMenu::aboutToShow, this, &TZylFrameTydingDoeme::UpdateTagActions);
}

namespace {

// Which tags the focused column takes: the grid, its column, the panel type.
bool tagAllowed(const QString& tag, TZylGrid* grid, const QString& field, int panelType, TZylGrid* textGrid,
                TZylGrid* literatureGrid) {
    // Each test stands for one column that takes tags. Definitions take them only at panel type 0,
    // where TYDINGSTEKST is the main text.
    if (grid == textGrid && field == QLatin1String("TYDINGSTEKST") && panelType == 0)
        return tag == QLatin1String("ordform") || tag == QLatin1String("maal");
    // In a quotation "maal" is accepted and "ordform" refused, while in a definition both are
    // accepted.
    if (grid == textGrid && field == QLatin1String("SITAT") && panelType == 1)
        return tag == QLatin1String("sitatorgkurs") || tag == QLatin1String("sitatinnskot") || tag == QLatin1String("maal");
    if (grid == literatureGrid && field == QLatin1String("SPESIFISERING"))
        return tag == QLatin1String("ordform") || tag == QLatin1String("maal");
    // Other grids and columns, and an empty field name from a closed editor, take no tags.
    return false;
}

} // namespace

void TZylFrameTydingDoeme::UpdateTagActions() {
    TZylGrid* grid = nullptr;
    // Looks for the grid that holds the focus, either itself or through a child such as an open
    // cell editor. Only the two grids with tagged columns are tried.
    for (TZylGrid* candidate : {DBGridTyding, DBGridLitteratur}) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == candidate || candidate->isAncestorOf(focus)))
            grid = candidate;
    }
    // A tag is put into an open text editor, so a grid that merely has a selected cell does not
    // count.
    const bool open = grid && grid->cellEditorIsText() && grid->cellEditorColumn() >= 0;
    platform::DataSet* dataSet = grid ? grid->dataSource()->dataSet() : nullptr;
    // The order of the tests matters: dataSet is null when no grid was found, but open is false
    // then and the rest is not evaluated. A row being inserted counts even when the set is still
    // empty.
    const bool usable = !readOnly_ && open && dataSet->isActive() &&
                        (dataSet->state() == platform::dsInsert || !dataSet->isEmpty());
    const QString field = open ? grid->column(grid->cellEditorColumn())->fieldName() : QString();
    for (QAction* action : {ActionOrdform, ActionMaal, ActionOrgKursiv, ActionSitatInnskot})
        action->setEnabled(usable &&
                           tagAllowed(action->data().toString(), grid, field, panelType_, DBGridTyding, DBGridLitteratur));
}

void TZylFrameTydingDoeme::SetInlineTag(QAction* action) {
    // The rules are run again at the moment of insertion, because the focus or the cell may have
    // changed since the menu was opened.
    UpdateTagActions();
    if (!action->isEnabled())
        return;
    // An enabled action means that one of the two tagged grids has the focus, so if it is not the
    // literature grid it must be the text grid.
    TZylGrid* grid = QApplication::focusWidget() && DBGridLitteratur->isAncestorOf(QApplication::focusWidget())
                         ? DBGridLitteratur
                         : DBGridTyding;
    WrapCellEditorSelectionInTag(grid, action->data().toString());
}

void TZylFrameTydingDoeme::buildSearchDialogs() {
    // Ties the button column for the code to its search dialog. The column must exist by now, so
    // this runs after buildLayout.
    searchLitteratur_ = new TZylLeksBrimlexSearchColumn(DBGridLitteratur->columnByFieldName(QStringLiteral("KODE")),
                                                        ZylSearchDialogLitteratur,
                                                        ChooseKeyAndCode(DataSetTydingLitteratur, kLitteraturDialog), this);
    searchHeimfesting_ = new TZylLeksBrimlexSearchColumn(DBGridHeimfesting->columnByFieldName(QStringLiteral("BRIMLEXNAMN")),
                                                         ZylSearchDialogHeimfesting,
                                                         ChooseKeyAndCode(DataSetTydingHeimfesting, kHeimfestingDialog),
                                                         this);
}

// Switches the frame between definitions (0) and quotations (1). The statement, the captions and
// the visible columns change together.
void TZylFrameTydingDoeme::SetPanelType(int panelType) {
    panelType_ = panelType;
    const QString view = panelType_ == 1 ? QStringLiteral("v_def_doeme") : QStringLiteral("v_def_tyding");
    // The data set is closed before its statement is exchanged; rows read from the old view must
    // not stay behind under the new one.
    DataSetTyding->close();
    DataSetTyding->setSql(QStringLiteral("select tyding_id, definisjon_id, tydingstekst, rekkefolge, "
                                         "alternativ_heimfesting, er_sitat, sitat, sitatforklaring, kjeldetekst, rowid from ") +
                          view + QStringLiteral(" where definisjon_id = :DEFINISJON_ID order by rekkefolge"));
    // Beside quotations the same field holds the editor's remark, hence the other caption. The
    // quotation columns are shown only at panel type 1.
    DBGridTyding->columnByFieldName(QStringLiteral("TYDINGSTEKST"))
        ->setCaption(panelType_ == 0 ? QStringLiteral("Definisjon") : QStringLiteral("Redaksjonell forklaring"));
    for (const char* field : {"SITAT", "SITATFORKLARING"})
        DBGridTyding->columnByFieldName(QString::fromLatin1(field))->setVisible(panelType_ == 1);
    // Without services the new statement waits until SetDBServices opens the data sets, as happens
    // for the call in the constructor.
    if (services_)
        OpenDataSets();
}

// Gives the tree node type that stands for a text in this panel. It does not refuse unknown panel
// types; where that matters, the callers check the type themselves or call GetBasisNodetype.
BrimlexNode TZylFrameTydingDoeme::BasisNode() const {
    return panelType_ == 1 ? BrimlexNode::Dome : BrimlexNode::Tydingstekst;
}

QString TZylFrameTydingDoeme::GetBasisNodetype() const {
    switch (panelType_) {
    case 0:
        return BrimlexNodeTypeName(BrimlexNode::Tydingstekst);
    case 1:
        return BrimlexNodeTypeName(BrimlexNode::Dome);
    default:
        ZylInternalError(QStringLiteral("Uhandtert paneltype"), kTydingDoemeClass + QStringLiteral(".GetBasisNodetype"));
    }
}

// May come before or after SetDBServices: OpenDataSets returns until both are there, so the later
// of the two calls does the opening.
void TZylFrameTydingDoeme::SetMasterDataSet(platform::DataSet* master) {
    DataSetTyding->setMaster(master);
    OpenDataSets();
}

void TZylFrameTydingDoeme::OpenDataSets() {
    if (!DataSetTyding->master() || !services_)
        return;
    // The texts are closed and opened each time, so a new master or statement takes effect. The
    // other sets are opened only if closed.
    DataSetTyding->close();
    DataSetTyding->open();
    for (platform::DataSet* dataSet : {DataSetBruksmarkeringLookup, DataSetTydingBruksmarkering, DataSetTydingLitteratur,
                                       DataSetTydingHeimfesting, DataSetTydingKrysstilvising, DataSetAltHeimfestingLookup})
        if (!dataSet->isActive())
            dataSet->open();
    // Comes after the loop because it fills its list from the lookup set opened there.
    FillAltHeimfesting();
}

void TZylFrameTydingDoeme::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    // A false answer means there is nothing to take over, and the open data sets are left as they
    // are.
    if (!TakeNewServices(services_, services, this))
        return;
    ZylSearchDialogLitteratur->SetDBServices(services_);
    ZylSearchDialogHeimfesting->SetDBServices(services_);
    OpenDataSets();
    InitConnections();
}

// The lookup sets are not in the list because buildDataSets has made them read-only for good. The
// combo box is no grid on a data set, so it has to be switched separately.
void TZylFrameTydingDoeme::SetReadOnly(bool value) {
    readOnly_ = value;
    for (platform::DataSet* dataSet : {DataSetTyding, DataSetTydingBruksmarkering, DataSetTydingKrysstilvising,
                                       DataSetTydingLitteratur, DataSetTydingHeimfesting})
        dataSet->setReadOnly(value);
    DBLookupEditAltHeimfesting->setEnabled(!value);
}

// Group 0 covers the temporary source text and the cross-reference text; other groups have no
// fields here and are ignored. ShowFieldGroup must name the same columns, or a hidden one would
// not come back.
void TZylFrameTydingDoeme::HideFieldGroup(quint8 group) {
    if (group != 0)
        return;
    DBGridTyding->columnByFieldName(QStringLiteral("KJELDETEKST"))->setVisible(false);
    DBGridDefTydingKrysstilvising->columnByFieldName(QStringLiteral("TILVISINGTEKST"))->setVisible(false);
}

void TZylFrameTydingDoeme::ShowFieldGroup(quint8 group) {
    if (group != 0)
        return;
    DBGridTyding->columnByFieldName(QStringLiteral("KJELDETEKST"))->setVisible(true);
    DBGridDefTydingKrysstilvising->columnByFieldName(QStringLiteral("TILVISINGTEKST"))->setVisible(true);
}

// Without an editor there is no tree and the result is null, which the callers have to test.
zyl::Ref<IZylTreeview> TZylFrameTydingDoeme::Treeview() const {
    return owner_->Editor() ? owner_->Editor()->GetTreeview() : zyl::Ref<IZylTreeview>();
}

zyl::Ref<IZylTreeNode> TZylFrameTydingDoeme::LocateTydingNode() {
    const QString id = FieldText(DataSetTyding, "TYDING_ID");
    const zyl::Ref<IZylTreeview> treeview = Treeview();
    const zyl::Ref<IZylTreeNode> focused = treeview ? treeview->GetFocusedNode() : zyl::Ref<IZylTreeNode>();
    // The focused node is tried first, which saves a search. The type is compared along with the
    // id, because a node of another kind could carry the same number.
    if (focused && focused->GetID() == id && (IsBrimlexNode(focused, BrimlexNode::Tydingstekst) || IsBrimlexNode(focused, BrimlexNode::Dome)))
        return focused;
    const zyl::Ref<IZylTreeNode> block = owner_->SenseBlockNode();
    ZYL_ASSERT_MSG(IsBrimlexNode(block, BrimlexNode::Definisjon), QStringLiteral("No sense block bound"));
    if (panelType_ != 0 && panelType_ != 1)
        ZylInternalError(QStringLiteral("Uhandtert paneltype"), kTydingDoemeClass + QStringLiteral(".LocateCurrentTreeNode"));
    const zyl::Ref<IZylTreeNode> node =
        FindChildNode(block, id, BrimlexNodeType(BasisNode()));
    // A missing node is an error here and not a null result, unlike in FindDetailNode: a text that
    // is in the data set is expected in the tree too.
    if (!node)
        ZylInternalError(QStringLiteral("Kan ikkje lokalisere tydingsnode"), kTydingDoemeClass + QStringLiteral(".LocateTydingNode"));
    return node;
}

// Builds the id that a detail row has in the tree. Labels and cross-references use their own key;
// literature and places join it to the text's, so text 12 and work 345 give "12#345#". A change
// here must match the ids the tree is loaded with. An unknown data set gives an empty id.
QString TZylFrameTydingDoeme::DetailNodeId(platform::DataSet* dataSet) const {
    if (dataSet == DataSetTydingBruksmarkering)
        return FieldText(dataSet, "BRUKSMARKERING");
    if (dataSet == DataSetTydingKrysstilvising)
        return FieldText(dataSet, "REF_ID");
    if (dataSet == DataSetTydingLitteratur)
        return FieldText(DataSetTyding, "TYDING_ID") + u'#' + FieldText(dataSet, "BIBL_ID") + u'#';
    if (dataSet == DataSetTydingHeimfesting)
        return FieldText(DataSetTyding, "TYDING_ID") + u'#' + FieldText(dataSet, "STAD_ID") + u'#';
    return {};
}

zyl::Ref<IZylTreeNode> TZylFrameTydingDoeme::FindDetailNode(platform::DataSet* dataSet) {
    QList<BrimlexNode> types;
    // The list holds every node type the row may have. A literature row does not itself tell
    // whether the work is an older source, so both types are tried.
    if (dataSet == DataSetTydingBruksmarkering)
        types = {BrimlexNode::TydingstekstBruksmarkering};
    else if (dataSet == DataSetTydingKrysstilvising)
        types = {dataSet->fieldByName(QStringLiteral("INLINE"))->asInteger() == 1 ? BrimlexNode::TydingstekstTilvisingInline
                                                                                   : BrimlexNode::TydingstekstTilvising};
    else if (dataSet == DataSetTydingLitteratur)
        types = {BrimlexNode::TydingstekstKjeldeEldreOrdsamling, BrimlexNode::TydingstekstKjldAndreLitttilv};
    else if (dataSet == DataSetTydingHeimfesting)
        types = {BrimlexNode::TydingstekstKjeldeHeimfesting};
    const QString id = DetailNodeId(dataSet);
    const zyl::Ref<IZylTreeview> treeview = Treeview();
    const zyl::Ref<IZylTreeNode> focused = treeview ? treeview->GetFocusedNode() : zyl::Ref<IZylTreeNode>();
    for (BrimlexNode type : types)
        if (IsBrimlexNode(focused, type) && focused->GetID() == id)
            return focused;
    // Only when the focused node does not fit is the text's node found and searched for the detail
    // below it. No match in any type gives null.
    const zyl::Ref<IZylTreeNode> textNode = LocateTydingNode();
    for (BrimlexNode type : types)
        if (const zyl::Ref<IZylTreeNode> node = FindChildNode(textNode, id, BrimlexNodeType(type)))
            return node;
    return {};
}

zyl::Ref<IZylTreeNode> TZylFrameTydingDoeme::FindNodeForCurrentRecord() {
    platform::DataSet* dataSet = GetActiveDataSet(this);
    // Only a browsed row is looked up. One that is being inserted has no node yet, and one being
    // edited may hold a key that differs from the node's.
    if (!dataSet || !HasCurrentRecord(dataSet) || dataSet->state() != platform::dsBrowse)
        return {};
    if (dataSet == DataSetTyding)
        return LocateTydingNode();
    if (dataSet == DataSetTydingBruksmarkering || dataSet == DataSetTydingKrysstilvising ||
        dataSet == DataSetTydingLitteratur || dataSet == DataSetTydingHeimfesting)
        return FindDetailNode(dataSet);
    return {};
}

// Moves the data sets to the rows behind a tree path that begins with the node itself and goes on
// to its ancestors. For a label under a text the path is label, text, block: textIndex becomes 1
// and the detail is found at 0.
void TZylFrameTydingDoeme::LocateRecordsFromAncestorList(const QList<zyl::Ref<IZylTreeNode>>& path) {
    const QString place = kTydingDoemeClass + QStringLiteral(".LocateRecordsFromAncestorList");
    // Called for its check alone: an unknown panel type raises an error here, before BasisNode is
    // used.
    GetBasisNodetype();
    int textIndex = -1;
    for (int i = int(path.size()) - 1; i >= 0 && textIndex < 0; --i)
        if (IsBrimlexNode(path.at(i), BasisNode()))
            textIndex = i;
    // A path without a text of this panel's kind concerns another frame or the block itself, and
    // the current rows stay where they are.
    if (textIndex < 0)
        return;
    // The text must be found before its detail, because the detail sets hold only the rows of the
    // current text.
    if (!locateWithRefresh(DataSetTyding, "TYDING_ID", path.at(textIndex)->GetID()))
        ZylInternalError(QStringLiteral("Finn ikkje tydingsnoden"), place);
    // The path begins with the text itself, so there is no detail to look for.
    if (textIndex == 0)
        return;
    const zyl::Ref<IZylTreeNode>& detail = path.at(textIndex - 1);
    if (IsBrimlexNode(detail, BrimlexNode::TydingstekstBruksmarkering)) {
        if (!locateWithRefresh(DataSetTydingBruksmarkering, "BRUKSMARKERING", detail->GetID()))
            ZylInternalError(QStringLiteral("Finn ikkje bruksmarkeringsnoden"), place);
    } else if (IsBrimlexNode(detail, BrimlexNode::TydingstekstKjeldeEldreOrdsamling) ||
               IsBrimlexNode(detail, BrimlexNode::TydingstekstKjldAndreLitttilv)) {
        // The id of a literature node joins two keys, as in "12#345#", so the work's own key is
        // read from the node's property. Place nodes are handled the same way with STAD_ID.
        if (!locateWithRefresh(DataSetTydingLitteratur, "BIBL_ID", BrimlexNodeProperty(detail, QStringLiteral("BIBL_ID"))))
            ZylInternalError(QStringLiteral("Finn ikkje litteraturnoden"), place);
    } else if (IsBrimlexNode(detail, BrimlexNode::TydingstekstTilvising) || IsBrimlexNode(detail, BrimlexNode::TydingstekstTilvisingInline)) {
        if (!locateWithRefresh(DataSetTydingKrysstilvising, "REF_ID", detail->GetID()))
            ZylInternalError(QStringLiteral("Finn ikkje tilvisingsnoden"), place);
    } else if (IsBrimlexNode(detail, BrimlexNode::TydingstekstKjeldeHeimfesting)) {
        if (!locateWithRefresh(DataSetTydingHeimfesting, "STAD_ID", BrimlexNodeProperty(detail, QStringLiteral("STAD_ID"))))
            ZylInternalError(QStringLiteral("Finn ikkje tilvisingsnoden"), place);
    }
}

void TZylFrameTydingDoeme::DataSetTydingNewRecord(platform::DataSet* dataSet) {
    ZYL_ASSERT(dataSet == DataSetTyding);
    // The check comes first because the panel type is stored in the record below, where only 0 and
    // 1 have a meaning.
    if (panelType_ != 0 && panelType_ != 1)
        ZylInternalError(QStringLiteral("Uhandtert paneltype"), kTydingDoemeClass + QStringLiteral(".DataSetTydingNewRecord"));
    NumberNewText(dataSet);
    // The panel type doubles as the flag: 1 marks a quotation and 0 a definition.
    dataSet->fieldByName(QStringLiteral("ER_SITAT"))->setValue(panelType_);
}

// A new text goes last in its list.
void TZylFrameTydingDoeme::NumberNewText(platform::DataSet* dataSet) {
    const QString view = panelType_ == 0 ? QStringLiteral("v_def_tyding") : QStringLiteral("v_def_doeme");
    // Highest number plus one: texts numbered 0, 1 and 4 give 5. In an empty list max() is null,
    // the sum is null too, and coalesce gives 0. The block's key is taken from the master record.
    dataSet->fieldByName(QStringLiteral("REKKEFOLGE"))->setValue(BoundSelectInteger(
        services_, QStringLiteral("select coalesce(max(rekkefolge) + 1, 0) from ") + view +
                       QStringLiteral(" where definisjon_id = $1::bigint"),
        {DataSetTyding->master()->fieldByName(QStringLiteral("DEFINISJON_ID"))->value()}, 1));
}

// Another user's new text took the number meanwhile: the next one is tried once, without
// a word; a second refusal asks the user to try again.
bool TZylFrameTydingDoeme::DataSetTydingInsertRefused(platform::DataSet* dataSet, const platform::DatabaseError& error,
                                                     int attempt) {
    // 23505 is the SQLSTATE for a broken unique constraint. The constraint's name is tested too,
    // so a clash on another key is not taken for a used number and gets false.
    if (error.sqlState() != QLatin1String("23505") || !error.message().contains(QLatin1String("tyding_rekkefolge_eintydig")))
        return false;
    if (attempt > 1)
        throw platform::Exception(QStringLiteral("Ein annan brukar la nett til ein tekst her; prøv igjen"));
    // Reads the highest number again, which now includes the other user's text if it is visible,
    // and asks for a new attempt. On attempt 1 this happens silently; on attempt 2 the exception
    // above is thrown.
    NumberNewText(dataSet);
    return true;
}

void TZylFrameTydingDoeme::DataSetTydingLitteraturNewRecord(platform::DataSet* dataSet) {
    ZYL_ASSERT(dataSet == DataSetTydingLitteratur);
    // The number runs within one text: its first work gets 0, the next one more than the highest
    // so far.
    dataSet->fieldByName(QStringLiteral("REKKEFOLGE"))->setValue(BoundSelectInteger(
        services_, QStringLiteral("select coalesce(max(rekkefolge) + 1, 0) from v_def_tyding_litteratur where tyding_id = $1::bigint"),
        {DataSetTyding->fieldByName(QStringLiteral("TYDING_ID"))->value()}, 1));
}

// Gives an empty block its first text, so that detail rows have a TYDING_ID to refer to. It does
// nothing in a read-only or closed set, when a text exists, or while one is being inserted.
void TZylFrameTydingDoeme::EnsureTextRecord() {
    if (DataSetTyding->readOnly() || !DataSetTyding->isActive() || !DataSetTyding->isEmpty() ||
        DataSetTyding->state() == platform::dsInsert)
        return;
    DataSetTyding->append();
    // Posted at once, since an unsaved text cannot carry detail rows. The post runs through
    // BeforePost and AfterPost like any other, so the tree gets its node as well.
    DataSetTyding->post();
}

// Asks the database, where a positive answer means an older source. The answer decides which of
// the two literature node types a row gets in the tree.
bool TZylFrameTydingDoeme::IsOlderSource(const QVariant& biblId) {
    return BoundSelectInteger(services_, QStringLiteral("select brimlex_litt.er_eldre_kjelde($1::bigint)"), {biblId}, 0) > 0;
}

void TZylFrameTydingDoeme::BeforePost(platform::DataSet* dataSet) {
    // After the post the data set is back to browsing, so AfterPost could not tell a new row from
    // a changed one without this.
    stateBeforePost_ = dataSet->state();
    if (dataSet == DataSetTyding) {
        // The parent's children are loaded before the row is stored, so AfterPost adds the new
        // node to a list that is already complete. For a text the parent is the block, for a
        // detail it is the text's node.
        if (const zyl::Ref<IZylTreeNode> block = owner_->SenseBlockNode())
            block->LoadChildrenIfNeeded();
    } else if (const zyl::Ref<IZylTreeNode> textNode = LocateTydingNode()) {
        textNode->LoadChildrenIfNeeded();
    }
}

void TZylFrameTydingDoeme::AfterPost(platform::DataSet* dataSet) {
    owner_->RefreshPreview();
    const zyl::Ref<IZylTreeview> treeview = Treeview();
    zyl::Ref<IZylTreeNode> node;
    // A new row gets a new node: the parent is chosen first, then the type, then the id. The type
    // set at the start is only a placeholder, replaced in every branch below.
    if (stateBeforePost_ == platform::dsInsert) {
        zyl::Ref<IZylTreeNode> parent;
        BrimlexNode type = BrimlexNode::Tydingstekst;
        if (dataSet == DataSetTyding) {
            parent = owner_->SenseBlockNode();
            type = BasisNode();
        } else {
            parent = LocateTydingNode();
            if (dataSet == DataSetTydingBruksmarkering)
                type = BrimlexNode::TydingstekstBruksmarkering;
            else if (dataSet == DataSetTydingKrysstilvising)
                type = dataSet->fieldByName(QStringLiteral("INLINE"))->asInteger() == 1 ? BrimlexNode::TydingstekstTilvisingInline
                                                                                         : BrimlexNode::TydingstekstTilvising;
            else if (dataSet == DataSetTydingHeimfesting)
                type = BrimlexNode::TydingstekstKjeldeHeimfesting;
            else
                type = IsOlderSource(dataSet->fieldByName(QStringLiteral("BIBL_ID"))->value())
                           ? BrimlexNode::TydingstekstKjeldeEldreOrdsamling
                           : BrimlexNode::TydingstekstKjldAndreLitttilv;
        }
        // Without a bound sense block there is no place for the node, and the row remains saved
        // without one.
        if (!parent)
            return;
        node = parent->AddChild(BrimlexNodeType(type));
        // The id must be set before RefreshNode below, which reads the node's content for that id.
        node->SetID(dataSet == DataSetTyding ? FieldText(dataSet, "TYDING_ID") : DetailNodeId(dataSet));
    } else if (treeview) {
        // For a changed row the focused node is taken as the one that belongs to it, so the
        // branches below test its kind or its parent before giving it a new id.
        node = treeview->GetFocusedNode();
        if (dataSet == DataSetTydingLitteratur && node) {
            const BrimlexNode wanted = IsOlderSource(dataSet->fieldByName(QStringLiteral("BIBL_ID"))->value())
                                           ? BrimlexNode::TydingstekstKjeldeEldreOrdsamling
                                           : BrimlexNode::TydingstekstKjldAndreLitttilv;
            // Choosing another work can turn an older source into another kind or the reverse. The
            // node is then replaced by one of the right type instead of being renamed.
            if (!IsBrimlexNode(node, wanted)) {
                // The text's node is fetched before the old node is deleted, as it is the parent
                // the new one is added to.
                const zyl::Ref<IZylTreeNode> textNode = LocateTydingNode();
                node->Delete();
                node = textNode->AddChild(BrimlexNodeType(wanted));
            }
            node->SetID(LocateTydingNode()->GetID() + u'#' + FieldText(dataSet, "BIBL_ID") + u'#');
        } else if (node && (dataSet == DataSetTydingBruksmarkering || dataSet == DataSetTydingHeimfesting) &&
                   node->GetParent() == LocateTydingNode()) {
            // The row's key may have changed: the node takes its new id before it is read again.
            node->SetID(DetailNodeId(dataSet));
        }
    }
    if (!node)
        return;
    node->RefreshNode();
    // A literature node may just have been added or replaced, so the focus is set to it. It is
    // done silently so that the focus change does not start the editor's usual reaction to it.
    if (dataSet == DataSetTydingLitteratur && treeview)
        FocusNodeSilently(treeview, node);
}

// Switches the grids by article type and panel. An element article has everything on for
// definitions and everything off for quotations.
void TZylFrameTydingDoeme::ApplyArticleTypeRules() {
    const QString type = owner_->GetArtikkeltype();
    const bool elementArticle = type == QStringLiteral("FØRELEDDARTIKKEL") || type == QLatin1String("ETTERLEDDARTIKKEL");
    const bool referenceArticle = type == QLatin1String("TILVISINGSARTIKKEL");
    const bool allOff = (elementArticle && panelType_ == 1) || referenceArticle;
    for (TZylGrid* grid : {DBGridTyding, DBGridBruksmarkering, DBGridLitteratur, DBGridHeimfesting})
        SetGridEnabled(grid, !allOff);
    // A reference article keeps only its cross-references, and only at panel type 0. In other
    // articles this grid follows the rest.
    SetGridEnabled(DBGridDefTydingKrysstilvising, referenceArticle ? panelType_ == 0 : !allOff);
    // Combines the article type with the read-only state, since either of them is enough to close
    // the field.
    DBLookupEditAltHeimfesting->setEnabled(!allOff && !readOnly_);
}

// Deletes the row behind a text node or one of its details, then the node. The deletion works on
// the current record, so the data sets must first be moved to the node's row.
void TZylFrameTydingDoeme::DeleteNode(const zyl::Ref<IZylTreeNode>& node) {
    QList<zyl::Ref<IZylTreeNode>> path = GetNodePathUpToType(node, {BrimlexNodeType(BrimlexNode::Definisjon)});
    // Raises an error when the row cannot be found, even after a refresh, so the method stops
    // before anything is deleted.
    LocateRecordsFromAncestorList(path);
    platform::DataSet* target = nullptr;
    // The data set is chosen by node type. A text node matches only if it is of this panel's own
    // kind, definition or quotation.
    if (IsBrimlexNode(node, BasisNode()))
        target = DataSetTyding;
    else if (IsBrimlexNode(node, BrimlexNode::TydingstekstBruksmarkering))
        target = DataSetTydingBruksmarkering;
    else if (IsBrimlexNode(node, BrimlexNode::TydingstekstKjeldeEldreOrdsamling) || IsBrimlexNode(node, BrimlexNode::TydingstekstKjldAndreLitttilv))
        target = DataSetTydingLitteratur;
    else if (IsBrimlexNode(node, BrimlexNode::TydingstekstTilvising) || IsBrimlexNode(node, BrimlexNode::TydingstekstTilvisingInline))
        target = DataSetTydingKrysstilvising;
    else if (IsBrimlexNode(node, BrimlexNode::TydingstekstKjeldeHeimfesting))
        target = DataSetTydingHeimfesting;
    if (target && HasCurrentRecord(target))
        target->deleteRecord();
    node->Delete();
    // Comes last, so the preview is drawn without the deleted part.
    owner_->RefreshPreview();
}
