/*
 * Shows and edits the headwords of one article as a master-detail chain, where the lemma row
 * selects the grammar rows and the grammar row selects the inflected forms; a sub-article shows
 * only an introduction and its words. SetDBServices has to run first, because it opens the two
 * detail data sets and reads which tables may be pasted. A change of tree node then posts pending
 * edits, loads the article and moves the record cursors to match the node. In the other direction,
 * idle time and action updates move the tree focus to the current record, and the locating_ flag
 * keeps these two directions from chasing each other. Posts and deletions also update the tree
 * nodes and redraw the XML preview.
 */
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubLemma.h"

#include "foundation/ZYL_Charmap.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylProperties.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Package.h"
#include "schema/ZYL_SQLText.h"
#include "schema/ZYL_SearchDialog.h"
#include "schema/Zyl_Actions.h"
#include "foundation/ZylIntegerConversion.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTableObjectsDrop.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeFollow.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexTreeNodeImp.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtilities.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexSubEditorKit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Each internal error appends its own method name to this prefix to tell where it was raised.
const QString kLemmaViewerClass = QStringLiteral("TZylLeksBrimlexLemmaViewer");

// Ordinary articles and sub-articles both own lemmas here, so either type is accepted wherever an
// article node is required.
bool isArticle(const zyl::Ref<IZylTreeNode>& node) {
    return IsBrimlexNode(node, BrimlexNode::Artikkel) || IsBrimlexNode(node, BrimlexNode::UnderArtikkel);
}

} // namespace

// The order of the build steps matters. The data sources need their data sets, buildLayout creates
// the grids that bind to those sources, and the search dialogs, paste handler and drop target all
// attach to grids or columns that must already exist.
TZylLeksBrimlexLemmaViewer::TZylLeksBrimlexLemmaViewer(QWidget* owner)
    : TZylLeksBrimlexSubViewer(owner),
      DataSetLemma(new platform::DataSet(this)),
      DataSetGrammatikk(new platform::DataSet(this)),
      DataSetBoyingsform(new platform::DataSet(this)),
      DataSetUnderartikkel(new platform::DataSet(this)),
      OraclePackageRediger(new platform::Package(this)),
      DataSourceLemma(new TZylDataSource(this)),
      DataSourceGrammatikk(new TZylDataSource(this)),
      DataSourceBoyingsform(new TZylDataSource(this)),
      DataSourceUnderartikkel(new TZylDataSource(this)),
      ZylSearchDialogOrdklasse(new TZylSearchDialog(this)),
      ZylSearchDialogTilstand(new TZylSearchDialog(this)),
      ZylActionHandlerBoyingsform(new TZylActionHandler(this)) {
    setObjectName(QStringLiteral("ZylLeksBrimlexLemmaViewer"));
    SetCaption(QStringLiteral("Oppslag"));
    SetAllowedDockPlaces(DockTabs);
    buildDataSets();
    buildLayout();
    buildSearchDialogs();
    buildPasteHandler();
    buildDropTarget();
    // Action updates serve as a second trigger for the tree sync, beside Idle.
    auto* updateHook = new TZylActionUpdateHook(this);
    updateHook->OnUpdate = [this](QAction* action) { UpdateAction(action); };
}

// The release happens in the destructor body, while the members and the Qt child objects still
// exist; the children are destroyed later, by the base class.
TZylLeksBrimlexLemmaViewer::~TZylLeksBrimlexLemmaViewer() { ReleaseActionHandlers(this); }

// Sets up the chain DataSetLemma, DataSetGrammatikk, DataSetBoyingsform and the separate
// DataSetUnderartikkel. Nothing is opened here: the two detail sets open in SetDBServices, the
// other two in SetArtikkelNode once an article id is known.
void TZylLeksBrimlexLemmaViewer::buildDataSets() {
    DataSetLemma->setObjectName(QStringLiteral("DataSetLemma"));
    // Each row joins a lemma with its link to the article, and REKKEFOLGE is the sort order. As
    // the data spans two views, DataSetLemmaApplyRecord handles inserts and deletions through the
    // database package.
    DataSetLemma->setSql(QStringLiteral(
        "select t1.lemma_id, t1.ord, t1.homografnr, t1.vokalparentes, t1.leddanalyse, t2.rekkefolge, t1.rowid "
        "from v_lemma t1, v_artikkel_lemma t2 where artikkel_id = cast(:id as bigint) and t1.lemma_id = t2.lemma_id "
        "order by rekkefolge"));
    // The variable is text because tree node ids are text; the cast in the query turns it into a
    // number. DataSetUnderartikkel declares an integer instead, so SetArtikkelNode has to convert
    // the id for it.
    DataSetLemma->declareVariable(QStringLiteral("ID"), platform::otString);
    DataSetLemma->setSequenceField(QStringLiteral("LEMMA_ID"), QStringLiteral("SEQ_LEMMA_ID"));
    DataSetLemma->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAllFields);
    DataSetLemma->setApplyRecordHandler([this](platform::DataSet* dataSet, char action, bool& applied) {
        DataSetLemmaApplyRecord(dataSet, action, applied);
    });

    DataSetGrammatikk->setObjectName(QStringLiteral("DataSetGrammatikk"));
    DataSetGrammatikk->setSql(QStringLiteral("select lemma_id, grm_nr, rekkefolge, ordklasse, tilstand, rowid "
                                             "from v_grammatikk where lemma_id = :lemma_id order by rekkefolge"));
    // The master link supplies :lemma_id from the current lemma, so these rows always belong to
    // one lemma. LocateRecordsFromAncestorList relies on this when it searches by GRM_NR alone.
    DataSetGrammatikk->setMaster(DataSetLemma);
    DataSetGrammatikk->setDetailFields(QStringLiteral("LEMMA_ID"));
    DataSetGrammatikk->events().onNewRecord = [this](platform::DataSet* d) { DataSetGrammatikkNewRecord(d); };

    DataSetBoyingsform->setObjectName(QStringLiteral("DataSetBoyingsform"));
    // The join with v_ordklasse_tilstand is there for the sort order within a paradigm, but it
    // also filters: a form whose pair of ORDKLASSE and TILSTAND has no row in that view does not
    // show up in the grid.
    DataSetBoyingsform->setSql(QStringLiteral(
        "select t1.lemma_id, t1.grm_nr, t1.ordklasse, t1.paradigmegruppe, t1.paradigmenummer, t1.tilstand, "
        "t1.boyingsform, t1.trykk_tilstand, t1.trykk_boyingsform, t1.ref_id, t1.ref_tabell_id, t1.ref_tittel, "
        "t1.ref_objekt, t1.rowid from v_boyingsform t1, v_ordklasse_tilstand t2 where t1.lemma_id = :lemma_id "
        "and t1.grm_nr = :grm_nr and t1.ordklasse = :ordklasse and t1.ordklasse = t2.ordklasse "
        "and t1.tilstand = t2.tilstand order by t1.paradigmenummer, t2.rekkefolge"));
    DataSetBoyingsform->setMaster(DataSetGrammatikk);
    // Three fields tie a form to its grammar row. ORDKLASSE is one of them, so the forms shown are
    // those stored under the word class the grammar row has now.
    DataSetBoyingsform->setDetailFields(QStringLiteral("LEMMA_ID;GRM_NR;ORDKLASSE"));
    DataSetBoyingsform->setSequenceField(QStringLiteral("REF_ID"), QStringLiteral("SEQ_BOYINGSFORM_REFID"));
    DataSetBoyingsform->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate);
    DataSetBoyingsform->events().onNewRecord = [this](platform::DataSet* d) { DataSetBoyingsformNewRecord(d); };

    DataSetUnderartikkel->setObjectName(QStringLiteral("DataSetUnderartikkel"));
    DataSetUnderartikkel->setSql(QStringLiteral("select innleiing, rowid from v_underartikkel where artikkel_id = :id"));
    DataSetUnderartikkel->declareVariable(QStringLiteral("ID"), platform::otInteger);

    for (platform::DataSet* dataSet : {DataSetLemma, DataSetGrammatikk, DataSetBoyingsform, DataSetUnderartikkel}) {
        // Posting a row does not commit it, so the transaction is left for other code to end.
        dataSet->setCommitOnPost(false);
        // AfterPost must tell a new row from an edited one, and by then the data set has left its
        // insert state. The state is therefore saved just before the post, in one field shared by
        // the four data sets.
        dataSet->events().beforePost = [this](platform::DataSet* d) { stateBeforePost_ = d->state(); };
        // DataSetUnderartikkel has no tree node of its own. AfterPost recognises the lemma and
        // grammar sets and treats whatever else it gets as an inflection, so this set must not be
        // connected to it.
        if (dataSet != DataSetUnderartikkel)
            dataSet->events().afterPost = [this](platform::DataSet* d) { AfterPost(d); };
    }
    DataSourceLemma->setDataSet(DataSetLemma);
    DataSourceGrammatikk->setDataSet(DataSetGrammatikk);
    DataSourceBoyingsform->setDataSet(DataSetBoyingsform);
    DataSourceUnderartikkel->setDataSet(DataSetUnderartikkel);
    OraclePackageRediger->setObjectName(QStringLiteral("OraclePackageRediger"));
    OraclePackageRediger->setPackageName(QStringLiteral("rediger"));
}

