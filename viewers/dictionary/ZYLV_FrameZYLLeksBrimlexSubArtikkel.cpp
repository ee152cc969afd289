/*
 * Shows one dictionary article for editing: its record, publication flags, status and editor
 * history, and comments with their recipients. The constructor builds the data sets and their
 * sources first, then the widgets bound to them. SetDBServices then hands out the connections and
 * opens the detail sets, and SetArtikkelId opens the article, the master they follow. Article and
 * flag edits stay uncommitted on the main connection, while comments commit for themselves on a
 * cloned one. UpdateActions works out anew which actions are enabled, from the read-only state,
 * the current person and the current rows.
 */
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubArtikkel.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDBNavigator.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylProperties.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/Package.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_SearchDialog.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexArtikkelLaas.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexSubEditorKit.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Prefix of the place given in internal errors, as in
// "TZylLeksBrimlexArtikkelViewer.FindArticleNode".
const QString kArtikkelViewerClass = QStringLiteral("TZylLeksBrimlexArtikkelViewer");

// Hands the column back so that a caller can go on configuring it, as the date and flag columns do
// with setReadOnly. The field name goes through Latin-1, so it must stay plain ASCII or Latin-1
// text.
TZylGridColumn* addColumn(TZylGrid* grid, const char* field, const QString& caption,
                          TZylGridColumnClass columnClass = TZylGridColumnClass::Mask, bool visible = true) {
    TZylGridColumn* column = grid->createColumn(columnClass);
    column->setFieldName(QString::fromLatin1(field));
    column->setCaption(caption);
    column->setVisible(visible);
    return column;
}

// The object name is built from the field name: "SORTFORM" gives "DBEditSORTFORM". The binding is
// not kept in any member, so later code reaches the value through the data set or the edit, not
// through the binding.
QLineEdit* boundEdit(QWidget* parent, TZylDataSource* source, const char* field, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("DBEdit") + QString::fromLatin1(field));
    edit->setReadOnly(readOnly);
    new TZylFieldBinding(edit, source, QString::fromLatin1(field));
    return edit;
}

// Unlike boundEdit this sets no object name; each caller names its memo afterwards.
QPlainTextEdit* boundMemo(QWidget* parent, TZylDataSource* source, const char* field, bool readOnly) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(readOnly);
    new TZylFieldBinding(memo, source, QString::fromLatin1(field));
    return memo;
}

// The record's id, converted strictly before any text is built from it.
QString strictId(const QString& id) { return QString::number(ZylStrToInt(id)); }

} // namespace

// The data sets are children of the viewer and exist before the body runs, so the build methods
// can refer to any of them in any order.
TZylLeksBrimlexArtikkelViewer::TZylLeksBrimlexArtikkelViewer(QWidget* owner)
    : TZylLeksBrimlexSubViewer(owner),
      DataSetArtikkel(new platform::DataSet(this)),
      DataSetPublisering(new platform::DataSet(this)),
      DataSetStatusHistorie(new platform::DataSet(this)),
      DataSetArtikkelLogg(new platform::DataSet(this)),
      OracleDataSetArtikkelRedaktorHistorie(new platform::DataSet(this)),
      DataSetArtikkelKommentar(new platform::DataSet(this)),
      DataSetArtikkelKommentarDist(new platform::DataSet(this)),
      DataSetPersonar(new platform::DataSet(this)),
      OraclePackageRediger(new platform::Package(this)),
      ZylSearchDialogFinnRedaktor(new TZylSearchDialog(this)) {
    // FindArticleNode and EndreRedaktor use Editor() without a null check, so a viewer with
    // another kind of owner must stop here.
    ZYL_ASSERT_MSG(Editor(), QStringLiteral("The owner is no article editor"));
    setObjectName(QStringLiteral("ZylLeksBrimlexArtikkelViewer"));
    SetCaption(QStringLiteral("Artikkel"));
    SetAllowedDockPlaces(DockTabs);
    resize(773, 556);
    // The order of the build calls matters. The panels look up sources_ by position and put the
    // actions on buttons, so data sets and actions come before them. UpdateActions comes last
    // because it touches every action.
    buildDataSets();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildActions();
    buildTopPanel(layout);
    buildPages();
    layout->addWidget(PageControl, 1);
    buildSearchDialog();
    UpdateActions();
}

