/*
 * Edits an article's pronunciation, older sources, variant spellings, dialect forms and etymology
 * in grids on five tabs, above an HTML preview. A settings table, read through Oppsett, describes
 * each list, and one index addresses its dataset, source and grid alike. The constructor builds
 * datasets, then grids, then what hangs on them; SetDBServices attaches the article dataset and
 * SetArtikkelNode chooses the article. UpdateDataSetActivity opens the datasets once a node and
 * services are present and closes them otherwise. Idle time keeps the tag button and the tree in
 * step with the focus and current row.
 */
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubHakeparentes.h"

#include "foundation/ZYL_Charmap.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylImageList.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/Package.h"
#include "schema/ZYL_SearchDialog.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexEtymTilvisingHandler.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHakeparentesSok.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexHtmlView.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexSubEditorKit.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexUtilities.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexXSLT.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QIODevice>
#include <QPainter>
#include <QPolygon>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace hakeparentes;

namespace {

// The edit commands' five images, 16 x 16: a plus, a cross, a tick, an arrow up and one down.
std::unique_ptr<TImageList> MakeRedigerImages() {
    // Callers know the images by position, 0 to 4, so the order of the draw calls below must match
    // the numbers buildActions passes to Icon.
    auto images = std::make_unique<TImageList>(16, 16);
    const auto draw = [&](const std::function<void(QPainter&)>& paint) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Blue pen and brush are the default for each drawing. The cross and the tick replace the
        // pen alone, which is enough because they are made of lines and fill nothing.
        painter.setPen(QPen(QColor(0x20, 0x40, 0x90), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(QColor(0x20, 0x40, 0x90));
        paint(painter);
        // Painting has to be finished before the image is handed to the list, while the painter
        // would otherwise stay active until the lambda returns.
        painter.end();
        images->Add(image);
    };
    const auto pen = [](QPainter& p, QColor colour) {
        p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    draw([](QPainter& p) {
        p.drawLine(8, 3, 8, 13);
        p.drawLine(3, 8, 13, 8);
    });
    draw([&](QPainter& p) {
        pen(p, QColor(0xb0, 0x20, 0x20));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
    });
    draw([&](QPainter& p) {
        pen(p, QColor(0x20, 0x80, 0x30));
        p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(7, 12), QPoint(13, 4)}));
    });
    draw([](QPainter& p) { p.drawPolygon(QPolygon({QPoint(8, 3), QPoint(13, 10), QPoint(3, 10)})); });
    draw([](QPainter& p) { p.drawPolygon(QPolygon({QPoint(8, 13), QPoint(13, 6), QPoint(3, 6)})); });
    return images;
}

} // namespace

TZylLeksBrimlexHakeparentesViewer::TZylLeksBrimlexHakeparentesViewer(QWidget* owner)
    : TZylLeksBrimlexSubViewer(owner), OraclePackageRediger(new platform::Package(this)) {
    setObjectName(QStringLiteral("ZylLeksBrimlexHakeparentesViewer"));
    SetCaption(QStringLiteral("Hakeparentes"));
    SetAllowedDockPlaces(DockTabs);
    OraclePackageRediger->setObjectName(QStringLiteral("OraclePackageRediger"));
    OraclePackageRediger->setPackageName(QStringLiteral("rediger"));
    // The order matters: the grids bind to the sources made here, the actions capture the dataset
    // pointers, and the search columns look up columns in finished grids.
    buildDataSets();
    buildLayout();
    buildActions();
    buildSearchColumns();
    buildLookups();
}

// Out of line: the image list is incomplete in the header.
TZylLeksBrimlexHakeparentesViewer::~TZylLeksBrimlexHakeparentesViewer() = default;