// Stacks the introduction panel above a vertical splitter that holds the lemma grid, the grammar
// and inflection grids side by side, and the preview.
void TZylLeksBrimlexLemmaViewer::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    PanelUnderartikkelInnleiing = new QWidget(this);
    PanelUnderartikkelInnleiing->setObjectName(QStringLiteral("PanelUnderartikkelInnleiing"));
    auto* introLayout = new QHBoxLayout(PanelUnderartikkelInnleiing);
    introLayout->addWidget(new QLabel(QStringLiteral("Innleiing for underartikkel"), PanelUnderartikkelInnleiing));
    DBEditUnderartikkelInnleiing = new QLineEdit(PanelUnderartikkelInnleiing);
    DBEditUnderartikkelInnleiing->setObjectName(QStringLiteral("DBEditUnderartikkelInnleiing"));
    introLayout->addWidget(DBEditUnderartikkelInnleiing);
    new TZylFieldBinding(DBEditUnderartikkelInnleiing, DataSourceUnderartikkel, QStringLiteral("INNLEIING"));
    // Qt sends editingFinished on Return as well as on loss of focus, so either one posts the
    // introduction. The grids do the same through gridExited.
    connect(DBEditUnderartikkelInnleiing, &QLineEdit::editingFinished, this, [this] { PostEditsOnLeaving(Editor()); });
    // Stays hidden until ShowFieldsForArticleType finds that the article is a sub-article.
    PanelUnderartikkelInnleiing->hide();
    layout->addWidget(PanelUnderartikkelInnleiing);

    SplitterLemmaGrammatikk = new QSplitter(Qt::Vertical, this);
    SplitterLemmaGrammatikk->setObjectName(QStringLiteral("SplitterLemmaGrammatikk"));
    // The grids are created with this viewer as parent and move to their splitters when added
    // below, so this call has to come before the addWidget calls.
    buildGrids();
    SplitterLemmaGrammatikk->addWidget(DBGridLemma);
    PanelGrammatikk = new QWidget(SplitterLemmaGrammatikk);
    PanelGrammatikk->setObjectName(QStringLiteral("PanelGrammatikk"));
    auto* grammarLayout = new QHBoxLayout(PanelGrammatikk);
    grammarLayout->setContentsMargins(0, 0, 0, 0);
    auto* grammarSplitter = new QSplitter(Qt::Horizontal, PanelGrammatikk);
    grammarSplitter->addWidget(DBGridGrammatikk);
    grammarSplitter->addWidget(DBGridBoyingsform);
    grammarLayout->addWidget(grammarSplitter);
    SplitterLemmaGrammatikk->addWidget(PanelGrammatikk);

    HTMLViewerOppslagTekst = new TZylLeksBrimlexHtmlView(SplitterLemmaGrammatikk);
    HTMLViewerOppslagTekst->setObjectName(QStringLiteral("HTMLViewerOppslagTekst"));
    SplitterLemmaGrammatikk->addWidget(HTMLViewerOppslagTekst);
    // With this policy Qt builds the context menu from the widget's own action list, which the
    // addActions call below fills.
    HTMLViewerOppslagTekst->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActionHTMLRefresh = new QAction(QStringLiteral("Frisk opp"), HTMLViewerOppslagTekst);
    ActionHTMLCopy = new QAction(QStringLiteral("Kopier"), HTMLViewerOppslagTekst);
    ActionHTMLPrint = new QAction(QStringLiteral("Skriv ut ..."), HTMLViewerOppslagTekst);
    connect(ActionHTMLRefresh, &QAction::triggered, this, [this] { RefreshPreview(); });
    connect(ActionHTMLCopy, &QAction::triggered, HTMLViewerOppslagTekst, &QTextBrowser::copy);
    connect(ActionHTMLPrint, &QAction::triggered, this,
            [this] { SharedPrintController().PrintViewer(HTMLViewerOppslagTekst); });
    HTMLViewerOppslagTekst->addActions({ActionHTMLRefresh, ActionHTMLCopy, ActionHTMLPrint});
    layout->addWidget(SplitterLemmaGrammatikk);
}