// Sets up the chain of masters and details. The article leads the flags, the status history, the
// editor history and the comments; the status history in turn leads the logs, and the comments
// lead their recipients. The list of persons stands alone. Nothing is opened here, as no
// connection has been assigned yet.
void TZylLeksBrimlexArtikkelViewer::buildDataSets() {
    DataSetArtikkel->setObjectName(QStringLiteral("DataSetArtikkel"));
    // These are inner joins: an article whose redaktor_id or status_id finds no match gives no
    // record at all. The ROWID is that of t1, the article row, while editor and status come from
    // the joined views and are shown in read-only fields.
    DataSetArtikkel->setSql(QStringLiteral(
        "SELECT t1.artikkel_id, t1.artikkeltype, t1.oppslag, t1.sortform, t1.sort_rekke, \n"
        "t1.dim_ramme_auto, t1.dim_ramme_manuell, t1.dim_storleik_auto, t1.dim_storleik_manuell, t1.dim_kommentar,\n"
        "t2.person_id redaktor, \n"
        "t3.status status, t3.person_id status_signatur, t3.dato status_dato, t1.ROWID\n"
        "FROM  v_artikkel t1, v_artikkel_redaktor t2, v_status_historie t3\n"
        "WHERE  t1.artikkel_id = :artikkel_id and t1.redaktor_id = t2.redaktor_id and t1.status_id = t3.status_id"));
    DataSetArtikkel->declareVariable(QStringLiteral("ARTIKKEL_ID"), platform::otInteger);
    // Posting the article leaves the transaction open, so that several edits can be committed
    // together, as EndreRedaktor does through the editor.
    DataSetArtikkel->setCommitOnPost(false);
    // The record is read back after a post, so that the joined columns and values set by the
    // database are shown as they were stored.
    DataSetArtikkel->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate
                                       | platform::RefreshAllFields);
    DataSetArtikkel->events().beforePost = [this](platform::DataSet* d) { DataSetArtikkelBeforePost(d); };
    DataSetArtikkel->events().afterPost = [this](platform::DataSet* d) { DataSetArtikkelAfterPost(d); };
    LaasArtikkelVedEndring(DataSetArtikkel);

    DataSetPublisering->setObjectName(QStringLiteral("DataSetPublisering"));
    DataSetPublisering->setSql(QStringLiteral("select artikkel_id, publisering, verdi, rekkefolge\n"
                                              "from v_artikkel_publ_invertert\n"
                                              "where artikkel_id = :artikkel_id\n"
                                              "order by rekkefolge"));
    // The detail field has the name of the query variable: when the current article changes, its
    // ARTIKKEL_ID is the value for :artikkel_id. The other detail sets are tied to their masters
    // in the same way.
    DataSetPublisering->setMaster(DataSetArtikkel);
    DataSetPublisering->setDetailFields(QStringLiteral("ARTIKKEL_ID"));
    // Goes together with the 'L' branch of DataSetPubliseringApplyRecord, which answers a lock
    // request without locking anything.
    DataSetPublisering->setLockingMode(platform::LockingMode::None);
    DataSetPublisering->setCommitOnPost(false);
    // Changed flags are written by this handler with its own update statement, since the query
    // selects no rowid by which the row could be found.
    DataSetPublisering->setApplyRecordHandler([this](platform::DataSet* d, char action, bool& applied) {
        DataSetPubliseringApplyRecord(d, action, applied);
    });

    DataSetStatusHistorie->setObjectName(QStringLiteral("DataSetStatusHistorie"));
    DataSetStatusHistorie->setSql(QStringLiteral("select status_id, artikkel_id, status, person_id, dato\n"
                                                 "from v_status_historie\n"
                                                 "where artikkel_id = :artikkel_id\n"
                                                 "order by dato desc"));
    DataSetStatusHistorie->setMaster(DataSetArtikkel);
    DataSetStatusHistorie->setDetailFields(QStringLiteral("ARTIKKEL_ID"));
    // The history is written by sett_status alone.
    DataSetStatusHistorie->setReadOnly(true);

    DataSetArtikkelLogg->setObjectName(QStringLiteral("DataSetArtikkelLogg"));
    DataSetArtikkelLogg->setSql(QStringLiteral("select logg_id, status_id, person_id, dato, data from v_artikkel_logg "
                                               "where status_id = :status_id order by dato desc"));
    // The master is the status history, not the article: the logs shown are those made under the
    // status row that is current, and they change when the user moves in that grid.
    DataSetArtikkelLogg->setMaster(DataSetStatusHistorie);
    DataSetArtikkelLogg->setDetailFields(QStringLiteral("STATUS_ID"));
    DataSetArtikkelLogg->setReadOnly(true);

    OracleDataSetArtikkelRedaktorHistorie->setObjectName(QStringLiteral("OracleDataSetArtikkelRedaktorHistorie"));
    OracleDataSetArtikkelRedaktorHistorie->setSql(
        QStringLiteral("select artikkel_id, redaktor_id, person_id, brukarnamn, fullt_namn, fra_dato, til_dato \n"
                       "from v_artikkel_redaktor\n"
                       "where artikkel_id = :artikkel_id\n"
                       "order by fra_dato desc"));
    OracleDataSetArtikkelRedaktorHistorie->setMaster(DataSetArtikkel);
    OracleDataSetArtikkelRedaktorHistorie->setDetailFields(QStringLiteral("ARTIKKEL_ID"));
    OracleDataSetArtikkelRedaktorHistorie->setReadOnly(true);

    DataSetArtikkelKommentar->setObjectName(QStringLiteral("DataSetArtikkelKommentar"));
    DataSetArtikkelKommentar->setSql(
        QStringLiteral("select kommentar_id, artikkel_id, person_id, oppretta_dato, endra_dato, tittel, kommentar, rowid\n"
                       "from v_artikkel_kommentar\n"
                       "where artikkel_id = :artikkel_id\n"
                       "order by endra_dato desc"));
    DataSetArtikkelKommentar->setMaster(DataSetArtikkel);
    DataSetArtikkelKommentar->setDetailFields(QStringLiteral("ARTIKKEL_ID"));
    // The key of a new comment comes from this sequence. The recipient rows refer to it through
    // KOMMENTAR_ID.
    DataSetArtikkelKommentar->setSequenceField(QStringLiteral("KOMMENTAR_ID"), QStringLiteral("SEQ_ART_KOMMENTAR_ID"));

    DataSetArtikkelKommentarDist->setObjectName(QStringLiteral("DataSetArtikkelKommentarDist"));
    DataSetArtikkelKommentarDist->setSql(
        QStringLiteral("select kommentar_id, person_id, distribusjonsdato, kvitteringsdato, rowid\n"
                       "from v_artikkel_kommentar_dist\n"
                       "where kommentar_id = :kommentar_id\n"
                       "order by person_id"));
    DataSetArtikkelKommentarDist->setMaster(DataSetArtikkelKommentar);
    DataSetArtikkelKommentarDist->setDetailFields(QStringLiteral("KOMMENTAR_ID"));
    // Comments and recipients commit at each post, in contrast to the article. This goes with the
    // separate connection that SetDBServices gives these two sets; on the main connection such a
    // commit would take the pending article edits with it.
    for (platform::DataSet* comments : {DataSetArtikkelKommentar, DataSetArtikkelKommentarDist}) {
        comments->setCommitOnPost(true);
        comments->setRefreshOptions(platform::RefreshBeforeEdit | platform::RefreshAfterInsert
                                    | platform::RefreshAfterUpdate);
    }

    DataSetPersonar->setObjectName(QStringLiteral("DataSetPersonar"));
    // Offers active persons only. The rows fill the drop-down for recipients in buildCommentPage.
    DataSetPersonar->setSql(QStringLiteral("select distinct person_id from v_person\n"
                                           "where aktiv = 1\n"
                                           "order by person_id"));
    DataSetPersonar->setReadOnly(true);

    OraclePackageRediger->setObjectName(QStringLiteral("OraclePackageRediger"));
    OraclePackageRediger->setPackageName(QStringLiteral("rediger"));

    // The order of this list is a contract: the build methods pick sources by position. 0 is the
    // article, 1 the flags, 2 the status history, 3 the logs, 4 the editor history, 5 the
    // comments, 6 the recipients and 7 the persons. A new data set belongs at the end, or the
    // positions used elsewhere must be changed too.
    for (platform::DataSet* dataSet : {DataSetArtikkel, DataSetPublisering, DataSetStatusHistorie, DataSetArtikkelLogg,
                                       OracleDataSetArtikkelRedaktorHistorie, DataSetArtikkelKommentar,
                                       DataSetArtikkelKommentarDist, DataSetPersonar}) {
        auto* source = new TZylDataSource(this);
        // Keeps what follows "DataSet" in the name. "DataSetPublisering" gives
        // "DataSourcePublisering"; in "OracleDataSetArtikkelRedaktorHistorie" the word starts at
        // 6, so the cut is at 13 and the result is "DataSourceArtikkelRedaktorHistorie".
        source->setObjectName(QStringLiteral("DataSource") + dataSet->objectName().mid(dataSet->objectName().indexOf(QStringLiteral("DataSet")) + 7));
        source->setDataSet(dataSet);
        sources_.append(source);
    }
}