// Makes one dataset and one source per entry of the settings table. No services are set here and
// nothing is opened; that waits for SetDBServices and a bound node.
void TZylLeksBrimlexHakeparentesViewer::buildDataSets() {
    for (int i = 0; i < ListeCount; ++i) {
        const ListeOppsett& o = Oppsett(i);
        auto* dataSet = new platform::DataSet(this);
        dataSet->setObjectName(QString::fromLatin1(o.dataSet));
        dataSet->setSql(QString::fromUtf8(o.sql));
        dataSet->setSequenceField(QString::fromLatin1(o.key), QString::fromLatin1(o.sequence));
        dataSet->setDetailFields(QString::fromLatin1(o.masterField));
        // A master is taken from lists_ while the loop is still filling it, so it must stand
        // before its details in the settings table. A negative master means the article itself,
        // which SetDBServices attaches later.
        if (o.master >= 0)
            dataSet->setMaster(lists_[size_t(o.master)]);
        // A posted row stays in the open transaction, so posting from a grid does not by itself
        // make the change final.
        dataSet->setCommitOnPost(false);
        // Computed columns (codes, titles) come back from the view.
        dataSet->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate);
        // The index is captured by value, since these handlers run long after the loop variable is
        // gone.
        dataSet->events().onNewRecord = [this, i](platform::DataSet*) { NewRecord(i); };
        dataSet->events().beforePost = [this, i](platform::DataSet*) { BeforePost(i); };
        dataSet->events().afterPost = [this, i](platform::DataSet*) { AfterPost(i); };
        // Field settings are put on again at each opening, when the fields can be found by name. A
        // deletion has no post to follow it, so it asks for the preview here.
        connect(dataSet, &platform::DataSet::changed, this, [this, i](platform::DataSetChange change, int) {
            if (change == platform::DataSetChange::Opened)
                ApplyFieldSettings(i);
            else if (change == platform::DataSetChange::Deleted)
                RefreshPreview();
        });
        auto* source = new TZylDataSource(this);
        source->setDataSet(dataSet);
        lists_[size_t(i)] = dataSet;
        sources_[size_t(i)] = source;
    }
    // The named members are second names for the array entries, so they can be set only after the
    // loop. Code may use either; both point to the same dataset.
    DataSetUttale = lists_[Uttale];
    DataSetEldreKjelder = lists_[EldreKjelder];
    DataSetAltSkrift = lists_[AltSkrift];
    DataSetAltSkrForm = lists_[AltSkrForm];
    DataSetAltSkriftKjelde = lists_[AltSkriftKjelde];
    DataSetMaalfoere = lists_[Maalfoere];
    DataSetMaalfoereUnderkategori = lists_[MaalfoereUnderkategori];
    DataSetMaalfoereForm = lists_[MaalfoereForm];
    DataSetMaalfoereKjelde = lists_[MaalfoereKjelde];
    DataSetEtymSpraak = lists_[EtymSpraak];
    DataSetEtymTilvising = lists_[EtymTilvising];
    DataSetEtymLitt = lists_[EtymLitt];
}

// Uses findField, so a column that the list's SQL does not deliver is passed over without an
// error. Labels are read as UTF-8 because they are shown to the user, while field names are plain
// Latin-1.
void TZylLeksBrimlexHakeparentesViewer::ApplyFieldSettings(int liste) {
    platform::DataSet* dataSet = lists_[size_t(liste)];
    const ListeOppsett& o = Oppsett(liste);
    for (const char* field : o.required)
        if (platform::Field* f = dataSet->findField(QString::fromLatin1(field)))
            f->setRequired(true);
    for (const auto& [field, label] : o.labels)
        if (platform::Field* f = dataSet->findField(QString::fromLatin1(field)))
            f->setDisplayLabel(QString::fromUtf8(label));
}