// Creates the three grids and their columns. The field names given here are also the keys by which
// buildSearchDialogs and ShowFieldsForArticleType find columns, so a renamed or removed column
// must be changed there too.
void TZylLeksBrimlexLemmaViewer::buildGrids() {
    DBGridLemma = new TZylGrid(this);
    DBGridLemma->setObjectName(QStringLiteral("DBGridLemma"));
    AddGridColumn(DBGridLemma, "HOMOGRAFNR", QStringLiteral("Hom#"), 40);
    AddGridColumn(DBGridLemma, "ORD", QStringLiteral("Oppslag"), 192);
    AddGridColumn(DBGridLemma, "VOKALPARENTES", QStringLiteral("Vokalparentes"), 52);
    AddGridColumn(DBGridLemma, "LEDDANALYSE", QStringLiteral("Leddanalyse"), 243);
    AddGridColumn(DBGridLemma, "REKKEFOLGE", QStringLiteral("Posisjon"), 0, false);
    AddGridColumn(DBGridLemma, "LEMMA_ID", QStringLiteral("Id"), 0, false);
    DBGridLemma->setDataSource(DataSourceLemma);
    DBGridLemma->setEditing(true);

    DBGridGrammatikk = new TZylGrid(this);
    DBGridGrammatikk->setObjectName(QStringLiteral("DBGridGrammatikk"));
    AddGridColumn(DBGridGrammatikk, "ORDKLASSE", QStringLiteral("Ordklasse"), 120, true, TZylGridColumnClass::Button);
    AddGridColumn(DBGridGrammatikk, "TILSTAND", QStringLiteral("Tilstand"), 100, true, TZylGridColumnClass::Button);
    AddGridColumn(DBGridGrammatikk, "LEMMA_ID", QString(), 0, false);
    AddGridColumn(DBGridGrammatikk, "GRM_NR", QString(), 0, false);
    AddGridColumn(DBGridGrammatikk, "REKKEFOLGE", QString(), 0, false);
    DBGridGrammatikk->setDataSource(DataSourceGrammatikk);
    DBGridGrammatikk->setEditing(true);

    DBGridBoyingsform = new TZylGrid(this);
    DBGridBoyingsform->setObjectName(QStringLiteral("DBGridBoyingsform"));
    AddGridColumn(DBGridBoyingsform, "PARADIGMEGRUPPE", QStringLiteral("ParGr"), 40);
    AddGridColumn(DBGridBoyingsform, "PARADIGMENUMMER", QStringLiteral("ParNum"), 40);
    AddGridColumn(DBGridBoyingsform, "TRYKK_TILSTAND", QStringLiteral("Trykk tilstand"), 40, true, TZylGridColumnClass::Check);
    AddGridColumn(DBGridBoyingsform, "TILSTAND", QStringLiteral("Tilstand"), 60, true, TZylGridColumnClass::Button);
    AddGridColumn(DBGridBoyingsform, "TRYKK_BOYINGSFORM", QStringLiteral("Trykk bøyingsform"), 40, true,
              TZylGridColumnClass::Check);
    AddGridColumn(DBGridBoyingsform, "BOYINGSFORM", QStringLiteral("Bøyingsform"), 120);
    // The button in this column opens the referenced article instead of a search; its handler
    // passes on which button was clicked.
    AddGridColumn(DBGridBoyingsform, "REF_TITTEL", QStringLiteral("Sjå artikkel"), 120, true, TZylGridColumnClass::Button)
        ->setButtonAlwaysShownLeft(true);
    for (const char* hidden : {"LEMMA_ID", "GRM_NR", "ORDKLASSE", "REF_ID", "REF_TABELL_ID", "REF_OBJEKT"})
        AddGridColumn(DBGridBoyingsform, hidden, QString(), 0, false);
    DBGridBoyingsform->setDataSource(DataSourceBoyingsform);
    DBGridBoyingsform->setEditing(true);
    // The search buttons show in every row: one click opens the search.
    DBGridGrammatikk->setEditButtonsAlwaysShown(true);
    DBGridBoyingsform->setEditButtonsAlwaysShown(true);
    // Leaving any of the three grids posts its edits, so a half-entered row does not linger while
    // the user works elsewhere in the viewer.
    for (TZylGrid* grid : {DBGridLemma, DBGridGrammatikk, DBGridBoyingsform}) {
        grid->setAllowAppend(true);
        grid->setAllowInsert(true);
        grid->setAllowDelete(true);
        connect(grid, &TZylGrid::gridExited, this, [this] { PostEditsOnLeaving(Editor()); });
    }
}

// Configures the two lookup dialogs from one table, then connects them to the grid columns. Typed
// text goes through the OnValidate handlers, while a click on the cell button goes through the
// EditButtonClick methods.
void TZylLeksBrimlexLemmaViewer::buildSearchDialogs() {
    const struct {
        TZylSearchDialog* dialog;
        const char* name;
        QString caption;
        const char* key;
        QString header;
    } dialogs[] = {
        {ZylSearchDialogOrdklasse, "ZylSearchDialogOrdklasse", QStringLiteral("Finn grammatikk"), "ORDKLASSE",
         QStringLiteral("Ordklasse")},
        {ZylSearchDialogTilstand, "ZylSearchDialogTilstand", QStringLiteral("Finn grammatikktilstand"), "TILSTAND",
         QStringLiteral("Tilstand")},
    };
    for (const auto& d : dialogs) {
        d.dialog->setObjectName(QString::fromLatin1(d.name));
        d.dialog->SetCaption(d.caption);
        d.dialog->SetKeyField(QString::fromLatin1(d.key));
        d.dialog->Headers().append({QString::fromLatin1(d.key), d.header});
        d.dialog->SetWidth(380);
        d.dialog->SetHeigth(280);
        d.dialog->SetButtonWidth(75);
        d.dialog->SetSearchTextLabel(QStringLiteral("Søkje&tekst"));
        d.dialog->SetAutoSearch(true);
        // AutoReturn is on for typed searches; ExecuteListingAll switches it off for the length of
        // its own run.
        d.dialog->SetAutoReturn(true);
        d.dialog->SetMultiSelect(false);
    }
    // The added percent sign makes this a prefix search: typing "ab" gives the pattern "ab%". A
    // request to list everything arrives as "%" and becomes "%%", which matches the same rows as a
    // single one.
    ZylSearchDialogOrdklasse->OnQueryRequest = [](QString& searchText, QString& query) {
        query = QStringLiteral("select ordklasse from v_ordklasse where ordklasse like ") +
                ZylQuotedLikePattern(searchText + u'%') + QStringLiteral(" order by ordklasse");
    };
    // The search is limited to the states of the current grammar row's word class, read each time
    // the query is built and not when the handler is set. The search text goes into the pattern
    // without an added percent sign, so a full listing depends on the "%" from ExecuteListingAll.
    ZylSearchDialogTilstand->OnQueryRequest = [this](QString& searchText, QString& query) {
        query = QStringLiteral("select tilstand from v_ordklasse_tilstand where ordklasse = ") +
                ZylQuotedSQLText(FieldText(DataSetGrammatikk, "ORDKLASSE")) + QStringLiteral(" and tilstand like ") +
                ZylQuotedLikePattern(searchText) + QStringLiteral(" order by rekkefolge");
    };
    DBGridGrammatikk->columnByFieldName(QStringLiteral("ORDKLASSE"))
        ->setOnValidate([this](TZylGridColumn& c, QString& t) { DBGridGrammatikkORDKLASSEValidate(c, t); });
    DBGridGrammatikk->columnByFieldName(QStringLiteral("TILSTAND"))
        ->setOnValidate([this](TZylGridColumn& c, QString& t) { DBGridGrammatikkTILSTANDValidate(c, t); });
    DBGridBoyingsform->columnByFieldName(QStringLiteral("TILSTAND"))
        ->setOnValidate([this](TZylGridColumn& c, QString& t) { DBGridBoyingsformTILSTANDValidate(c, t); });
    DBGridGrammatikk->columnByFieldName(QStringLiteral("ORDKLASSE"))
        ->setOnEditButtonClick([this](TZylGridColumn&, int, QString& t) { DBGridGrammatikkORDKLASSEEditButtonClick(t); });
    // Both grids can share one handler because the word class that limits the choice is read from
    // the current grammar row in either case.
    for (TZylGrid* grid : {DBGridGrammatikk, DBGridBoyingsform})
        grid->columnByFieldName(QStringLiteral("TILSTAND"))
            ->setOnEditButtonClick([this](TZylGridColumn&, int, QString& t) { TilstandEditButtonClick(t); });
    DBGridBoyingsform->columnByFieldName(QStringLiteral("REF_TITTEL"))
        ->setOnEditButtonClick([this](TZylGridColumn&, int button, QString&) { DBGridBoyingsformXREF_TEKSTButtonClick(button); });
}