void TZylLeksBrimlexArtikkelViewer::buildActions() {
    // Each row holds the address of the member that receives the action. The six recipient actions
    // have an empty effect, because their routine is named in GroupActions and connected after the
    // loop.
    const struct {
        QAction** action;
        const char* name;
        QString caption;
        QString hint;
        std::function<void()> effect;
    } actions[] = {
        {&ActionNormaliser, "ActionNormaliser", QStringLiteral("Normaliser artikkel"), {}, [this] { Normaliser(); }},
        {&ActionLoggArtikkel, "ActionLoggArtikkel", QStringLiteral("Lag artikkel-logg"), {}, [this] { LoggArtikkel(); }},
        {&ActionEndreRedaktor, "ActionEndreRedaktor", QStringLiteral("Endre redaktør"), {}, [this] { EndreRedaktor(); }},
        {&ActionOppdaterDimRamme, "ActionOppdaterDimRamme", QStringLiteral("..."), {},
         [this] { OppdaterDimensjon(QStringLiteral("berekn_ramme")); }},
        {&ActionOppdaterDimStorleik, "ActionOppdaterDimStorleik", QStringLiteral("..."), {},
         [this] { OppdaterDimensjon(QStringLiteral("berekn_storleik")); }},
        {&ActionKvitterKommentar, "ActionKvitterKommentar", QStringLiteral("Kvittér"),
         QStringLiteral("Kvittér for motteke kommentar"), [this] { KvitterKommentar(); }},
        {&ActionSendKommentar, "ActionSendKommentar", QStringLiteral("Send"),
         QStringLiteral("Send kommentar til mottakarliste"), [this] { SendKommentar(); }},
        {&ActionKommentarMottakarRedaktor, "ActionKommentarMottakarRedaktor", QStringLiteral("Redaktør"),
         QStringLiteral("Send kommentar til redaktør"), {}},
        {&ActionKommentarMottakarMinGruppeleiar, "ActionKommentarMottakarMinGruppeleiar", QStringLiteral("Min gruppeleiar"),
         QStringLiteral("Send kommentar til min gruppeleiar"), {}},
        {&ActionKommentarMottakarRedGruppe, "ActionKommentarMottakarRedGruppe", QStringLiteral("Red. gruppe"),
         QStringLiteral("Send kommentar til redaktør sin gruppe"), {}},
        {&ActionKommentarMottakarHovudredaktor, "ActionKommentarMottakarHovudredaktor", QStringLiteral("Hovudredaktør"),
         QStringLiteral("Send kommentar til hovudredaktør"), {}},
        {&ActionKommentarMottakarRedaktorsGruppeleiar, "ActionKommentarMottakarRedaktorsGruppeleiar",
         QStringLiteral("Red. gruppeleiar"), QStringLiteral("Send kommentar til redaktør si gruppeleiar"), {}},
        {&ActionKommentarMottakarMiGruppe, "ActionKommentarMottakarMiGruppe", QStringLiteral("Mi gruppe"),
         QStringLiteral("Send kommentar til alle i mi gruppe"), {}},
    };
    // This loop must finish before GroupActions is called, as that list copies the member pointers
    // that are filled in here.
    for (const auto& a : actions) {
        auto* action = new QAction(a.caption, this);
        action->setObjectName(QString::fromLatin1(a.name));
        // Without a hint the tooltip falls back to the caption, while the status tip stays empty.
        action->setToolTip(a.hint.isEmpty() ? a.caption : a.hint);
        action->setStatusTip(a.hint);
        // An empty std::function would throw when called, so only rows with an effect are
        // connected.
        if (a.effect)
            connect(action, &QAction::triggered, this, a.effect);
        *a.action = action;
    }
    // The recipient groups send through the routine their one list names.
    for (const auto& [action, routine] : GroupActions())
        connect(action, &QAction::triggered, this, [this, routine = routine] { SendTilGruppe(routine); });
}

// Pairs each recipient action with its database routine. buildActions connects from this list and
// UpdateActions enables from it, so the two cannot drift apart. A new recipient group needs an
// entry here, a row in the table of buildActions and a place in the button order of
// buildCommentPage.
QList<QPair<QAction*, QString>> TZylLeksBrimlexArtikkelViewer::GroupActions() const {
    return {{ActionKommentarMottakarRedaktor, QStringLiteral("kommentar_send_til_redaktor")},
            {ActionKommentarMottakarMinGruppeleiar, QStringLiteral("kommentar_send_til_min_grpleir")},
            {ActionKommentarMottakarRedGruppe, QStringLiteral("kommentar_send_til_red_grp")},
            {ActionKommentarMottakarHovudredaktor, QStringLiteral("kommentar_send_til_h_redaktor")},
            {ActionKommentarMottakarRedaktorsGruppeleiar, QStringLiteral("kommentar_send_til_red_grpleir")},
            {ActionKommentarMottakarMiGruppe, QStringLiteral("kommentar_send_til_min_grp")}};
}