void TZylLeksBrimlexHakeparentesViewer::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelOrdform"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    ActionOrdform = new QAction(QStringLiteral("<ordform>"), this);
    ActionOrdform->setObjectName(QStringLiteral("ActionOrdform"));
    // Starts disabled; UpdateOrdformAction enables it while a text cell of a suitable column is
    // being edited.
    ActionOrdform->setEnabled(false);
    connect(ActionOrdform, &QAction::triggered, this, [this] { SetOrdform(); });
    SpeedButtonOrdform = new QToolButton(top);
    SpeedButtonOrdform->setObjectName(QStringLiteral("SpeedButtonOrdform"));
    SpeedButtonOrdform->setDefaultAction(ActionOrdform);
    // Pressing it must leave the cell editor open.
    SpeedButtonOrdform->setFocusPolicy(Qt::NoFocus);
    topLayout->addWidget(SpeedButtonOrdform);
    topLayout->addStretch();
    layout->addWidget(top);

    SplitterPreview = new QSplitter(Qt::Vertical, this);
    SplitterPreview->setObjectName(QStringLiteral("SplitterPreview"));
    PageControl = new QTabWidget(SplitterPreview);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Each entry holds the address of a page member, so the loop below can create the page and
    // fill in the member at once. The order here is both the tab order and the index into pages_.
    const struct {
        QWidget** page;
        const char* name;
        QString caption;
    } pages[SideCount] = {
        {&TSUttale, "TSUttale", QStringLiteral("Uttale")},
        {&TSEldreKjelde, "TSEldreKjelde", QStringLiteral("Eldre kjelder")},
        {&TSAvvikandeSkriftform, "TSAvvikandeSkriftform", QStringLiteral("Avvikande skriftformer")},
        {&TSMaalfoereformar, "TSMaalfoereformar", QStringLiteral("Målføreformer")},
        {&TSEtymologi, "TSEtymologi", QStringLiteral("Etymologi")},
    };
    for (int s = 0; s < SideCount; ++s) {
        *pages[s].page = new QWidget;
        (*pages[s].page)->setObjectName(QString::fromLatin1(pages[s].name));
        PageControl->addTab(*pages[s].page, pages[s].caption);
        pages_[size_t(s)] = *pages[s].page;
    }
    TSEtymologi->setMinimumHeight(150);
    // Needs the page members just filled in, because it hangs each list's grids on its page.
    buildGrids();
    PageControl->setCurrentWidget(TSUttale);
    SplitterPreview->addWidget(PageControl);
    // The view is created with SplitterPreview as its parent, so the splitter has to exist by now.
    // It is added after the tabs and therefore lies below them.
    buildPreview();
    SplitterPreview->addWidget(HTMLViewerHakeparentesTekst);
    // The splitter shares out its height in this proportion: at about 1052 pixels the tabs get
    // some 800 and the preview 252.
    SplitterPreview->setSizes({400, 126});
    layout->addWidget(SplitterPreview);
}