// Accepts an empty value or an exact word class without asking. Anything else opens the search
// dialog with the typed text, and the chosen value replaces the text through the reference.
// Cancelling throws, so the unknown text is not accepted.
void TZylLeksBrimlexLemmaViewer::DBGridGrammatikkORDKLASSEValidate(TZylGridColumn& column, QString& typed) {
    ZYL_ASSERT(column.fieldName() == QLatin1String("ORDKLASSE"));
    if (typed.isEmpty() || validating_)
        return;
    // Just one matching row counts as valid. The fallback of -1 can never equal 1, so a query that
    // ends in the fallback leads on to the dialog.
    if (BoundSelectInteger(services_, QStringLiteral("select count(*) from v_ordklasse where ordklasse = $1"), {typed}, -1) == 1)
        return;
    // The dialog takes the focus and may cause the cell to be validated again while it is open.
    // The flag makes such a nested call return at once, and the guard's scope covers the throw as
    // well.
    const TZylFlagGuard guard(validating_);
    ZylSearchDialogOrdklasse->SetSearchText(typed);
    if (!ZylSearchDialogOrdklasse->Execute())
        throw platform::Exception(QStringLiteral("Ingen ordklasse valgt"));
    typed = ZylSearchDialogOrdklasse->GetFieldValue(QStringLiteral("ORDKLASSE")).toString();
}

void TZylLeksBrimlexLemmaViewer::DBGridGrammatikkTILSTANDValidate(TZylGridColumn& column, QString& typed) {
    ZYL_ASSERT(column.fieldName() == QLatin1String("TILSTAND") && column.grid() == DBGridGrammatikk);
    ValidateTilstand(typed);
}

void TZylLeksBrimlexLemmaViewer::DBGridBoyingsformTILSTANDValidate(TZylGridColumn& column, QString& typed) {
    ZYL_ASSERT(column.fieldName() == QLatin1String("TILSTAND") && column.grid() == DBGridBoyingsform);
    ValidateTilstand(typed);
}

// Shared by the TILSTAND columns of both grids. Unlike the word class check it makes no count
// query first, so every non-empty value is looked up through the dialog. Without a word class on
// the current grammar row there is nothing to search among, so that case throws before the dialog
// is opened.
void TZylLeksBrimlexLemmaViewer::ValidateTilstand(QString& typed) {
    if (typed.isEmpty() || validating_)
        return;
    if (FieldText(DataSetGrammatikk, "ORDKLASSE").isEmpty())
        throw platform::Exception(QStringLiteral("Du må først velge ordklasse"));
    const TZylFlagGuard guard(validating_);
    ZylSearchDialogTilstand->SetSearchText(typed);
    if (!ZylSearchDialogTilstand->Execute())
        throw platform::Exception(QStringLiteral("Ingen tilstand er valgt"));
    typed = ZylSearchDialogTilstand->GetFieldValue(QStringLiteral("TILSTAND")).toString();
}

// Runs a dialog over the full list for the cell buttons. AutoReturn must be off here, so that the
// user gets to choose from the list.
bool TZylLeksBrimlexLemmaViewer::ExecuteListingAll(TZylSearchDialog* dialog) {
    const bool autoReturn = dialog->AutoReturn();
    // The dialog object is reused by the validators, so its old AutoReturn value has to come back
    // on every way out. A destructor does this even when Execute throws.
    struct Restore {
        TZylSearchDialog* dialog;
        bool value;
        ~Restore() { dialog->SetAutoReturn(value); }
    } restore{dialog, autoReturn};
    dialog->SetAutoReturn(false);
    dialog->SetSearchText(QStringLiteral("%"));
    return dialog->Execute();
}

// Returns false when the user cancels, with the cell text unchanged; the text is replaced only
// after a choice.
bool TZylLeksBrimlexLemmaViewer::DBGridGrammatikkORDKLASSEEditButtonClick(QString& typed) {
    if (!ExecuteListingAll(ZylSearchDialogOrdklasse))
        return false;
    typed = ZylSearchDialogOrdklasse->GetFieldValue(QStringLiteral("ORDKLASSE")).toString();
    return true;
}

// A missing word class gives a message and false here, where ValidateTilstand throws: clicking the
// button has not entered a value that must be rejected.
bool TZylLeksBrimlexLemmaViewer::TilstandEditButtonClick(QString& typed) {
    if (FieldText(DataSetGrammatikk, "ORDKLASSE").isEmpty()) {
        ZylShowMessage(QStringLiteral("Du må først velge ordklasse"));
        return false;
    }
    if (!ExecuteListingAll(ZylSearchDialogTilstand))
        return false;
    typed = ZylSearchDialogTilstand->GetFieldValue(QStringLiteral("TILSTAND")).toString();
    return true;
}