namespace {

QPushButton* actionButton(QWidget* parent, QAction* action) {
    auto* button = new QPushButton(action->text(), parent);
    // Drops the six letters of "Action": "ActionNormaliser" gives "ButtonNormaliser". The action
    // must therefore have its object name before the button is made.
    button->setObjectName(QStringLiteral("Button") + action->objectName().mid(6));
    button->setToolTip(action->toolTip());
    // The click goes through the action, so button and action share one effect, and a disabled
    // action does nothing.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // QPushButton does not follow a QAction by itself. Both start out enabled, and from then on
    // each change of the action is copied to the button. The button is the context object, so the
    // connection ends with it. Caption and tooltip are copied just once, above.
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

} // namespace

void TZylLeksBrimlexArtikkelViewer::buildTopPanel(QVBoxLayout* layout) {
    // Position 0 in sources_ is the article record; position 1, used further down for the grid, is
    // the publication flags.
    TZylDataSource* source = sources_.at(0);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelTop"));
    top->setFixedHeight(139);
    auto* topLayout = new QHBoxLayout(top);
    auto* fields = new QGridLayout;
    DBEditArtikkelId = boundEdit(top, source, "ARTIKKEL_ID", true);
    // The list of types is read once with the services; a type not in it cannot be typed.
    dbPickArtikkelType = new QComboBox(top);
    dbPickArtikkelType->setObjectName(QStringLiteral("dbPickArtikkelType"));
    dbPickArtikkelType->setEditable(true);
    dbPickArtikkelType->setInsertPolicy(QComboBox::NoInsert);
    new TZylFieldBinding(dbPickArtikkelType, source, QStringLiteral("ARTIKKELTYPE"));
    DBEditRedaktor = boundEdit(top, source, "REDAKTOR", true);
    DBEditStatus = boundEdit(top, source, "STATUS", true);
    DBEditSortform = boundEdit(top, source, "SORTFORM", false);
    DBEditSortRekke = boundEdit(top, source, "SORT_REKKE", false);
    const struct {
        QString label;
        QWidget* editor;
    } rows[] = {{QStringLiteral("Artikkel-id"), DBEditArtikkelId}, {QStringLiteral("Artikkeltype"), dbPickArtikkelType},
                {QStringLiteral("Redaktør"), DBEditRedaktor},      {QStringLiteral("Status"), DBEditStatus},
                {QStringLiteral("Sorteringsform"), DBEditSortform}, {QStringLiteral("Sort. posisjon"), DBEditSortRekke}};
    int row = 0;
    // Fills two blocks of three rows, each a label column and an editor column. Entry 4,
    // "Sorteringsform", lands in row 4 % 3 = 1, with its label in column (4 / 3) * 2 = 2 and its
    // editor in column 3.
    for (const auto& r : rows) {
        auto* label = new QLabel(r.label, top);
        label->setBuddy(r.editor);
        fields->addWidget(label, row % 3, (row / 3) * 2);
        fields->addWidget(r.editor, row % 3, (row / 3) * 2 + 1);
        ++row;
    }
    topLayout->addLayout(fields, 2);

    DBGridPublisering = new TZylGrid(top);
    DBGridPublisering->setObjectName(QStringLiteral("DBGridPublisering"));
    // The flag name is read-only and the check box beside it is the one visible column the user
    // can change. The name also identifies the row in the update statement.
    addColumn(DBGridPublisering, "PUBLISERING", QStringLiteral("Publiseringsflagg"))->setReadOnly(true);
    addColumn(DBGridPublisering, "VERDI", QStringLiteral("Verdi"), TZylGridColumnClass::Check);
    // The article id and the sort order are present as hidden columns; they mean nothing to the
    // user.
    addColumn(DBGridPublisering, "ARTIKKEL_ID", QString(), TZylGridColumnClass::Mask, false);
    addColumn(DBGridPublisering, "REKKEFOLGE", QString(), TZylGridColumnClass::Mask, false);
    DBGridPublisering->setDataSource(sources_.at(1));
    DBGridPublisering->setEditing(true);
    // Leaving the grid drops a flag change that has not been posted, so the data set does not stay
    // in edit mode while the user works elsewhere.
    connect(DBGridPublisering, &TZylGrid::gridExited, this, [this] {
        if (IsEditing(DataSetPublisering))
            DataSetPublisering->cancel();
    });
    topLayout->addWidget(DBGridPublisering, 1);

    auto* buttons = new QVBoxLayout;
    for (QAction* action : {ActionNormaliser, ActionLoggArtikkel, ActionEndreRedaktor})
        buttons->addWidget(actionButton(top, action));
    buttons->addStretch();
    topLayout->addLayout(buttons);
    layout->addWidget(top);
}

// Builds the four tabs in display order. The calculated dimensions are read-only with a button
// that recalculates them, and the registered ones beside them can be typed.
void TZylLeksBrimlexArtikkelViewer::buildPages() {
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    auto* dimensions = new QWidget(PageControl);
    dimensions->setObjectName(QStringLiteral("TabSheetDimensjonering"));
    auto* form = new QFormLayout(dimensions);
    TZylDataSource* source = sources_.at(0);
    DBEditDimRammeAuto = boundEdit(dimensions, source, "DIM_RAMME_AUTO", true);
    DBEditDimRammeManuell = boundEdit(dimensions, source, "DIM_RAMME_MANUELL", false);
    DBEditDimStorleikAuto = boundEdit(dimensions, source, "DIM_STORLEIK_AUTO", true);
    DBEditDimStorleikManuell = boundEdit(dimensions, source, "DIM_STORLEIK_MANUELL", false);
    DBMemoDimKommentar = boundMemo(dimensions, source, "DIM_KOMMENTAR", false);
    DBMemoDimKommentar->setObjectName(QStringLiteral("DBMemoDimKommentar"));
    // A tool button takes caption, tooltip and enabled state from its default action and keeps
    // following it, so actionButton is not needed here. The returned row has no parent until
    // addRow takes it over.
    auto withButton = [dimensions](QLineEdit* edit, QAction* action) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        auto* button = new QToolButton(dimensions);
        button->setDefaultAction(action);
        row->addWidget(button);
        return row;
    };
    form->addRow(QStringLiteral("Utrekna ramme"), withButton(DBEditDimRammeAuto, ActionOppdaterDimRamme));
    form->addRow(QStringLiteral("Registrert ramme"), DBEditDimRammeManuell);
    form->addRow(QStringLiteral("Utrekna storleik"), withButton(DBEditDimStorleikAuto, ActionOppdaterDimStorleik));
    form->addRow(QStringLiteral("Registrert storleik"), DBEditDimStorleikManuell);
    form->addRow(QStringLiteral("Kommentar"), DBMemoDimKommentar);
    PageControl->addTab(dimensions, QStringLiteral("Dimensjonering"));