// Works in two passes: first a grid for each list, by index, then the pages that arrange those
// grids. Columns are added before the data source is set, so the grid shows the configured columns
// from the start.
void TZylLeksBrimlexHakeparentesViewer::buildGrids() {
    for (int i = 0; i < ListeCount; ++i) {
        const ListeOppsett& o = Oppsett(i);
        auto* grid = new TZylGrid(this);
        grid->setObjectName(QString::fromLatin1(o.grid));
        for (const Kolonne& k : o.columns) {
            TZylGridColumn* column =
                AddGridColumn(grid, k.field, QString::fromUtf8(k.caption), k.width, true, k.columnClass);
            column->setReadOnly(k.readOnly);
            if (k.columnClass == TZylGridColumnClass::Check)
                column->setAlignment(Qt::AlignCenter);
        }
        grid->setDataSource(sources_[size_t(i)]);
        grid->setEditing(true);
        grid->setAllowAppend(o.allowAppend);
        // Inserting follows the append setting; the settings table has no separate flag for it.
        grid->setAllowInsert(o.allowAppend);
        grid->setAllowDelete(o.allowDelete);
        // Leaving a grid posts what is pending, so an edited row is not left open while the user
        // works elsewhere.
        connect(grid, &TZylGrid::gridExited, this, [this] { PostEditsOnLeaving(Editor()); });
        grids_[size_t(i)] = grid;
    }
    DBGridUttale = grids_[Uttale];
    DBGridEldreKjelde = grids_[EldreKjelder];
    DBGridAltSkrift = grids_[AltSkrift];
    DBGridAltSkriftForm = grids_[AltSkrForm];
    DBGridAltSkriftKjelde = grids_[AltSkriftKjelde];
    DBGridMaalfoere = grids_[Maalfoere];
    DBGridMaalfUnderkategori = grids_[MaalfoereUnderkategori];
    DBGridMaalfForm = grids_[MaalfoereForm];
    DBGridMaalfKjelde = grids_[MaalfoereKjelde];
    DBGridEtymSpraak = grids_[EtymSpraak];
    DBGridEtymTilvising = grids_[EtymTilvising];
    DBGridEtymLitt = grids_[EtymLitt];

    // Each page holds its lists' grids in a splitter: side by side, the etymology's
    // stacked; the sizes are the starting ones.
    const struct {
        QWidget* page;
        Qt::Orientation orientation;
        QList<int> lists;
        QList<int> sizes;
    } pages[SideCount] = {
        {TSUttale, Qt::Horizontal, {Uttale}, {}},
        {TSEldreKjelde, Qt::Horizontal, {EldreKjelder}, {}},
        {TSAvvikandeSkriftform, Qt::Horizontal, {AltSkrift, AltSkrForm, AltSkriftKjelde}, {127, 176, 674}},
        {TSMaalfoereformar, Qt::Horizontal, {Maalfoere, MaalfoereUnderkategori, MaalfoereForm, MaalfoereKjelde},
         {240, 115, 196, 426}},
        {TSEtymologi, Qt::Vertical, {EtymSpraak, EtymTilvising, EtymLitt}, {96, 82, 120}},
    };
    // The lists are added in the order given, which is the order from left to right or from top to
    // bottom. Sizes correspond to the lists by position.
    for (const auto& p : pages) {
        auto* pageLayout = new QHBoxLayout(p.page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* splitter = new QSplitter(p.orientation, p.page);
        for (int liste : p.lists) {
            grids_[size_t(liste)]->setParent(splitter);
            splitter->addWidget(grids_[size_t(liste)]);
            if (p.orientation == Qt::Vertical)
                grids_[size_t(liste)]->setMinimumHeight(50);
        }
        // Pages with a single grid give no sizes, and the grid simply fills the page.
        if (!p.sizes.isEmpty())
            splitter->setSizes(p.sizes);
        pageLayout->addWidget(splitter);
    }
}

void TZylLeksBrimlexHakeparentesViewer::buildPreview() {
    HTMLViewerHakeparentesTekst = new TZylLeksBrimlexHtmlView(SplitterPreview);
    HTMLViewerHakeparentesTekst->setObjectName(QStringLiteral("HTMLViewerHakeparentesTekst"));
    QFont font(QStringLiteral("Times New Roman"), 10);
    font.setStyleHint(QFont::Serif);
    HTMLViewerHakeparentesTekst->setFont(font);
    // A clicked link must not make the browser load it in place of the preview.
    HTMLViewerHakeparentesTekst->setOpenLinks(false);
    // With this policy Qt builds the context menu from the widget's own actions, so the addActions
    // call at the end decides both its content and its order.
    HTMLViewerHakeparentesTekst->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActionHTMLRefresh = new QAction(QStringLiteral("Frisk opp"), HTMLViewerHakeparentesTekst);
    ActionHTMLCopy = new QAction(QStringLiteral("Kopier"), HTMLViewerHakeparentesTekst);
    ActionHTMLPrint = new QAction(QStringLiteral("Skriv ut ..."), HTMLViewerHakeparentesTekst);
    // An exception must not escape into Qt's event loop, so a failed refresh ends in a message.
    connect(ActionHTMLRefresh, &QAction::triggered, this, [this] {
        try {
            RefreshPreview();
        } catch (const std::exception& e) {
            // The platform's exceptions carry their text as a QString; for others the bytes of
            // what() are read as UTF-8.
            const auto* own = dynamic_cast<const platform::Exception*>(&e);
            ZylShowError(own ? own->message() : QString::fromUtf8(e.what()));
        }
    });
    connect(ActionHTMLCopy, &QAction::triggered, HTMLViewerHakeparentesTekst, &QTextBrowser::copy);
    connect(ActionHTMLPrint, &QAction::triggered, this,
            [this] { SharedPrintController().PrintViewer(HTMLViewerHakeparentesTekst); });
    HTMLViewerHakeparentesTekst->addActions({ActionHTMLRefresh, ActionHTMLCopy, ActionHTMLPrint});
}

// Attaches to columns by field name, so KODE and REF_TITTEL must remain among the configured
// columns of their grids. The dialog and the handler made here receive their services later, in
// SetDBServices.
void TZylLeksBrimlexHakeparentesViewer::buildSearchColumns() {
    ZylSearchDialogEldreKjeldeLitteratur =
        CreateHakeparentesSearchDialog(QStringLiteral("ZylSearchDialogEldreKjeldeLitteratur"), this);
    ConnectHakeparentesSearchColumn(DBGridEldreKjelde->columnByFieldName(QStringLiteral("KODE")),
                                    ZylSearchDialogEldreKjeldeLitteratur, DataSetEldreKjelder, this);
    TZylGridColumn* title = DBGridEtymTilvising->columnByFieldName(QStringLiteral("REF_TITTEL"));
    title->setButtonAlwaysShownLeft(true);
    // The row is read when the button is clicked, so the object shown is that of the dataset's
    // current reference.
    title->setOnEditButtonClick([this](TZylGridColumn&, int button, QString&) {
        ShowReferencedObjectOfRow(Editor(), DataSetEtymTilvising, button);
    });
    EtymTilvisingHandler = new TZylLeksBrimlexEtymTilvisingHandler(DBGridEtymTilvising, DataSetEtymTilvising, this);
}

void TZylLeksBrimlexHakeparentesViewer::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    // When there is nothing new to take over, the masters, lookups and paste tables from the last
    // call remain in use.
    if (!TakeNewServices(services_, services, this))
        return;
    ZylSearchDialogEldreKjeldeLitteratur->SetDBServices(services_);
    // Top-level lists hang on the editor's article dataset. This must be done before
    // UpdateDataSetActivity opens them, so that they open for the current article; details already
    // have their master from buildDataSets.
    for (int i = 0; i < ListeCount; ++i)
        if (Oppsett(i).master < 0)
            lists_[size_t(i)]->setMaster(Editor()->GetArtikkelDataSet());
    SetLookupServices();
    UpdateDataSetActivity();
    // Fetched once per change of services and then shared with the reference handler, which saves
    // a query for each paste.
    pasteableTables_ = services_->SelectString(
        QStringLiteral("select referanse.tabell_stotter('def_tyding_kryssref') stotter from dual"), QString());
    EtymTilvisingHandler->SetDBServices(services_, pasteableTables_);
}