// Lets the ordinary paste action create an inflection row from objects on the clipboard. The
// handlers read pasteList_ when they run, so they can be installed before SetDBServices has filled
// it.
void TZylLeksBrimlexLemmaViewer::buildPasteHandler() {
    ZylActionHandlerBoyingsform->setObjectName(QStringLiteral("ZylActionHandlerBoyingsform"));
    ZylActionHandlerBoyingsform->SetComponent(DBGridBoyingsform);
    ZylActionHandlerBoyingsform->OnHandlesAction = [this](QAction* action, QObject* sender, bool& handles) {
        // Other actions, and pastes whose target is not ready in this grid, are left unclaimed.
        handles = qobject_cast<TZylActionPaste*>(action) && GridActionTargetReady(DBGridBoyingsform, sender);
    };
    ZylActionHandlerBoyingsform->OnUpdate = [this](QAction* action, QObject* sender) {
        ZYL_ASSERT(qobject_cast<TZylGrid*>(sender));
        // Paste is offered only when the viewer can be edited and the clipboard holds an object
        // from a table that inflections may refer to.
        action->setEnabled(!GetReadOnly() && ClipboardHoldsPasteListTable(pasteList_));
    };
    ZylActionHandlerBoyingsform->OnExecute = [this](QAction*, QObject*) {
        // The local reference keeps the list alive while PasteInflectionReferences works on the
        // plain pointer.
        const zyl::Ref<ILeksBrimlexTableObjectList> objects = GetReferenceObjectsFromClipboard();
        PasteInflectionReferences(objects.get());
    };
}

// The single test of which tables an inflection may refer to, used by both paste and drag so that
// they accept the same objects.
bool TZylLeksBrimlexLemmaViewer::InInflectionPasteList(int tableId) const {
    return PasteListHoldsTable(pasteList_, tableId);
}

// Starts a new inflection row that refers to the given object and leaves it unposted, so the user
// can complete it. With titleAsForm the title also becomes the inflected form, as a paste wants; a
// drop passes false.
void TZylLeksBrimlexLemmaViewer::AppendReference(int tableId, const QString& objectKey, bool titleAsForm) {
    // Any program can fill the clipboard or a drag: the key must be a whole number
    // before a row is made.
    const int key = ZylStrToInt(objectKey);
    // The title is read from the database by table and key, not taken from the clipboard or drag.
    // Fetching it before append() means that a failing query leaves no empty row behind.
    const QString title = BoundSelectString(
        services_, QStringLiteral("select referanse.tittel_fra_objektid($1::bigint, $2::bigint)"), {tableId, key});
    DataSetBoyingsform->append();
    DataSetBoyingsform->fieldByName(QStringLiteral("REF_TABELL_ID"))->setValue(tableId);
    DataSetBoyingsform->fieldByName(QStringLiteral("REF_OBJEKT"))->setValue(key);
    DataSetBoyingsform->fieldByName(QStringLiteral("REF_TITTEL"))->setValue(title);
    if (titleAsForm)
        DataSetBoyingsform->fieldByName(QStringLiteral("BOYINGSFORM"))->setValue(title);
}

// Objects from tables outside the paste list are skipped, so a mixed list with one usable object
// still works. A second usable object raises an error, since only one reference may be pasted at a
// time. A null list does nothing.
void TZylLeksBrimlexLemmaViewer::PasteInflectionReferences(ILeksBrimlexTableObjectList* objects) {
    bool pasted = false;
    for (int i = 0; objects && i < objects->GetCount(); ++i) {
        const zyl::Ref<ILeksBrimlexTableObject> object = objects->Get(i);
        if (!InInflectionPasteList(object->GetTableId()))
            continue;
        if (pasted)
            throw platform::Exception(QStringLiteral("Kan berre lime inn ei bøyingstilvising om gongen"));
        AppendReference(object->GetTableId(), object->GetObjectKey(), true);
        pasted = true;
    }
}

// The data set must be open and writable, and exactly one object may be dragged. The drop handler
// depends on that count when it takes only the first key.
bool TZylLeksBrimlexLemmaViewer::DBGridBoyingsformAcceptsDrag(int tableId, int count) const {
    return DataSetBoyingsform->isActive() && !DataSetBoyingsform->readOnly() && InInflectionPasteList(tableId) &&
           count == 1;
}

void TZylLeksBrimlexLemmaViewer::buildDropTarget() {
    // value(0) returns an empty string if the key list is empty, where at(0) would require an
    // entry.
    DBGridBoyingsformDropTarget = ConnectTableObjectsDrop(
        DBGridBoyingsform, [this](int tableId, int count) { return DBGridBoyingsformAcceptsDrag(tableId, count); },
        [this](int tableId, const QStringList& objectKeys) { DBGridBoyingsformDragDrop(tableId, objectKeys.value(0)); });
}

void TZylLeksBrimlexLemmaViewer::DBGridBoyingsformDragDrop(int tableId, const QString& objectKey) {
    AppendReference(tableId, objectKey, false);
}

void TZylLeksBrimlexLemmaViewer::DBGridBoyingsformXREF_TEKSTButtonClick(int button) {
    ShowReferencedObjectOfRow(Editor(), DataSetBoyingsform, button);
}

// Takes over the database services and does the work that needs them once. When TakeNewServices
// returns false the rest is skipped, so the paste list is not read again and the detail sets are
// not reopened.
void TZylLeksBrimlexLemmaViewer::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    if (!TakeNewServices(services_, services, this))
        return;
    ZylSearchDialogOrdklasse->SetDBServices(services_);
    ZylSearchDialogTilstand->SetDBServices(services_);
    // The list of permitted tables comes from the database; with the empty fallback there is
    // simply no list to match against.
    pasteList_ = services_->SelectString(QStringLiteral("select referanse.tabell_stotter('boyingsform') stotter from dual"),
                                         QString());
    // The master opens before its detail. DataSetLemma is not opened here, because its query needs
    // an article id that only SetArtikkelNode can supply.
    DataSetGrammatikk->open();
    DataSetBoyingsform->open();
}

QString TZylLeksBrimlexLemmaViewer::GetArtikkelId() const { return artikkelNode_ ? artikkelNode_->GetID() : QString(); }

QString TZylLeksBrimlexLemmaViewer::GetArtikkeltype() const {
    return artikkelNode_ ? BrimlexNodeProperty(artikkelNode_, QStringLiteral("ARTIKKELTYPE")).toString() : QString();
}