    auto* history = new QSplitter(Qt::Horizontal, PageControl);
    history->setObjectName(QStringLiteral("TabSheetStatushistorie"));
    auto* grids = new QSplitter(Qt::Vertical, history);
    DBGridStatusHistorie = new TZylGrid(grids);
    DBGridStatusHistorie->setObjectName(QStringLiteral("DBGridStatusHistorie"));
    addColumn(DBGridStatusHistorie, "STATUS", QStringLiteral("Status"));
    addColumn(DBGridStatusHistorie, "PERSON_ID", QStringLiteral("Person"));
    addColumn(DBGridStatusHistorie, "DATO", QStringLiteral("Dato"), TZylGridColumnClass::Date);
    DBGridStatusHistorie->setDataSource(sources_.at(2));
    DBGridArtikkelLogg = new TZylGrid(grids);
    DBGridArtikkelLogg->setObjectName(QStringLiteral("DBGridArtikkelLogg"));
    addColumn(DBGridArtikkelLogg, "PERSON_ID", QStringLiteral("Generert av"));
    addColumn(DBGridArtikkelLogg, "DATO", QStringLiteral("Dato"), TZylGridColumnClass::Date);
    DBGridArtikkelLogg->setDataSource(sources_.at(3));
    auto* text = new QTabWidget(history);
    // Bound to the same source as the log grid, so the memo shows the DATA text of the log row
    // that is current there.
    DBMemoLoggData = boundMemo(text, sources_.at(3), "DATA", true);
    DBMemoLoggData->setObjectName(QStringLiteral("DBMemoLoggData"));
    text->addTab(DBMemoLoggData, QStringLiteral("Tekst"));
    PageControl->addTab(history, QStringLiteral("Statushistorie"));

    DBGridRedaktorHistorie = new TZylGrid(PageControl);
    DBGridRedaktorHistorie->setObjectName(QStringLiteral("DBGridRedaktorHistorie"));
    addColumn(DBGridRedaktorHistorie, "PERSON_ID", QStringLiteral("Id"));
    addColumn(DBGridRedaktorHistorie, "BRUKARNAMN", QStringLiteral("Brukarnamn"));
    addColumn(DBGridRedaktorHistorie, "FULLT_NAMN", QStringLiteral("Fullt namn"));
    addColumn(DBGridRedaktorHistorie, "FRA_DATO", QStringLiteral("Frå dato"), TZylGridColumnClass::Date);
    addColumn(DBGridRedaktorHistorie, "TIL_DATO", QStringLiteral("Til dato"), TZylGridColumnClass::Date);
    DBGridRedaktorHistorie->setDataSource(sources_.at(4));
    PageControl->addTab(DBGridRedaktorHistorie, QStringLiteral("Redaktørhistorie"));

    PageControl->addTab(buildCommentPage(), QStringLiteral("Merknad"));
    // Opens on the comment tab, the last one added: with four tabs the index is 3. A tab added
    // after it would become the first one shown instead.
    PageControl->setCurrentIndex(PageControl->count() - 1);
}

// The comment list takes the left column over two rows, with title above recipients beside it and
// the buttons to the right. The comment text runs below across all three columns. List, title and
// text share one source and so show the same comment.
QWidget* TZylLeksBrimlexArtikkelViewer::buildCommentPage() {
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabSheetMerknad"));
    auto* layout = new QGridLayout(page);
    TZylDataSource* comments = sources_.at(5);
    TZylDataSource* recipients = sources_.at(6);

    DBGridKommentar = new TZylGrid(page);
    DBGridKommentar->setObjectName(QStringLiteral("DBGridKommentar"));
    addColumn(DBGridKommentar, "TITTEL", QStringLiteral("Tittel"));
    addColumn(DBGridKommentar, "PERSON_ID", QStringLiteral("Skriven av"));
    addColumn(DBGridKommentar, "ENDRA_DATO", QStringLiteral("Endra"), TZylGridColumnClass::Date);
    DBGridKommentar->setDataSource(comments);
    layout->addWidget(DBGridKommentar, 0, 0, 2, 1);

    auto* titleColumn = new QVBoxLayout;
    DBMemoTittel = boundMemo(page, comments, "TITTEL", false);
    DBMemoTittel->setObjectName(QStringLiteral("DBMemoTittel"));
    titleColumn->addWidget(DBMemoTittel);
    DBNavigatorKommentar = new TZylDBNavigator(page);
    DBNavigatorKommentar->setObjectName(QStringLiteral("DBNavigatorKommentar"));
    DBNavigatorKommentar->setVisibleButtons({TZylDBNavigator::Insert, TZylDBNavigator::Delete, TZylDBNavigator::Post,
                                             TZylDBNavigator::Cancel});
    DBNavigatorKommentar->setDataSource(comments);
    titleColumn->addWidget(DBNavigatorKommentar);
    layout->addLayout(titleColumn, 0, 1);

    auto* recipientColumn = new QVBoxLayout;
    DBGridKommentarDistr = new TZylGrid(page);
    DBGridKommentarDistr->setObjectName(QStringLiteral("DBGridKommentarDistr"));
    TZylGridColumn* lookup = addColumn(DBGridKommentarDistr, "PERSON_ID", QStringLiteral("Mottakar"),
                                       TZylGridColumnClass::Lookup);
    // The grid calls this when it needs the choices, which may be before SetDBServices has opened
    // the persons; the list is then empty. Value and display text are both the person id.
    lookup->setLookup(QStringLiteral("PERSON_ID"), [this] {
        QList<QPair<QVariant, QString>> items;
        if (!DataSetPersonar->isActive())
            return items;
        DataSetPersonar->readAllRows();
        // The loop moves the data set's current row, so the position is remembered first and
        // restored afterwards when there was one.
        const platform::DataSet::Bookmark at = DataSetPersonar->bookmark();
        for (DataSetPersonar->first(); !DataSetPersonar->eof(); DataSetPersonar->next()) {
            const QString person = FieldText(DataSetPersonar, "PERSON_ID");
            items.append({person, person});
        }
        if (at)
            DataSetPersonar->gotoBookmark(at);
        return items;
    });
    // The two dates are not typed by hand: SendKommentar sets the date of sending and
    // KvitterKommentar the date of receipt, both with the database's clock.
    addColumn(DBGridKommentarDistr, "DISTRIBUSJONSDATO", QStringLiteral("Sendt"), TZylGridColumnClass::Date)
        ->setReadOnly(true);
    addColumn(DBGridKommentarDistr, "KVITTERINGSDATO", QStringLiteral("Kvittert"), TZylGridColumnClass::Date)
        ->setReadOnly(true);
    DBGridKommentarDistr->setDataSource(recipients);
    DBGridKommentarDistr->setEditing(true);
    DBGridKommentarDistr->setAllowAppend(true);
    DBGridKommentarDistr->setAllowInsert(true);
    DBGridKommentarDistr->setAllowDelete(true);
    // Lets eventFilter see the focus arrive in the recipient grid, so that the comment is stored
    // before recipients are added to it.
    DBGridKommentarDistr->installEventFilter(this);
    recipientColumn->addWidget(DBGridKommentarDistr);
    DBNavigatorKommentarDistr = new TZylDBNavigator(page);
    DBNavigatorKommentarDistr->setObjectName(QStringLiteral("DBNavigatorKommentarDistr"));
    DBNavigatorKommentarDistr->setVisibleButtons({TZylDBNavigator::Insert, TZylDBNavigator::Delete,
                                                  TZylDBNavigator::Post, TZylDBNavigator::Cancel});
    // Recipient rows are deleted without a question. The comment navigator above keeps its default
    // for this.
    DBNavigatorKommentarDistr->setConfirmDelete(false);
    DBNavigatorKommentarDistr->setDataSource(recipients);
    recipientColumn->addWidget(DBNavigatorKommentarDistr);
    layout->addLayout(recipientColumn, 1, 1);

    auto* buttons = new QGridLayout;
    // The order on the screen, filled two to a row: entry 3, the group of the editor, goes to row
    // 3 / 2 = 1, column 3 % 2 = 1. It is independent of the order in GroupActions.
    const QAction* const order[] = {ActionSendKommentar,
                                    ActionKvitterKommentar,
                                    ActionKommentarMottakarRedaktor,
                                    ActionKommentarMottakarRedGruppe,
                                    ActionKommentarMottakarMinGruppeleiar,
                                    ActionKommentarMottakarHovudredaktor,
                                    ActionKommentarMottakarRedaktorsGruppeleiar,
                                    ActionKommentarMottakarMiGruppe};
    int i = 0;
    for (const QAction* action : order) {
        buttons->addWidget(actionButton(page, const_cast<QAction*>(action)), i / 2, i % 2);
        ++i;
    }
    layout->addLayout(buttons, 0, 2, 2, 1);

    DBMemoKommentar = boundMemo(page, comments, "KOMMENTAR", false);
    DBMemoKommentar->setObjectName(QStringLiteral("DBMemoKommentar"));
    layout->addWidget(DBMemoKommentar, 2, 0, 1, 3);
    return page;
}