// Empty when no article is bound. RefreshPreview tests the node before it uses the id in a query.
QString TZylLeksBrimlexHakeparentesViewer::GetArtikkelId() const {
    return artikkelNode_ ? artikkelNode_->GetID() : QString();
}

// Takes the article's node but binds the tree to a child of it: the one of type Hakeparentes. A
// null node unbinds the viewer and clears the preview.
void TZylLeksBrimlexHakeparentesViewer::SetArtikkelNode(const zyl::Ref<IZylTreeNode>& node) {
    // Set before anything else, because RefreshPreview takes the article id from it.
    artikkelNode_ = node;
    if (!node) {
        SetTreeNode({});
        RefreshPreview();
        return;
    }
    // If the article has no such child the tree node ends up null, and the refresh below then
    // clears the view instead of asking for XML.
    SetTreeNode(node->FindChild(node->GetID(), BrimlexNodeType(BrimlexNode::Hakeparentes), 2, true));
    RefreshPreview();
}

// Changes only datasets whose state differs from the wanted one, so repeated calls do not reopen
// lists or lose their current rows. Going by ascending index opens masters before their details.
void TZylLeksBrimlexHakeparentesViewer::UpdateDataSetActivity() {
    const bool bound = bool(GetTreeNode()) && services_;
    for (int i = 0; i < ListeCount; ++i) {
        platform::DataSet* dataSet = lists_[size_t(i)];
        if (bound && !dataSet->isActive())
            dataSet->open();
        else if (!bound && dataSet->isActive())
            dataSet->close();
    }
}