// Loads another article, or closes the article's data sets when given null. The same node again
// returns at once, so moving between nodes inside one article keeps the loaded rows and does not
// query again.
void TZylLeksBrimlexLemmaViewer::SetArtikkelNode(const zyl::Ref<IZylTreeNode>& node) {
    if (node == artikkelNode_)
        return;
    // Must be set before the rest, since GetArtikkeltype and RefreshPreview below read the article
    // from this member.
    artikkelNode_ = node;
    DataSetLemma->close();
    DataSetUnderartikkel->close();
    if (!node)
        return;
    ZYL_ASSERT_MSG(isArticle(node), QStringLiteral("Not an article node"));
    DataSetLemma->setVariable(QStringLiteral("ID"), node->GetID());
    DataSetLemma->open();
    const bool underartikkel = GetArtikkeltype() == QLatin1String("UNDERARTIKKEL");
    ShowFieldsForArticleType(underartikkel);
    if (underartikkel) {
        // The whole text must be a number: "12" gives 12, while "12a" leaves ok false and ends in
        // an internal error instead of a query for the wrong article.
        bool ok = false;
        const qlonglong id = node->GetID().toLongLong(&ok);
        if (!ok)
            ZylInternalError(QStringLiteral("Ugyldig artikkel-id: ") + node->GetID(), kLemmaViewerClass + QStringLiteral(".SetArtikkelNode"));
        DataSetUnderartikkel->setVariable(QStringLiteral("ID"), id);
        DataSetUnderartikkel->open();
    }
    RefreshPreview();
}

// A sub-article swaps the grammar panel for its introduction and keeps the lemma grid down to the
// word itself. Both directions are set on each call, as the same viewer is reused for either type.
void TZylLeksBrimlexLemmaViewer::ShowFieldsForArticleType(bool underartikkel) {
    PanelUnderartikkelInnleiing->setVisible(underartikkel);
    PanelGrammatikk->setVisible(!underartikkel);
    for (const char* field : {"HOMOGRAFNR", "LEDDANALYSE", "VOKALPARENTES"})
        DBGridLemma->columnByFieldName(QString::fromLatin1(field))->setVisible(!underartikkel);
}

// Follows the tree: saves what is being edited, then brings the article and the record cursors in
// line with the new node.
void TZylLeksBrimlexLemmaViewer::DoTreeNodeChanged() {
    TZylLeksBrimlexSubViewer::DoTreeNodeChanged();
    // Must happen before the article changes, because SetArtikkelNode closes data sets that may
    // still hold the edit.
    if (services_ && services_->HasPendingChanges(this, true))
        services_->PostEdits(this);
    const zyl::Ref<IZylTreeNode> node = GetTreeNode();
    if (!node)
        return;
    // The path starts at the node itself and climbs, so the article is its last entry.
    const QList<zyl::Ref<IZylTreeNode>> path = GetNodePathUpToType(
        node, {BrimlexNodeType(BrimlexNode::UnderArtikkel), BrimlexNodeType(BrimlexNode::Artikkel)});
    if (path.isEmpty())
        ZylInternalError(QStringLiteral("Finner ikkje artikkelnoden"), kLemmaViewerClass + QStringLiteral(".DoTreeNodeChanged"));
    // This has to precede the locating step, which raises an error if the path's article is not
    // the loaded one.
    SetArtikkelNode(path.last());
    LocateRecordsFromAncestorList(path);
}

// Moves the cursors level by level, counting from the end of the path. With an inflection selected
// there are four entries: index 3 is the article, 2 the lemma, 1 the grammar entry and 0 the form.
// The method stops at the first level that is absent or of another type, so a lemma node moves
// only the lemma cursor.
void TZylLeksBrimlexLemmaViewer::LocateRecordsFromAncestorList(const QList<zyl::Ref<IZylTreeNode>>& path) {
    // While the cursors move, the current record does not yet match the focused node. The flag
    // stops SyncTreeWithCurrentRecord from pulling the focus back in the meantime.
    const TZylFlagGuard guard(locating_);
    const QString place = kLemmaViewerClass + QStringLiteral(".LocateRecordsFromAncestorList");
    const int n = int(path.size());
    if (n == 0)
        return;
    const zyl::Ref<IZylTreeNode>& article = path.at(n - 1);
    if (article != artikkelNode_)
        ZylInternalError(QStringLiteral("Artikkel-node stemmer ikkje med lemma sin artikkel-node"), place);
    if (!isArticle(article))
        ZylInternalError(QStringLiteral("Finner ikkje artikkelnoden"), place);
    if (n < 2 || !IsBrimlexNode(path.at(n - 2), BrimlexNode::Lemma))
        return;
    if (!DataSetLemma->locate(QStringLiteral("LEMMA_ID"), path.at(n - 2)->GetID()))
        ZylInternalError(QStringLiteral("Kan ikkje lokalisere lemma. Prøv å friske opp treet på nytt"), place);
    if (n < 3 || !IsBrimlexNode(path.at(n - 3), BrimlexNode::Grammatikk))
        return;
    // GRM_NR is enough as key because the lemma found above has already limited the rows. Locating
    // grammar before the lemma would search among another lemma's entries.
    if (!DataSetGrammatikk->locate(QStringLiteral("GRM_NR"), BrimlexNodeProperty(path.at(n - 3), QStringLiteral("GRM_NR"))))
        ZylInternalError(QStringLiteral("Kan ikkje lokalisere grammatikk. Prøv å friske opp treet på nytt"), place);
    if (n < 4 || !IsBrimlexNode(path.at(n - 4), BrimlexNode::GrammatikkBoying))
        return;
    const zyl::Ref<IZylTreeNode>& boying = path.at(n - 4);
    // Lemma and grammar number are left out, since the master rows fix them. The order of the
    // values must follow the field list in the locate call.
    QVariantList values;
    for (const char* name : {"ORDKLASSE", "PARADIGMEGRUPPE", "PARADIGMENUMMER", "TILSTAND"})
        values << BrimlexNodeProperty(boying, QString::fromLatin1(name));
    if (!DataSetBoyingsform->locate(QStringLiteral("ORDKLASSE;PARADIGMEGRUPPE;PARADIGMENUMMER;TILSTAND"), values))
        ZylInternalError(QStringLiteral("Kan ikkje lokalisere bøying. Prøv å friske opp treet på nytt"), place);
}

// The three id methods must build the very text that the tree nodes carry, or node searches and
// focus comparisons fail. A lemma's id is its plain number, with no separator.
QString TZylLeksBrimlexLemmaViewer::LemmaNodeId() const { return FieldText(DataSetLemma, "LEMMA_ID"); }

// Each part is followed by a separator, the last one too: lemma 12 with grammar number 2 gives
// "12#2#".
QString TZylLeksBrimlexLemmaViewer::GrammatikkNodeId() const {
    return FieldText(DataSetGrammatikk, "LEMMA_ID") + u'#' + FieldText(DataSetGrammatikk, "GRM_NR") + u'#';
}

// Starts with the same two parts as the grammar id and adds the form's key fields, for example
// "12#2#A#1#3#B#". An empty field still leaves its separator, so the later parts keep their
// places. Because the user can edit these fields, the id can change when a row is posted.
QString TZylLeksBrimlexLemmaViewer::BoyingsformNodeId() const {
    QString id;
    for (const char* field : {"LEMMA_ID", "GRM_NR", "ORDKLASSE", "PARADIGMEGRUPPE", "PARADIGMENUMMER", "TILSTAND"})
        id += FieldText(DataSetBoyingsform, field) + u'#';
    return id;
}