// Acts on the focus event and then passes it on, so the grid still handles it in the usual way.
bool TZylLeksBrimlexArtikkelViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGridKommentarDistr && event->type() == QEvent::FocusIn)
        DBGridKommentarDistrEnter();
    return TZylLeksBrimlexSubViewer::eventFilter(watched, event);
}

// A recipient row refers to its comment by KOMMENTAR_ID, so a comment still being written has to
// be in the database first. The post also commits it. When nothing is being edited this does
// nothing.
void TZylLeksBrimlexArtikkelViewer::DBGridKommentarDistrEnter() {
    if (IsEditing(DataSetArtikkelKommentar))
        DataSetArtikkelKommentar->post();
}

void TZylLeksBrimlexArtikkelViewer::buildSearchDialog() {
    ZylSearchDialogFinnRedaktor->setObjectName(QStringLiteral("ZylSearchDialogFinnRedaktor"));
    ZylSearchDialogFinnRedaktor->SetCaption(QStringLiteral("Velg redaktør"));
    // With automatic search and "%" as the starting text, which LIKE matches with any id, the
    // dialog can list the candidates without the user typing anything.
    ZylSearchDialogFinnRedaktor->SetAutoSearch(true);
    ZylSearchDialogFinnRedaktor->SetSearchText(QStringLiteral("%"));
    // EndreRedaktor reads the chosen person from this same field.
    ZylSearchDialogFinnRedaktor->SetKeyField(QStringLiteral("PERSON_ID"));
    ZylSearchDialogFinnRedaktor->SetSearchTextLabel(QStringLiteral("Person-id"));
    ZylSearchDialogFinnRedaktor->SetWidth(380);
    ZylSearchDialogFinnRedaktor->SetHeigth(280);
    ZylSearchDialogFinnRedaktor->SetMultiSelect(false);
    ZylSearchDialogFinnRedaktor->SetButtonPosition(bpBottom);
    ZylSearchDialogFinnRedaktor->SetPosition(dpOwnerFormCenter);
    // Candidates come from the membership view rather than from v_person, and distinct keeps a
    // person with several memberships to one line. The search text is put into the statement as a
    // quoted pattern, so it must go through ZylQuotedLikePattern.
    ZylSearchDialogFinnRedaktor->OnQueryRequest = [](QString& searchText, QString& query) {
        query = QStringLiteral("select distinct person_id from v_person_redaksjonsgruppe where person_id like ")
                + ZylQuotedLikePattern(searchText) + QStringLiteral(" order by person_id");
    };
}

// ------------------------------------------------------------------ services and article

void TZylLeksBrimlexArtikkelViewer::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    // Setting the same services again changes nothing; otherwise the connection would be cloned
    // and the data sets opened once more.
    if (services == services_)
        return;
    services_ = services;
    commentServices_.reset();
    if (!services_)
        return;
    // Comments get a connection of their own, so that their commits do not touch the article edits
    // still pending on services_. The limit on lock waits is set on this clone alone.
    commentServices_ = services_->CloneConnection();
    LimitLockWaits(commentServices_.get());
    // The order matters: this covers the data sets of the whole viewer, and the next two lines
    // then move the comment sets to the clone. The other way round, the comments would end up on
    // the main connection.
    services_->AssignConnectionToAll(this);
    commentServices_->AssignConnectionTo(DataSetArtikkelKommentar);
    commentServices_->AssignConnectionTo(DataSetArtikkelKommentarDist);
    ZylSearchDialogFinnRedaktor->SetDBServices(services_);
    // Clearing an editable combo box empties its text, and the first item added becomes the
    // current one. The text is therefore kept and put back after the list is filled.
    const QString current = dbPickArtikkelType->currentText();
    dbPickArtikkelType->clear();
    const std::unique_ptr<platform::DataSet> types =
        services_->OpenDataSet(QStringLiteral("select artikkeltype from v_artikkeltyper order by artikkeltype"));
    for (types->first(); !types->eof(); types->next())
        dbPickArtikkelType->addItem(types->field(0)->asString());
    dbPickArtikkelType->setEditText(current);
    // DataSetArtikkel is left out on purpose, as it needs an article id and is opened by
    // SetArtikkelId. The details are opened here once and then follow their master.
    for (platform::DataSet* dataSet : {DataSetPublisering, DataSetStatusHistorie, DataSetArtikkelLogg, DataSetPersonar,
                                       OracleDataSetArtikkelRedaktorHistorie, DataSetArtikkelKommentar,
                                       DataSetArtikkelKommentarDist})
        dataSet->open();
}