// Compares pointers, so a dataset that belongs to another viewer gives -1, which MoveRecord's
// assertion catches.
int TZylLeksBrimlexHakeparentesViewer::ListeOf(const platform::DataSet* dataSet) const {
    for (int i = 0; i < ListeCount; ++i)
        if (lists_[size_t(i)] == dataSet)
            return i;
    return -1;
}

// Fills in defaults while the new row is still unposted. Lists without clientOrder get no order
// number here.
void TZylLeksBrimlexHakeparentesViewer::NewRecord(int liste) {
    const ListeOppsett& o = Oppsett(liste);
    platform::DataSet* dataSet = lists_[size_t(liste)];
    if (liste == MaalfoereForm)
        dataSet->fieldByName(QStringLiteral("VIS_FORM"))->setValue(1);
    if (!o.clientOrder)
        return;
    // The same master that filters the list also supplies the key, so numbering starts over for
    // each master row.
    platform::DataSet* master = o.master >= 0 ? lists_[size_t(o.master)] : Editor()->GetArtikkelDataSet();
    const QString masterField = QString::fromLatin1(o.masterField);
    // Stays null when the master is closed or has no current row. The comparison in the query then
    // matches nothing, and the number becomes 0.
    QVariant key;
    if (master && master->isActive() && HasCurrentRecord(master))
        key = master->fieldByName(masterField)->value();
    // One more than the highest number under this master: 3 gives 4, and an empty list gives 0.
    // View and column names cannot be bound as parameters and are joined in from the settings
    // table, while the key is bound as $1.
    dataSet->fieldByName(QStringLiteral("REKKEFOLGE"))
        ->setValue(BoundSelectInteger(services_,
                                      QStringLiteral("select coalesce(max(rekkefolge) + 1, 0) from ") +
                                          QString::fromLatin1(o.view) + QStringLiteral(" where ") +
                                          masterField.toLower() + QStringLiteral(" = $1::bigint"),
                                      {key}, 1));
}

// Called after deletions, from the menu and on a change of article. It draws from the database, so
// edits not yet posted do not show.
void TZylLeksBrimlexHakeparentesViewer::RefreshPreview() {
    // While refreshes are being joined, the request is only noted. Whoever set joining_ has to
    // look at joinedPreview_ afterwards and refresh once.
    if (joining_) {
        joinedPreview_ = true;
        return;
    }
    // Without a bound node there is nothing to show, and no id to ask for.
    if (!services_ || !artikkelNode_ || !GetTreeNode()) {
        HTMLViewerHakeparentesTekst->clear();
        return;
    }
    ShowPreviewXml(HTMLViewerHakeparentesTekst, Editor(), services_,
                   QStringLiteral("select xml.hakeparentes2xml($1::bigint) xml"), {GetArtikkelId()});
}

// One dataset can answer for them all because SetReadOnly gives the same value to each list.
// Setting a single list on its own would break this.
bool TZylLeksBrimlexHakeparentesViewer::GetReadOnly() { return DataSetUttale->readOnly(); }