// The search goes down one level at a time: the lemma under the article, the grammar entry under
// that lemma, the form under that entry. Each step uses the current record of its own data set,
// and the master links keep those records on one line of descent.
zyl::Ref<IZylTreeNode> TZylLeksBrimlexLemmaViewer::FindLemmaNode() const {
    return FindChildNode(artikkelNode_, LemmaNodeId(), BrimlexNodeType(BrimlexNode::Lemma));
}

zyl::Ref<IZylTreeNode> TZylLeksBrimlexLemmaViewer::FindGrammatikkNode() const {
    return FindChildNode(FindLemmaNode(), GrammatikkNodeId(), BrimlexNodeType(BrimlexNode::Grammatikk));
}

zyl::Ref<IZylTreeNode> TZylLeksBrimlexLemmaViewer::FindBoyingsformNode() const {
    return FindChildNode(FindGrammatikkNode(), BoyingsformNodeId(), BrimlexNodeType(BrimlexNode::GrammatikkBoying));
}

// Moves the tree focus to the node of the record in the active grid. It does nothing while the
// cursors are being located, without an article, or on a row still being inserted, which has no
// node until AfterPost creates one.
void TZylLeksBrimlexLemmaViewer::SyncTreeWithCurrentRecord() {
    if (locating_ || !artikkelNode_)
        return;
    platform::DataSet* dataSet = GetActiveDataSet(this);
    if (!dataSet || !HasCurrentRecord(dataSet) || dataSet->state() == platform::dsInsert)
        return;
    const zyl::Ref<IZylTreeview> treeview = Editor()->GetTreeview();
    const zyl::Ref<IZylTreeNode> focused = treeview ? treeview->GetFocusedNode() : zyl::Ref<IZylTreeNode>();
    zyl::Ref<IZylTreeNode> target;
    if (dataSet == DataSetLemma) {
        // This runs often, so the focused node is compared first and the search among the children
        // is skipped when the focus is already right.
        if (IsBrimlexNode(focused, BrimlexNode::Lemma) && focused->GetID() == LemmaNodeId())
            return;
        target = FindLemmaNode();
    } else if (dataSet == DataSetGrammatikk) {
        if (IsBrimlexNode(focused, BrimlexNode::Grammatikk) && focused->GetID() == GrammatikkNodeId())
            return;
        target = FindGrammatikkNode();
    } else if (dataSet == DataSetBoyingsform) {
        if (IsBrimlexNode(focused, BrimlexNode::GrammatikkBoying) && focused->GetID() == BoyingsformNodeId())
            return;
        target = FindBoyingsformNode();
    }
    // The target stays null when the node was not found or the active data set is the
    // sub-article's; the focus is then left where it is.
    if (target && target != focused)
        FocusNodeSilently(treeview, target);
}

void TZylLeksBrimlexLemmaViewer::Idle(QObject*, bool&) { SyncTreeGated(); }

bool TZylLeksBrimlexLemmaViewer::UpdateAction(QAction*) {
    SyncTreeGated();
    return false;
}

// Idle and UpdateAction can both fire many times, so they go through the same gate object instead
// of calling the sync directly.
void TZylLeksBrimlexLemmaViewer::SyncTreeGated() {
    idleGate_.RunIn(this, [this] { SyncTreeWithCurrentRecord(); });
}

// Replaces the data set's own writing of lemma rows for two actions. Both calls identify the link
// by article as well as lemma, since the article id is not among the fields of the row. For other
// actions applied is left untouched.
void TZylLeksBrimlexLemmaViewer::DataSetLemmaApplyRecord(platform::DataSet* dataSet, char action, bool& applied) {
    if (action == 'D') {
        OraclePackageRediger->callProcedure(
            QStringLiteral("slett_kopling_artikkel_lemma"),
            platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), GetArtikkelId()},
                                {QStringLiteral("LEMMA_ID"), dataSet->fieldByName(QStringLiteral("LEMMA_ID"))->value()}});
        applied = true;
    } else if (action == 'I') {
        auto value = [dataSet](const char* field) { return dataSet->fieldByName(QString::fromLatin1(field))->value(); };
        const QString rowId = OraclePackageRediger->callStringFunction(
            QStringLiteral("ny_kopling_artikkel_lemma"),
            platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), GetArtikkelId()},
                                {QStringLiteral("REKKEFOLGE"), value("REKKEFOLGE")},
                                {QStringLiteral("LEMMA_ID"), value("LEMMA_ID")},
                                {QStringLiteral("ORD"), value("ORD")},
                                {QStringLiteral("HOMOGRAFNR"), value("HOMOGRAFNR")},
                                {QStringLiteral("VOKALPARENTES"), value("VOKALPARENTES")},
                                {QStringLiteral("LEDDANALYSE"), value("LEDDANALYSE")}});
        // The function returns the id of the row it made. The data set gets it here because it did
        // not write the row itself and is set to reread new rows after insert.
        dataSet->setAppliedRowId(rowId);
        applied = true;
    }
}

// Numbers a new grammar entry when the row is created, from the highest values stored for the
// lemma.
void TZylLeksBrimlexLemmaViewer::DataSetGrammatikkNewRecord(platform::DataSet* dataSet) {
    // The first entry of a lemma is number 1.
    const QString lemmaId = FieldText(DataSetLemma, "LEMMA_ID");
    dataSet->fieldByName(QStringLiteral("GRM_NR"))->setValue(BoundSelectInteger(
        services_, QStringLiteral("select coalesce(max(grm_nr), 0) + 1 from v_grammatikk where lemma_id = $1::bigint"),
        {lemmaId}, 1));
    // Here the addition is inside coalesce, so positions start at 0 while GRM_NR starts at 1. With
    // a highest value of 3 both queries give 4; with no rows max is null, and the results are 0
    // here and 1 above. The fallbacks match these first values.
    dataSet->fieldByName(QStringLiteral("REKKEFOLGE"))->setValue(BoundSelectInteger(
        services_, QStringLiteral("select coalesce(max(rekkefolge) + 1, 0) from v_grammatikk where lemma_id = $1::bigint"),
        {lemmaId}, 0));
}

// A new form starts in paradigm group 1, number 1, with both print boxes ticked.
void TZylLeksBrimlexLemmaViewer::DataSetBoyingsformNewRecord(platform::DataSet* dataSet) {
    for (const char* field : {"PARADIGMEGRUPPE", "PARADIGMENUMMER", "TRYKK_BOYINGSFORM", "TRYKK_TILSTAND"})
        dataSet->fieldByName(QString::fromLatin1(field))->setValue(1);
}