// The old record is closed before the variable changes, and opening it again runs the query with
// the new id. An empty id leaves the article closed, and the actions that test artikkelId_ then do
// nothing. There is no shortcut for an unchanged id, since ReloadArticle relies on reading again.
void TZylLeksBrimlexArtikkelViewer::SetArtikkelId(const QString& id) {
    artikkelId_ = id;
    DataSetArtikkel->close();
    if (id.isEmpty())
        return;
    DataSetArtikkel->setVariable(QStringLiteral("ARTIKKEL_ID"), ZylStrToInt(id));
    DataSetArtikkel->open();
}

void TZylLeksBrimlexArtikkelViewer::ReloadArticle() { SetArtikkelId(artikkelId_); }

// The state is kept in the article data set itself, so UpdateActions reads what SetReadOnly last
// put there.
bool TZylLeksBrimlexArtikkelViewer::GetReadOnly() { return DataSetArtikkel->readOnly(); }

// The comment sets are left alone here, so this call does not stop comments on a read-only
// article. The actions are updated last, since they look at the data set's new state.
void TZylLeksBrimlexArtikkelViewer::SetReadOnly(bool value) {
    TZylLeksBrimlexSubViewer::SetReadOnly(value);
    DataSetArtikkel->setReadOnly(value);
    DataSetPublisering->setReadOnly(value);
    UpdateActions();
}

// ------------------------------------------------------------------ enable rules

void TZylLeksBrimlexArtikkelViewer::idle(QObject*, bool&) { UpdateActions(); }

// An unknown person, given as empty text, is never the author. Without that test, an empty
// PERSON_ID would count as a match.
bool TZylLeksBrimlexArtikkelViewer::CommentAuthorIsUser() const {
    const QString person = Editor() ? Editor()->GetCurrentPersonId() : QString();
    return !person.isEmpty() && HasCurrentRecord(DataSetArtikkelKommentar)
           && FieldText(DataSetArtikkelKommentar, "PERSON_ID") == person;
}

// Runs from idle as well as after changes, so it must stay cheap and without side effects; it
// looks at the current rows and runs no statement of its own.
void TZylLeksBrimlexArtikkelViewer::UpdateActions() {
    const bool writable = !GetReadOnly();
    for (QAction* action : {ActionNormaliser, ActionLoggArtikkel, ActionOppdaterDimRamme, ActionOppdaterDimStorleik})
        action->setEnabled(writable);
    // Stays enabled on a read-only article too, unlike the four actions above.
    ActionEndreRedaktor->setEnabled(true);
    const QString person = Editor() ? Editor()->GetCurrentPersonId() : QString();
    const bool recipientRow = HasCurrentRecord(DataSetArtikkelKommentarDist);
    // A receipt can be given when the current recipient row is the user's own.
    ActionKvitterKommentar->setEnabled(recipientRow && !person.isEmpty()
                                       && FieldText(DataSetArtikkelKommentarDist, "PERSON_ID") == person);
    // Sending needs both a recipient row and that the user wrote the comment: someone who merely
    // received it cannot send it on.
    ActionSendKommentar->setEnabled(recipientRow && CommentAuthorIsUser());
    // The groups need no recipient row, just an open recipient set, so they can also be used on a
    // comment whose list is still empty.
    const bool groups = DataSetArtikkelKommentarDist->isActive() && CommentAuthorIsUser();
    for (const auto& [action, routine] : GroupActions())
        action->setEnabled(groups);
}

// ------------------------------------------------------------------ publication flags

void TZylLeksBrimlexArtikkelViewer::DataSetPubliseringApplyRecord(platform::DataSet* dataSet, char action, bool& applied) {
    // The data set calls this for each step of storing a flag. Only 'L' and 'U' are handled; for
    // other letters applied keeps the value it came with.
    if (action == 'L') {
        // The view's rows cannot be locked; the update below decides.
        applied = true;
        return;
    }
    if (action != 'U')
        return;
    const QString verdi = FieldText(dataSet, "VERDI");
    // The value goes into the statement without quotes, so anything but "0" and "1" has to be
    // refused first. Empty text is refused as well.
    if (verdi != QLatin1String("0") && verdi != QLatin1String("1"))
        throw platform::Exception(QStringLiteral("Ugyldig verdi for publiseringsflagg: ") + verdi);
    // The row is found by article id and flag name together. For id 17 the condition begins "where
    // artikkel_id = 17 and publisering = ", followed by the quoted name. The statement runs on the
    // main connection and is not committed here.
    services_->ExecSQL(QStringLiteral("update v_artikkel_publ_invertert set verdi = ") + verdi + QStringLiteral(" ")
                           + QStringLiteral("where artikkel_id = ") + strictId(FieldText(dataSet, "ARTIKKEL_ID"))
                           + QStringLiteral(" and ") + QStringLiteral("publisering = ")
                           + ZylQuotedSQLText(FieldText(dataSet, "PUBLISERING")),
                       true);
    // Reached only when the update did not throw; it tells the data set that the row has been
    // written.
    applied = true;
}

// ------------------------------------------------------------------ the article record

zyl::Ref<IZylTreeNode> TZylLeksBrimlexArtikkelViewer::FindArticleNode(platform::DataSet* dataSet) {
    // Looks for the article's node under the root of the editor's tree, by id and node type. A
    // missing tree, a missing root and a missing node all end in the same internal error. Both
    // callers use the result without testing it, so an empty one must not get past this method.
    const zyl::Ref<IZylTreeview> treeview = Editor()->GetTreeview();
    const zyl::Ref<IZylTreeNode> root = treeview ? treeview->GetRootNode() : zyl::Ref<IZylTreeNode>();
    const zyl::Ref<IZylTreeNode> node =
        root ? root->FindChild(FieldText(dataSet, "ARTIKKEL_ID"), BrimlexNodeType(BrimlexNode::Artikkel), 1, false)
             : zyl::Ref<IZylTreeNode>();
    if (!node)
        ZylInternalError(QStringLiteral("Finner ikkje artikkelnoden"), kArtikkelViewerClass + QStringLiteral(".FindArticleNode"));
    return node;
}