void TZylLeksBrimlexHakeparentesViewer::SetReadOnly(bool value) {
    // The base class comes first, since UpdateOrdformAction at the end asks it for the read-only
    // state.
    TZylLeksBrimlexSubViewer::SetReadOnly(value);
    for (platform::DataSet* dataSet : lists_)
        dataSet->setReadOnly(value);
    // Brings the button up to date at once instead of at the next idle round.
    UpdateOrdformAction();
}

// The server does the moving, by one procedure per list; the dataset is then read again and put
// back on the same row.
void TZylLeksBrimlexHakeparentesViewer::MoveRecord(platform::DataSet* dataSet, bool forward) {
    const int liste = ListeOf(dataSet);
    // Only lists with a move procedure in the settings table may come here, so a list given move
    // commands in buildActions needs one too.
    ZYL_ASSERT(liste >= 0 && Oppsett(liste).moveProcedure);
    const ListeOppsett& o = Oppsett(liste);
    // The procedure works on stored rows, so a new or changed row has to be posted before it can
    // be moved.
    if (IsEditing(dataSet))
        dataSet->post();
    if (!HasCurrentRecord(dataSet))
        return;
    const QString keyField = QString::fromLatin1(o.key);
    // Read before the refresh, which does not by itself guarantee the same current row; locate
    // uses it to find the moved row again.
    const qlonglong key = dataSet->fieldByName(keyField)->asInteger();
    // The key goes under the name of the key field itself, so each procedure's parameter must be
    // called the same as its list's key column.
    OraclePackageRediger->callProcedure(QString::fromLatin1(o.moveProcedure),
                                        platform::NamedArgs{{QStringLiteral("ARTIKKEL_ID"), GetArtikkelId()},
                                                            {keyField, key},
                                                            {QStringLiteral("FLYTT_FRAMOVER"), forward}});
    dataSet->refresh();
    dataSet->locate(keyField, key);
}

// Finds the list whose grid has the focus, among those with tag fields. The focus is usually in
// the cell editor inside the grid, hence the test for ancestors; with no focus at all the answer
// is -1.
int TZylLeksBrimlexHakeparentesViewer::FocusedTagList() const {
    QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < ListeCount; ++i)
        if (!Oppsett(i).tagFields.isEmpty() && focus &&
            (focus == grids_[size_t(i)] || grids_[size_t(i)]->isAncestorOf(focus)))
            return i;
    return -1;
}

// The button is enabled only when several things hold together: a writable viewer, focus in a list
// with tag fields, an open text editor, and a column among those fields. Any failure leaves
// enabled false, and the action is set either way.
void TZylLeksBrimlexHakeparentesViewer::UpdateOrdformAction() {
    const int liste = FocusedTagList();
    bool enabled = false;
    if (liste >= 0 && !TZylLeksBrimlexSubViewer::GetReadOnly()) {
        TZylGrid* grid = grids_[size_t(liste)];
        platform::DataSet* dataSet = lists_[size_t(liste)];
        if (grid->cellEditorIsText() && grid->cellEditorColumn() >= 0) {
            const QString field = grid->column(grid->cellEditorColumn())->fieldName();
            bool tagField = false;
            for (const char* f : Oppsett(liste).tagFields)
                tagField = tagField || field == QLatin1String(f);
            // The insert state is accepted by itself, so the first row of an empty list can be
            // tagged while it is being typed.
            enabled = tagField && dataSet->isActive() && !dataSet->readOnly() &&
                      (dataSet->state() == platform::dsInsert || !dataSet->isEmpty());
        }
    }
    ActionOrdform->setEnabled(enabled);
}

void TZylLeksBrimlexHakeparentesViewer::SetOrdform() {
    // The state may date from the last idle round, so it is worked out again. An enabled action
    // also means that FocusedTagList found a list, which is why its result can serve as an index
    // below without a test.
    UpdateOrdformAction();
    if (!ActionOrdform->isEnabled())
        return;
    WrapCellEditorSelectionInTag(grids_[size_t(FocusedTagList())], QStringLiteral("ordform"));
}