// Adds a node for a new lemma next to the lemmas already there, as an article can have other kinds
// of children too.
zyl::Ref<IZylTreeNode> TZylLeksBrimlexLemmaViewer::AddLemmaNode() {
    const zyl::Ref<IZylTreeNodeType>& lemmaType = BrimlexNodeType(BrimlexNode::Lemma);
    // The count and the loops see only loaded children, so they must be loaded first.
    artikkelNode_->LoadChildrenIfNeeded();
    const int count = artikkelNode_->GetChildCount();
    int firstLemma = -1;
    for (int i = 0; i < count && firstLemma < 0; ++i)
        if (IsBrimlexNode(artikkelNode_->GetChild(i), BrimlexNode::Lemma))
            firstLemma = i;
    if (firstLemma < 0)
        return count == 0 ? artikkelNode_->AddChild(lemmaType) : artikkelNode_->GetChild(0)->AddSibling(lemmaType);
    // Looks for the first child after the run of lemmas and anchors the new node on it. With
    // children X, L, L, Y, where L is a lemma, firstLemma is 1 and the anchor is Y at index 3. If
    // the lemmas run to the end, the node is added as an ordinary child.
    for (int i = firstLemma + 1; i < count; ++i)
        if (!IsBrimlexNode(artikkelNode_->GetChild(i), BrimlexNode::Lemma))
            return artikkelNode_->GetChild(i)->AddSibling(lemmaType);
    return artikkelNode_->AddChild(lemmaType);
}

// Brings preview and tree up to date after a post. A new row gets a node under its parent, while
// an edited row refreshes the focused node. If the parent node cannot be found, no node is added.
void TZylLeksBrimlexLemmaViewer::AfterPost(platform::DataSet* dataSet) {
    RefreshPreview();
    zyl::Ref<IZylTreeNode> node;
    if (stateBeforePost_ == platform::dsInsert) {
        if (dataSet == DataSetLemma) {
            node = AddLemmaNode();
            // A new node has no id of its own yet, and it must have one before RefreshNode at the
            // end looks up its row.
            node->SetID(LemmaNodeId());
        } else if (dataSet == DataSetGrammatikk) {
            if (const zyl::Ref<IZylTreeNode> parent = FindLemmaNode()) {
                node = parent->AddChild(BrimlexNodeType(BrimlexNode::Grammatikk));
                node->SetID(GrammatikkNodeId());
            }
        } else if (const zyl::Ref<IZylTreeNode> parent = FindGrammatikkNode()) {
            node = parent->AddChild(BrimlexNodeType(BrimlexNode::GrammatikkBoying));
            node->SetID(BoyingsformNodeId());
        }
    } else if (const zyl::Ref<IZylTreeview> treeview = Editor()->GetTreeview()) {
        node = treeview->GetFocusedNode();
        // An inflection's id holds its key fields: the node takes the row's new id before
        // its refresh query looks it up.
        if (dataSet == DataSetBoyingsform && IsBrimlexNode(node, BrimlexNode::GrammatikkBoying))
            node->SetID(BoyingsformNodeId());
    }
    if (node)
        node->RefreshNode();
}

// Has the database build the article's XML again and shows it. Without services or an article it
// returns and leaves the current preview as it is.
void TZylLeksBrimlexLemmaViewer::RefreshPreview() {
    if (!services_ || !artikkelNode_)
        return;
    ShowPreviewXml(HTMLViewerOppslagTekst, Editor(), services_, QStringLiteral("select xml.oppslag2xml($1::bigint) xml"),
                   {GetArtikkelId()});
}

// The lemma set can answer for the whole viewer because SetReadOnly gives the four data sets the
// same value.
bool TZylLeksBrimlexLemmaViewer::GetReadOnly() { return DataSetLemma->readOnly(); }

void TZylLeksBrimlexLemmaViewer::SetReadOnly(bool value) {
    TZylLeksBrimlexSubViewer::SetReadOnly(value);
    for (platform::DataSet* dataSet : {DataSetLemma, DataSetUnderartikkel, DataSetGrammatikk, DataSetBoyingsform})
        dataSet->setReadOnly(value);
}

// Deletes the record behind a tree node, but only if that record is the current one in its data
// set. Otherwise neither the record nor the node is touched, so a cursor standing elsewhere cannot
// cause the wrong row to be removed.
void TZylLeksBrimlexLemmaViewer::DeleteNode(const zyl::Ref<IZylTreeNode>& node) {
    TZylLeksBrimlexSubViewer::DeleteNode(node);
    // Compares the node's properties with the current record field by field. One difference, or no
    // current record, gives false.
    auto same = [node](platform::DataSet* dataSet, std::initializer_list<const char*> fields) {
        if (!HasCurrentRecord(dataSet))
            return false;
        for (const char* field : fields)
            if (!SameNodeValue(BrimlexNodeProperty(node, QString::fromLatin1(field)), dataSet->fieldByName(QString::fromLatin1(field))->value()))
                return false;
        return true;
    };
    platform::DataSet* target = nullptr;
    if (IsBrimlexNode(node, BrimlexNode::Lemma)) {
        if (HasCurrentRecord(DataSetLemma) && node->GetID() == LemmaNodeId())
            target = DataSetLemma;
    } else if (IsBrimlexNode(node, BrimlexNode::Grammatikk)) {
        if (same(DataSetGrammatikk, {"LEMMA_ID", "GRM_NR"}))
            target = DataSetGrammatikk;
    } else if (IsBrimlexNode(node, BrimlexNode::GrammatikkBoying)) {
        if (same(DataSetBoyingsform, {"LEMMA_ID", "GRM_NR", "PARADIGMEGRUPPE", "PARADIGMENUMMER", "TILSTAND"}))
            target = DataSetBoyingsform;
    } else {
        ZylInternalError(QStringLiteral("Finner ikkje nodetype"), kLemmaViewerClass + QStringLiteral(".DeleteNode"));
    }
    if (target) {
        // The record goes first: if the deletion throws, the node is still in the tree.
        target->deleteRecord();
        node->Delete();
    }
    RefreshPreview();
}

// Maps a node type to the data set that holds its rows. Article nodes are not covered and end in
// the internal error, which must not return because there is no data set to give back.
platform::DataSet* TZylLeksBrimlexLemmaViewer::DataSetForNode(const zyl::Ref<IZylTreeNode>& node) {
    if (IsBrimlexNode(node, BrimlexNode::Lemma))
        return DataSetLemma;
    if (IsBrimlexNode(node, BrimlexNode::Grammatikk))
        return DataSetGrammatikk;
    if (IsBrimlexNode(node, BrimlexNode::GrammatikkBoying))
        return DataSetBoyingsform;
    ZylInternalError(QStringLiteral("Ukjent nodetype"), kLemmaViewerClass + QStringLiteral(".DataSetForNode"));
}