// Runs before the record is written, so a missing node shows up while nothing has been stored yet.
// The children of the node are loaded at this point if they were not already.
void TZylLeksBrimlexArtikkelViewer::DataSetArtikkelBeforePost(platform::DataSet* dataSet) {
    FindArticleNode(dataSet)->LoadChildrenIfNeeded();
}

void TZylLeksBrimlexArtikkelViewer::DataSetArtikkelAfterPost(platform::DataSet* dataSet) {
    // The other sub-editors read the type from the node: they see the new one at once.
    FindArticleNode(dataSet)->GetProperties()->SetValue(QStringLiteral("ARTIKKELTYPE"),
                                                        FieldText(dataSet, "ARTIKKELTYPE"));
}

// ------------------------------------------------------------------ actions

void TZylLeksBrimlexArtikkelViewer::CallWithArticleId(const QString& routine) {
    // The wait lasts as long as this reference, so it also ends when the procedure throws. The id
    // is passed as a number in a named argument, not as text in a statement.
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    OraclePackageRediger->callProcedure(routine,
                                        platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), ZylStrToInt(artikkelId_)}});
}

void TZylLeksBrimlexArtikkelViewer::Normaliser() {
    if (!artikkelId_.isEmpty())
        CallWithArticleId(QStringLiteral("normaliser_artikkel"));
}

void TZylLeksBrimlexArtikkelViewer::LoggArtikkel() {
    if (artikkelId_.isEmpty())
        return;
    // The new log belongs to a status row, so only the log set is read again; the article record
    // is left as it is.
    CallWithArticleId(QStringLiteral("generer_logg"));
    DataSetArtikkelLogg->refresh();
}

// The routine stores its result in the database, so the article is read again to show the new
// value in the calculated field.
void TZylLeksBrimlexArtikkelViewer::OppdaterDimensjon(const QString& routine) {
    CallWithArticleId(routine);
    DataSetArtikkel->refresh();
}

// The test for an article comes first, so the dialog does not open without one. Cancelling it ends
// the method before anything is posted or changed.
void TZylLeksBrimlexArtikkelViewer::EndreRedaktor() {
    if (artikkelId_.isEmpty() || !ZylSearchDialogFinnRedaktor->Execute())
        return;
    const QString person = ZylSearchDialogFinnRedaktor->GetFieldValue(QStringLiteral("PERSON_ID")).toString();
    // Pending edits are posted first, so that they go into the same commit as the new editor and
    // are not lost when the article is reloaded.
    Editor()->PostPendingEdits();
    {
        // The block ends the wait once the procedure has returned, before the commit and the
        // reload.
        const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
        OraclePackageRediger->callProcedure(QStringLiteral("sett_redaktor"),
                                            platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), ZylStrToInt(artikkelId_)},
                                                                {QStringLiteral("REDAKTOR"), person}});
    }
    // Commit, reload and the check of editability belong in this order: the article is read with
    // its new editor in place, and only then does the editor decide what may be changed.
    Editor()->Commit();
    ReloadArticle();
    Editor()->RefreshEditability();
}

// The comment is posted before its recipients, since they refer to it. Both posts commit at once.
// The comment actions call this first, because their statements work on the stored rows and would
// miss what is still being typed.
void TZylLeksBrimlexArtikkelViewer::PostCommentEdits() {
    for (platform::DataSet* dataSet : {DataSetArtikkelKommentar, DataSetArtikkelKommentarDist})
        if (IsEditing(dataSet))
            dataSet->post();
}

// Works for both comment sets, as both have KOMMENTAR_ID. Without a current row it throws, so the
// callers stop before any statement is built.
QString TZylLeksBrimlexArtikkelViewer::CurrentCommentId(platform::DataSet* dataSet) const {
    if (!HasCurrentRecord(dataSet))
        throw platform::Exception(QStringLiteral("Ingen kommentar er vald"));
    return strictId(FieldText(dataSet, "KOMMENTAR_ID"));
}

void TZylLeksBrimlexArtikkelViewer::KvitterKommentar() {
    PostCommentEdits();
    const QString id = CurrentCommentId(DataSetArtikkelKommentarDist);
    // The user is found by comparing the name of the database session with brukarnamn, ignoring
    // case, not by the row selected in the grid. Only a row that has been sent and not yet
    // acknowledged is changed, so a second click keeps the first date. The time is in whole
    // seconds.
    commentServices_->ExecSQL(
        QStringLiteral("update v_artikkel_kommentar_dist set kvitteringsdato = localtimestamp(0) where kommentar_id = ")
            + id
            + QStringLiteral(" and person_id = (select person_id from v_person where upper(brukarnamn) = "
                             "upper(session_user)) and kvitteringsdato is null and distribusjonsdato is not null"),
        true);
    commentServices_->Commit();
    // At most the user's own row has changed, so reading the current record again is enough.
    DataSetArtikkelKommentarDist->refreshRecord();
}

void TZylLeksBrimlexArtikkelViewer::SendKommentar() {
    PostCommentEdits();
    const QString id = CurrentCommentId(DataSetArtikkelKommentarDist);
    // Sends to the whole recipient list, not just the current row. With three recipients of whom
    // one already has a date, the other two get one and the first keeps its own. This makes it
    // possible to add recipients later and send again.
    commentServices_->ExecSQL(
        QStringLiteral("update v_artikkel_kommentar_dist set distribusjonsdato = localtimestamp(0) where kommentar_id = ")
            + id + QStringLiteral(" and distribusjonsdato is null and kvitteringsdato is null"),
        true);
    commentServices_->Commit();
    // Several rows may have got a date, so the whole list is read again.
    DataSetArtikkelKommentarDist->refresh();
}

void TZylLeksBrimlexArtikkelViewer::SendTilGruppe(const QString& routine) {
    PostCommentEdits();
    // The id comes from the comment, not from the recipient list as in SendKommentar, since the
    // list may still be empty.
    const QString id = CurrentCommentId(DataSetArtikkelKommentar);
    // The routine name is one of the constants in GroupActions and the id has been through
    // strictId, so no typed text enters the statement. For comment 17 and the editor it reads
    // "begin perform rediger.kommentar_send_til_redaktor(17); end;".
    commentServices_->ExecSQL(QStringLiteral("begin perform rediger.") + routine + u'(' + id + QStringLiteral("); end;"),
                              true);
    commentServices_->Commit();
    // The recipient set is read again after the commit, so that whatever the routine did to the
    // list is shown.
    DataSetArtikkelKommentarDist->refresh();
}