void TZylLeksBrimlexHakeparentesViewer::buildActions() {
    ActionListRedigerHakeparentes = new QActionGroup(this);
    ActionListRedigerHakeparentes->setObjectName(QStringLiteral("ActionListRedigerHakeparentes"));
    // The group only gathers the commands under one name; they must not exclude each other as
    // options would.
    ActionListRedigerHakeparentes->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    // Must come before the first call of add, which takes its icon from this list.
    ImageListRediger = MakeRedigerImages();
    // Detail lists such as AltSkrForm and MaalfoereForm are left out and get no commands here.
    const struct {
        int liste;
        const char* name;
    } lists[] = {{Uttale, "Uttale"},         {EldreKjelder, "EldreKjelde"},   {AltSkrift, "AltSkrift"},
                 {EtymSpraak, "EtymSpraak"}, {EtymTilvising, "EtymTilvising"}, {EtymLitt, "EtymLitt"}};
    // The name serves as both text and object name. The command is copied into the connection,
    // because the parameter is gone once add returns, and exceptions are shown as messages so that
    // none escapes into Qt's event loop.
    auto add = [this](const QString& name, const QString& hint, int image, const std::function<void()>& run) {
        auto* action = new QAction(ImageListRediger->Icon(image), name, this);
        action->setObjectName(name);
        action->setToolTip(hint);
        ActionListRedigerHakeparentes->addAction(action);
        connect(action, &QAction::triggered, this, [run] {
            try {
                run();
            } catch (const std::exception& e) {
                const auto* own = dynamic_cast<const platform::Exception*>(&e);
                ZylShowError(own ? own->message() : QString::fromUtf8(e.what()));
            }
        });
        return action;
    };
    // Names are put together from the list and the command: AltSkrift gives ActionAltSkriftNy,
    // ActionAltSkriftSlett, ActionAltSkriftPost, ActionAltSkriftFramover and
    // ActionAltSkriftBakover. Code that looks actions up by name depends on this pattern.
    for (const auto& l : lists) {
        platform::DataSet* dataSet = lists_[size_t(l.liste)];
        const QString base = QStringLiteral("Action") + QString::fromLatin1(l.name);
        const bool uttale = l.liste == Uttale;
        // References get no command for a new row; the other commands are made for them as for the
        // rest.
        if (l.liste != EtymTilvising)
            add(base + QStringLiteral("Ny"), uttale ? QStringLiteral("Ny uttale") : QString(), 0,
                [dataSet] {
                    // The actions are not disabled when no article is bound, so each command
                    // checks the dataset itself and does nothing if it cannot act.
                    if (dataSet->isActive())
                        dataSet->append();
                });
        add(base + QStringLiteral("Slett"), uttale ? QStringLiteral("Slett uttale") : QStringLiteral("Delete"), 1,
            [dataSet] {
                if (HasCurrentRecord(dataSet))
                    dataSet->deleteRecord();
            });
        add(base + QStringLiteral("Post"), uttale ? QStringLiteral("Registrer data i basen") : QStringLiteral("Post"), 2,
            [dataSet] {
                if (IsEditing(dataSet))
                    dataSet->post();
            });
        add(base + QStringLiteral("Framover"), QString(), 3, [this, dataSet] { MoveRecord(dataSet, true); });
        add(base + QStringLiteral("Bakover"), QString(), 4, [this, dataSet] { MoveRecord(dataSet, false); });
    }
}

// The button follows the focus and the open cell editor by being worked out again in each idle
// round, so it needs no signals from the grids. The tree synchronisation alone runs through the
// gate.
void TZylLeksBrimlexHakeparentesViewer::Idle(QObject*, bool&) {
    UpdateOrdformAction();
    idleGate_.RunIn(this, [this] { SyncTreeWithCurrentRecord(); });
}
