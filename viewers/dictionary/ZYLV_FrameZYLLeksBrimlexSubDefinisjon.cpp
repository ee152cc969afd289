/*
 * Edits one sense block of a dictionary article: its number, its texts and examples, and its
 * compound series, with an HTML preview below. DoTreeNodeChanged finds the block above the
 * selected node, and LocateRecordsFromAncestorList then loads its record and walks down to the row
 * and page of that node. SyncTreeWithCurrentRecord goes the other way from the idle cycle, moving
 * the tree's focus to the row being edited. Posts to the series and compound datasets pass through
 * BeforePost and AfterPost, which keep the tree nodes and the preview in step. senseBlockNode_ and
 * artikkelNode_ are shared by nearly all of this, so pending edits must be posted before they
 * change.
 */
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubDefinisjon.h"

#include "foundation/ZYL_Charmap.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylProperties.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "schema/Zyl_Actions.h"
#include "viewers/dictionary/ZYLV_FrameZYLLeksTydingDoeme.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexBoundSelect.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"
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
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Prefix of the place given to ZylInternalError, so that the error names the method it came from.
const QString kDefinisjonViewerClass = QStringLiteral("TZylLeksBrimlexDefinisjonViewer");

// Typing Enter in the number edit moves the block as leaving it does.
class NumberEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
};

} // namespace

// The build order matters: the bindings and grids made in buildLayout take the data sources that
// buildDataSets has just connected.
TZylLeksBrimlexDefinisjonViewer::TZylLeksBrimlexDefinisjonViewer(QWidget* owner)
    : TZylLeksBrimlexSubViewer(owner),
      DataSetDefinisjonsdel(new platform::DataSet(this)),
      DataSetDefSamansettingsrekkje(new platform::DataSet(this)),
      DataSetDefSamansettingsrekkjeTilvisingar(new platform::DataSet(this)),
      DataSourceDefinisjonsdel(new TZylDataSource(this)),
      DataSourceDefSamansettingsrekkje(new TZylDataSource(this)),
      DataSourceDefSamansettingsrekkjeTilvisingar(new TZylDataSource(this)),
      ZylActionHandlerSamansettingKrysstilvising(new TZylActionHandler(this)) {
    setObjectName(QStringLiteral("ZylLeksBrimlexDefinisjonViewer"));
    SetCaption(QStringLiteral("Tydingsbolk"));
    SetAllowedDockPlaces(DockTabs);
    buildDataSets();
    buildLayout();
    buildCompoundHandler();
}

TZylLeksBrimlexDefinisjonViewer::~TZylLeksBrimlexDefinisjonViewer() { ReleaseActionHandlers(this); }

// Sets up a chain of three datasets: the sense block is master of its series by DEFINISJON_ID, and
// a series is master of its compounds by REKKJE_ID. Moving the block or series row therefore
// changes what the sets below it show.
void TZylLeksBrimlexDefinisjonViewer::buildDataSets() {
    DataSetDefinisjonsdel->setObjectName(QStringLiteral("DataSetDefinisjonsdel"));
    DataSetDefinisjonsdel->setSql(QStringLiteral(
        "select definisjon_id, forelder_definisjon, rekkefolge, type, artikkel_id, fullt_defnr, rowid "
        "from v_definisjonsdel where definisjon_id = cast(:DEFINISJON_ID as bigint)"));
    // The id is bound as text and cast in the SQL, because tree nodes hand out their ids as
    // strings. LoadDefinisjon also compares this variable as a string to see whether the block is
    // already open.
    DataSetDefinisjonsdel->declareVariable(QStringLiteral("DEFINISJON_ID"), platform::otString);

    DataSetDefSamansettingsrekkje->setObjectName(QStringLiteral("DataSetDefSamansettingsrekkje"));
    DataSetDefSamansettingsrekkje->setSql(QStringLiteral(
        "select definisjon_id, rekkje_id, rekkjetype, rekkefolge, innleiing, temp_samansetting, alternativt_ledd, rowid "
        "from v_def_samansettingsrekkje where definisjon_id = :DEFINISJON_ID order by rekkefolge"));
    DataSetDefSamansettingsrekkje->setMaster(DataSetDefinisjonsdel);
    DataSetDefSamansettingsrekkje->setDetailFields(QStringLiteral("DEFINISJON_ID"));
    // The key comes from a database sequence, not from the user. AfterPost reads it back as the id
    // of the new tree node.
    DataSetDefSamansettingsrekkje->setSequenceField(QStringLiteral("REKKJE_ID"), QStringLiteral("SEQ_SMS_REKKJEID"));
    DataSetDefSamansettingsrekkje->events().onNewRecord = [this](platform::DataSet* d) { SeriesNewRecord(d); };

    DataSetDefSamansettingsrekkjeTilvisingar->setObjectName(QStringLiteral("DataSetDefSamansettingsrekkjeTilvisingar"));
    DataSetDefSamansettingsrekkjeTilvisingar->setSql(QStringLiteral(
        "select ref_id, rekkje_id, rekkefolge, tilvisingtekst, ref_tabell_id, ref_tittel, ref_objekt, rowid "
        "from v_def_samansetting_kryssref where rekkje_id = :REKKJE_ID order by rekkefolge"));
    DataSetDefSamansettingsrekkjeTilvisingar->setMaster(DataSetDefSamansettingsrekkje);
    DataSetDefSamansettingsrekkjeTilvisingar->setDetailFields(QStringLiteral("REKKJE_ID"));
    DataSetDefSamansettingsrekkjeTilvisingar->setSequenceField(QStringLiteral("REF_ID"),
                                                              QStringLiteral("SEQ_SMS_KRYSSREF_REFID"));
    // The row is read again after an insert or update, so that values the database itself sets are
    // shown without reopening the query.
    DataSetDefSamansettingsrekkjeTilvisingar->setRefreshOptions(platform::RefreshAfterInsert | platform::RefreshAfterUpdate);
    DataSetDefSamansettingsrekkjeTilvisingar->events().onNewRecord = [this](platform::DataSet* d) { CompoundNewRecord(d); };

    for (platform::DataSet* dataSet : {DataSetDefinisjonsdel, DataSetDefSamansettingsrekkje,
                                       DataSetDefSamansettingsrekkjeTilvisingar}) {
        // A post stays in the open transaction and does not commit, so what is posted here can
        // still be rolled back.
        dataSet->setCommitOnPost(false);
        // The sense block's own record gets no post hooks: AfterPost would have no node to add for
        // it, and MoveSenseBlock reloads the tree and the record itself.
        if (dataSet == DataSetDefinisjonsdel)
            continue;
        dataSet->events().beforePost = [this](platform::DataSet* d) { BeforePost(d); };
        dataSet->events().afterPost = [this](platform::DataSet* d) { AfterPost(d); };
    }
    DataSourceDefinisjonsdel->setDataSet(DataSetDefinisjonsdel);
    DataSourceDefSamansettingsrekkje->setDataSet(DataSetDefSamansettingsrekkje);
    DataSourceDefSamansettingsrekkjeTilvisingar->setDataSet(DataSetDefSamansettingsrekkjeTilvisingar);
}

void TZylLeksBrimlexDefinisjonViewer::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelTop"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    topLayout->addWidget(new QLabel(QStringLiteral("Definisjonsnummer"), top));
    DBEditFulltDefNr = new QLineEdit(top);
    DBEditFulltDefNr->setObjectName(QStringLiteral("DBEditFulltDefNr"));
    DBEditFulltDefNr->setFixedWidth(49);
    new TZylFieldBinding(DBEditFulltDefNr, DataSourceDefinisjonsdel, QStringLiteral("FULLT_DEFNR"));
    // Enter and leaving the edit both end in editingFinished.
    connect(DBEditFulltDefNr, &QLineEdit::editingFinished, this, [this] {
        // An exception must not escape into Qt's event handling, so a failed move ends here as a
        // message. The platform's own exceptions carry a QString; the text of others is read as
        // UTF-8.
        try {
            MoveSenseBlock();
        } catch (const std::exception& e) {
            const auto* own = dynamic_cast<const platform::Exception*>(&e);
            ZylShowError(own ? own->message() : QString::fromUtf8(e.what()));
        }
    });
    topLayout->addWidget(DBEditFulltDefNr);
    topLayout->addStretch();
    layout->addWidget(top);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    PageControlDefDelar = new QTabWidget(splitter);
    PageControlDefDelar->setObjectName(QStringLiteral("PageControlDefDelar"));
    TabSheetTydingstekst = new QWidget;
    TabSheetTydingstekst->setObjectName(QStringLiteral("TabSheetTydingstekst"));
    TabSheetSitat = new QWidget;
    TabSheetSitat->setObjectName(QStringLiteral("TabSheetSitat"));
    TabSheetSamansetting = new QWidget;
    TabSheetSamansetting->setObjectName(QStringLiteral("TabSheetSamansetting"));
    PageControlDefDelar->addTab(TabSheetTydingstekst, QStringLiteral("Definisjon"));
    PageControlDefDelar->addTab(TabSheetSitat, QStringLiteral("Sitat/Døme"));
    PageControlDefDelar->addTab(TabSheetSamansetting, QStringLiteral("Samansettingsrekkjer"));
    // One frame class serves two pages: panel type 0 for the definition text and 1 for quotations
    // and examples. The frames start as children of this viewer and are moved to their pages in
    // the loop below.
    FrameTyding = new TZylFrameTydingDoeme(this);
    FrameTyding->SetPanelType(0);
    FrameDoeme = new TZylFrameTydingDoeme(this);
    FrameDoeme->SetPanelType(1);
    for (const auto& [page, frame] : {std::pair{TabSheetTydingstekst, FrameTyding}, std::pair{TabSheetSitat, FrameDoeme}}) {
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        frame->setParent(page);
        pageLayout->addWidget(frame);
    }
    // Needs TabSheetSamansetting, which becomes the parent of the grids' layout and splitter.
    buildSeriesGrids();
    PageControlDefDelar->setCurrentWidget(TabSheetTydingstekst);
    splitter->addWidget(PageControlDefDelar);
    buildPreview();
    splitter->addWidget(HTMLViewerDefTekst);
    // QSplitter shares out the real height in this proportion, so the pages get 498 of 603 parts,
    // about 83 percent, and the preview the rest.
    splitter->setSizes({498, 105});
    layout->addWidget(splitter);
}

// The left grid lists the series of the block and the right one the compounds of the current
// series. No code is needed to couple them, since their datasets are already master and detail.
void TZylLeksBrimlexDefinisjonViewer::buildSeriesGrids() {
    auto* pageLayout = new QHBoxLayout(TabSheetSamansetting);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, TabSheetSamansetting);
    DBGridSms = new TZylGrid(splitter);
    DBGridSms->setObjectName(QStringLiteral("DBGridSms"));
    DBGridSms->setToolTip(QStringLiteral("Samasettingsrekkjer|Lag ei rad for kvar samasettingsrekkje. "
                                         "Legg til ord i rekkja i feltet til høgre"));
    DBGridSms->setDataSource(DataSourceDefSamansettingsrekkje);
    AddGridColumn(DBGridSms, "INNLEIING", QStringLiteral("Innleiing"), 80);
    AddGridColumn(DBGridSms, "REKKJETYPE", QStringLiteral("Rekkjetype"), 70);
    AddGridColumn(DBGridSms, "ALTERNATIVT_LEDD", QStringLiteral("Alternativt ledd"), 90);
    AddGridColumn(DBGridSms, "TEMP_SAMANSETTING", QStringLiteral("Mellombels tekst"), 110);
    // Added as invisible columns, because the user does not type them: REKKJE_ID comes from the
    // sequence, REKKEFOLGE from SeriesNewRecord and DEFINISJON_ID from the master record.
    for (const char* field : {"DEFINISJON_ID", "REKKJE_ID", "REKKEFOLGE"})
        AddGridColumn(DBGridSms, field, QString(), 0, false);
    DBGridSms->setEditing(true);
    DBGridSms->setAllowAppend(true);
    DBGridSms->setAllowInsert(true);
    splitter->addWidget(DBGridSms);

    DBGridSmsKryssref = new TZylGrid(splitter);
    DBGridSmsKryssref->setObjectName(QStringLiteral("DBGridSmsKryssref"));
    DBGridSmsKryssref->setDataSource(DataSourceDefSamansettingsrekkjeTilvisingar);
    AddGridColumn(DBGridSmsKryssref, "TILVISINGTEKST", QStringLiteral("Tilvisingstekst"), 100);
    AddGridColumn(DBGridSmsKryssref, "REF_TITTEL", QStringLiteral("Artikkel/definisjonstekst"), 200, true,
              TZylGridColumnClass::Button)
        ->setOnEditButtonClick([this](TZylGridColumn& column, int button, QString&) {
            ZYL_ASSERT(column.columnClass() == TZylGridColumnClass::Button);
            ShowReferencedObjectOfRow(Editor(), DataSetDefSamansettingsrekkjeTilvisingar, button);
        });
    for (const char* field : {"REF_ID", "REKKJE_ID", "REKKEFOLGE", "REF_TABELL_ID", "REF_OBJEKT"})
        AddGridColumn(DBGridSmsKryssref, field, QString(), 0, false);
    DBGridSmsKryssref->setEditing(true);
    splitter->addWidget(DBGridSmsKryssref);
    pageLayout->addWidget(splitter);
    // Leaving either grid posts through the editor, so a half-finished row does not stay pending
    // while the user works elsewhere.
    for (TZylGrid* grid : {DBGridSms, DBGridSmsKryssref})
        connect(grid, &TZylGrid::gridExited, this, [this] { PostEditsOnLeaving(Editor()); });
}

void TZylLeksBrimlexDefinisjonViewer::buildPreview() {
    HTMLViewerDefTekst = new TZylLeksBrimlexHtmlView(this);
    HTMLViewerDefTekst->setObjectName(QStringLiteral("HTMLViewerDefTekst"));
    // With this policy Qt builds the context menu from the widget's own action list, so the order
    // in the addActions call below is the order of the menu.
    HTMLViewerDefTekst->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActionReloadHtml = new QAction(QStringLiteral("Frisk opp"), HTMLViewerDefTekst);
    ActionReloadHtml->setToolTip(QStringLiteral("Frisk opp tekst"));
    ActionCopyHTML = new QAction(QStringLiteral("Kopier"), HTMLViewerDefTekst);
    ActionPrintHTML = new QAction(QStringLiteral("Skriv ut ..."), HTMLViewerDefTekst);
    auto* separator = new QAction(HTMLViewerDefTekst);
    separator->setSeparator(true);
    ActionDisplayHierarcy = new QAction(QStringLiteral("Vis hierarki"), HTMLViewerDefTekst);
    ActionDisplayHierarcy->setCheckable(true);
    connect(ActionReloadHtml, &QAction::triggered, this, [this] { RefreshPreview(); });
    connect(ActionCopyHTML, &QAction::triggered, HTMLViewerDefTekst, &QTextBrowser::copy);
    connect(ActionPrintHTML, &QAction::triggered, this, [this] { SharedPrintController().PrintViewer(HTMLViewerDefTekst); });
    // The hierarchy choice is a parameter of the query behind the preview, so toggling it has to
    // fetch the text again.
    connect(ActionDisplayHierarcy, &QAction::toggled, this, [this] { RefreshPreview(); });
    HTMLViewerDefTekst->addActions({ActionReloadHtml, ActionCopyHTML, ActionPrintHTML, separator, ActionDisplayHierarcy});
}

// Does its work once per new services object; when TakeNewServices reports no change, nothing is
// reopened.
void TZylLeksBrimlexDefinisjonViewer::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    if (!TakeNewServices(services_, services, this))
        return;
    // The two detail sets are opened here and then follow their masters. DataSetDefinisjonsdel is
    // not opened yet: LoadDefinisjon does that for each block, once it has an id to bind.
    DataSetDefSamansettingsrekkje->open();
    DataSetDefSamansettingsrekkjeTilvisingar->open();
    // Both frames hang on the sense block's record, so each gets it as master before it gets the
    // services.
    for (TZylFrameTydingDoeme* frame : {FrameTyding, FrameDoeme}) {
        frame->SetMasterDataSet(DataSetDefinisjonsdel);
        frame->SetDBServices(services_);
    }
    compoundPasteList_ = services_->SelectString(
        QStringLiteral("select referanse.tabell_stotter('def_samansetting_kryssref') stotter from dual"), QString());
}

// Empty unless the bound node is itself a sense block. LoadDefinisjon compares this with the id of
// the open record.
QString TZylLeksBrimlexDefinisjonViewer::GetDefinisjonId() {
    const zyl::Ref<IZylTreeNode> node = GetTreeNode();
    return IsBrimlexNode(node, BrimlexNode::Definisjon) ? node->GetID() : QString();
}

// The type is read from the article node's properties, not from the database. artikkelNode_ keeps
// its old value when the selection is cleared, so senseBlockNode_ is tested first and an empty
// type means that no block is bound. A block without an article node is an internal error.
QString TZylLeksBrimlexDefinisjonViewer::GetArtikkeltype() {
    if (!senseBlockNode_)
        return {};
    if (!artikkelNode_)
        ZylInternalError(QStringLiteral("Finner ikkje artikkelnode"), kDefinisjonViewerClass + QStringLiteral(".GetArtikkeltype"));
    const zyl::Ref<IZylProperties> properties = artikkelNode_->GetProperties();
    return properties ? properties->GetValue(QStringLiteral("ARTIKKELTYPE")).toString() : QString();
}

// Brings the viewer to the newly selected node, which may be the sense block itself, something
// below it or the list of blocks. GetNodePathUpToType gives the path from the node upwards, with
// the node of the wanted type last. For a compound that is compound, series, sense block, and
// last() is the block.
void TZylLeksBrimlexDefinisjonViewer::DoTreeNodeChanged() {
    TZylLeksBrimlexSubViewer::DoTreeNodeChanged();
    const QString place = kDefinisjonViewerClass + QStringLiteral(".DoTreeNodeChanged");
    // Must come before senseBlockNode_ is reset: AfterPost adds the node of a new series under
    // senseBlockNode_, so posting later would lose it or put it under another block.
    if (services_ && services_->HasPendingChanges(this, true))
        services_->PostEdits(this);
    senseBlockNode_ = {};
    const zyl::Ref<IZylTreeNode> node = GetTreeNode();
    if (node) {
        QList<zyl::Ref<IZylTreeNode>> path = GetNodePathUpToType(
            node, {BrimlexNodeType(BrimlexNode::Definisjon), BrimlexNodeType(BrimlexNode::Definisjonar)});
        if (path.isEmpty())
            ZylInternalError(QStringLiteral("Finner ikkje definisjonsnode"), place);
        // When the path ends at the list of blocks instead, senseBlockNode_ stays empty and
        // LoadDefinisjon below closes the record and clears the preview.
        if (IsBrimlexNode(path.last(), BrimlexNode::Definisjon))
            senseBlockNode_ = path.last();
        const QList<zyl::Ref<IZylTreeNode>> toArticle = GetNodePathUpToType(
            node, {BrimlexNodeType(BrimlexNode::Artikkel), BrimlexNodeType(BrimlexNode::UnderArtikkel)});
        if (toArticle.isEmpty())
            ZylInternalError(QStringLiteral("Finner ikkje artikkelnode"), place);
        // Set before the record is loaded, because LoadDefinisjon asks GetArtikkeltype, which
        // raises an error if there is a block but no article.
        artikkelNode_ = toArticle.last();
        ZYL_ASSERT(IsBrimlexNode(artikkelNode_, BrimlexNode::Artikkel) || IsBrimlexNode(artikkelNode_, BrimlexNode::UnderArtikkel));
        if (senseBlockNode_) {
            // The viewer is bound to the block even when something below it was selected, since
            // LoadDefinisjon treats any other bound node as having no record to show. The path
            // still holds the selected node, so its row can be found.
            ReplaceTreeNode(senseBlockNode_);
            LocateRecordsFromAncestorList(path);
        }
    }
    // After a successful locate this returns at once, because the same id is already open. It does
    // its work when there is no block, by closing the record and emptying the preview.
    LoadDefinisjon();
}

// The tab's own enabled state serves as memory, so the grids are touched only when the state
// really changes.
void TZylLeksBrimlexDefinisjonViewer::SetSeriesPageEnabled(bool enabled) {
    const int index = PageControlDefDelar->indexOf(TabSheetSamansetting);
    if (PageControlDefDelar->isTabEnabled(index) == enabled)
        return;
    PageControlDefDelar->setTabEnabled(index, enabled);
    SetGridEnabled(DBGridSms, enabled);
    SetGridEnabled(DBGridSmsKryssref, enabled);
}

// Opens the record of the bound block and adapts the pages to its type and the article's. If the
// record is already open for the same id it returns without a query, so callers may repeat the
// call freely, but whoever needs fresh values for the same block must refresh the dataset.
void TZylLeksBrimlexDefinisjonViewer::LoadDefinisjon() {
    const zyl::Ref<IZylTreeNode> node = GetTreeNode();
    if (node && DataSetDefinisjonsdel->isActive() &&
        DataSetDefinisjonsdel->getVariable(QStringLiteral("DEFINISJON_ID")).toString() == GetDefinisjonId())
        return;
    DataSetDefinisjonsdel->close();
    // Reached with the record already closed, so an unbound viewer shows neither old fields nor
    // old preview text.
    if (!node || node != senseBlockNode_) {
        HTMLViewerDefTekst->clear();
        return;
    }
    if (!IsBrimlexNode(node, BrimlexNode::Definisjon))
        ZylInternalError(QStringLiteral("Ukjend nodetype"), kDefinisjonViewerClass + QStringLiteral(".LoadDefinisjon"));
    DataSetDefinisjonsdel->setVariable(QStringLiteral("DEFINISJON_ID"), node->GetID());
    DataSetDefinisjonsdel->open();
    const QString type = FieldText(DataSetDefinisjonsdel, "TYPE");
    // The number can be typed only for a block of type NORMALTYDING; since editing it moves the
    // block, other types cannot be moved this way.
    DBEditFulltDefNr->setEnabled(type == QLatin1String("NORMALTYDING"));
    RefreshPreview();
    const QString articleType = GetArtikkeltype();
    // Series are closed to an UNDERTYDING block in any article, and to every block of an
    // UNDERARTIKKEL or TILVISINGSARTIKKEL. A NORMALTYDING block in an ETTERLEDDARTIKKEL passes all
    // three tests and keeps the page.
    SetSeriesPageEnabled(type != QLatin1String("UNDERTYDING") && articleType != QLatin1String("UNDERARTIKKEL") &&
                         articleType != QLatin1String("TILVISINGSARTIKKEL"));
    // The article type decides which series types can be picked: an ETTERLEDDARTIKKEL gets just "i
    // sms", a FØRELEDDARTIKKEL just "hertil", and others both. The comparison with Ø uses
    // QStringLiteral because QLatin1String would read the UTF-8 bytes of that letter as two
    // characters and not match.
    QStringList seriesTypes;
    if (articleType == QLatin1String("ETTERLEDDARTIKKEL"))
        seriesTypes = {QStringLiteral("i sms")};
    else if (articleType == QStringLiteral("FØRELEDDARTIKKEL"))
        seriesTypes = {QStringLiteral("hertil")};
    else
        seriesTypes = {QStringLiteral("i sms"), QStringLiteral("hertil")};
    DBGridSms->columnByFieldName(QStringLiteral("REKKJETYPE"))->setPickList(seriesTypes);
    FrameTyding->ApplyArticleTypeRules();
    FrameDoeme->ApplyArticleTypeRules();
}

// Takes a path with the innermost node first and the sense block last, loads the block, then finds
// the row for each level below. With compound, series, block the size is 3: at(2) is loaded, at(1)
// located among the series and at(0) among that series' compounds. An empty path does nothing, and
// a path of one stops after the block.
void TZylLeksBrimlexDefinisjonViewer::LocateRecordsFromAncestorList(const QList<zyl::Ref<IZylTreeNode>>& path) {
    // While this flag is set SyncTreeWithCurrentRecord does nothing, so a half-finished move
    // through the datasets cannot pull the tree's focus away.
    const TZylFlagGuard guard(locating_);
    const QString place = kDefinisjonViewerClass + QStringLiteral(".LocateRecordsFromAncestorList");
    const int n = int(path.size());
    if (n == 0)
        return;
    if (!IsBrimlexNode(path.at(n - 1), BrimlexNode::Definisjon))
        ZylInternalError(QStringLiteral("Finner ikkje definisjonsnoden"), place);
    SetTreeNode(path.at(n - 1));
    LoadDefinisjon();
    if (n < 2)
        return;
    const zyl::Ref<IZylTreeNode>& below = path.at(n - 2);
    // The path without the block, which is what the frames expect: for a node two levels below the
    // block it holds two nodes, the innermost still first.
    const QList<zyl::Ref<IZylTreeNode>> rest = path.mid(0, n - 1);
    if (IsBrimlexNode(below, BrimlexNode::Tydingstekst)) {
        FrameTyding->LocateRecordsFromAncestorList(rest);
        PageControlDefDelar->setCurrentWidget(TabSheetTydingstekst);
    } else if (IsBrimlexNode(below, BrimlexNode::Dome)) {
        FrameDoeme->LocateRecordsFromAncestorList(rest);
        PageControlDefDelar->setCurrentWidget(TabSheetSitat);
    } else if (IsBrimlexNode(below, BrimlexNode::Samansettingsrekkjer)) {
        PageControlDefDelar->setCurrentWidget(TabSheetSamansetting);
        if (!DataSetDefSamansettingsrekkje->locate(QStringLiteral("REKKJE_ID"), below->GetID()))
            ZylInternalError(QStringLiteral("Finner ikkje samansettingsrekkja"), place);
        // The series must be located first: the compound dataset holds the rows of the current
        // series, so a search before that would look among the wrong ones.
        if (n >= 3 && IsBrimlexNode(path.at(n - 3), BrimlexNode::Samansetting) &&
            !DataSetDefSamansettingsrekkjeTilvisingar->locate(QStringLiteral("REF_ID"), path.at(n - 3)->GetID()))
            ZylInternalError(QStringLiteral("Kan ikkje finne tilvisingsnoden"), place);
    }
}

// Finds the tree node of the current series row. The focused node is tried first, which saves a
// search when the user stands on it; otherwise the block's children are searched by id. The result
// can be empty, and callers test for it.
zyl::Ref<IZylTreeNode> TZylLeksBrimlexDefinisjonViewer::SeriesNode() {
    const QString id = FieldText(DataSetDefSamansettingsrekkje, "REKKJE_ID");
    const zyl::Ref<IZylTreeview> treeview = Editor()->GetTreeview();
    const zyl::Ref<IZylTreeNode> focused = treeview ? treeview->GetFocusedNode() : zyl::Ref<IZylTreeNode>();
    if (IsBrimlexNode(focused, BrimlexNode::Samansettingsrekkjer) && focused->GetID() == id)
        return focused;
    return FindChildNode(senseBlockNode_, id, BrimlexNodeType(BrimlexNode::Samansettingsrekkjer));
}

// Moves the tree's focus to the node of the record being worked on, the reverse of
// LocateRecordsFromAncestorList.
void TZylLeksBrimlexDefinisjonViewer::SyncTreeWithCurrentRecord() {
    const zyl::Ref<IZylTreeNode> bound = GetTreeNode();
    if (!bound || locating_)
        return;
    // A row being inserted is passed over: it has no node until AfterPost has added one.
    platform::DataSet* dataSet = GetActiveDataSet(this);
    if (!dataSet || !HasCurrentRecord(dataSet) || dataSet->state() == platform::dsInsert)
        return;
    zyl::Ref<IZylTreeNode> target;
    if (dataSet == DataSetDefinisjonsdel) {
        target = bound;
    } else if (dataSet == DataSetDefSamansettingsrekkje) {
        target = FindChildNode(bound, FieldText(dataSet, "REKKJE_ID"), BrimlexNodeType(BrimlexNode::Samansettingsrekkjer), 5);
    } else if (dataSet == DataSetDefSamansettingsrekkjeTilvisingar) {
        // A compound is found in two steps, first its series under the block and then the compound
        // under that series.
        const zyl::Ref<IZylTreeNode> series = bound->FindChild(FieldText(DataSetDefSamansettingsrekkje, "REKKJE_ID"),
                                                               BrimlexNodeType(BrimlexNode::Samansettingsrekkjer), 5, true);
        target = FindChildNode(series, FieldText(dataSet, "REF_ID"), BrimlexNodeType(BrimlexNode::Samansetting), 2);
    } else if (PageControlDefDelar->currentWidget() == TabSheetTydingstekst) {
        target = FrameTyding->FindNodeForCurrentRecord();
    } else if (PageControlDefDelar->currentWidget() == TabSheetSitat) {
        target = FrameDoeme->FindNodeForCurrentRecord();
    }
    const zyl::Ref<IZylTreeview> treeview = Editor()->GetTreeview();
    // Runs from the idle cycle, so it leaves the tree alone when the right node already has the
    // focus. The silent variant is used because the record is already in place and needs no new
    // locate.
    if (target && treeview && target != treeview->GetFocusedNode())
        FocusNodeSilently(treeview, target);
}

// The tag actions are updated on each call, while the tree sync goes through idleGate_, which
// decides whether it runs.
void TZylLeksBrimlexDefinisjonViewer::Idle(QObject*, bool&) {
    for (TZylFrameTydingDoeme* frame : {FrameTyding, FrameDoeme})
        frame->UpdateTagActions();
    idleGate_.RunIn(this, [this] { SyncTreeWithCurrentRecord(); });
}

// Places a new series last in its block: orders 0, 1 and 2 give 3. With no series yet max() is
// null, and coalesce turns that into 0, so numbering starts at 0.
void TZylLeksBrimlexDefinisjonViewer::SeriesNewRecord(platform::DataSet* dataSet) {
    ZYL_ASSERT(dataSet == DataSetDefSamansettingsrekkje);
    dataSet->fieldByName(QStringLiteral("REKKEFOLGE"))->setValue(BoundSelectInteger(
        services_, QStringLiteral("select coalesce(max(rekkefolge) + 1, 0) from v_def_samansettingsrekkje where definisjon_id = $1::bigint"),
        {DataSetDefinisjonsdel->fieldByName(QStringLiteral("DEFINISJON_ID"))->value()}, 1));
}

// The same numbering as for series, but counted within one series: a series whose compounds end at
// 4 gives the new one 5, and an empty one gives 0.
void TZylLeksBrimlexDefinisjonViewer::CompoundNewRecord(platform::DataSet* dataSet) {
    ZYL_ASSERT(dataSet == DataSetDefSamansettingsrekkjeTilvisingar);
    dataSet->fieldByName(QStringLiteral("REKKEFOLGE"))->setValue(BoundSelectInteger(
        services_, QStringLiteral("select coalesce(max(rekkefolge) + 1, 0) from v_def_samansetting_kryssref where rekkje_id = $1::bigint"),
        {DataSetDefSamansettingsrekkje->fieldByName(QStringLiteral("REKKJE_ID"))->value()}, 1));
}

// Prepares what AfterPost needs. The state is saved because the dataset has left insert state by
// the time AfterPost runs. The parent's children are loaded now because a load after the insert
// would already bring in the new row, and AfterPost adds a node for it as well.
void TZylLeksBrimlexDefinisjonViewer::BeforePost(platform::DataSet* dataSet) {
    stateBeforePost_ = dataSet->state();
    if (dataSet == DataSetDefSamansettingsrekkje && senseBlockNode_)
        senseBlockNode_->LoadChildrenIfNeeded();
    else if (dataSet == DataSetDefSamansettingsrekkjeTilvisingar)
        if (const zyl::Ref<IZylTreeNode> series = SeriesNode())
            series->LoadChildrenIfNeeded();
}

// Updates the preview and the tree after a post. An insert gets a new node under the block or the
// series, with the key just posted as its id; an edit refreshes an existing node.
void TZylLeksBrimlexDefinisjonViewer::AfterPost(platform::DataSet* dataSet) {
    RefreshPreview();
    zyl::Ref<IZylTreeNode> node;
    if (stateBeforePost_ == platform::dsInsert) {
        if (dataSet == DataSetDefSamansettingsrekkje && senseBlockNode_) {
            node = senseBlockNode_->AddChild(BrimlexNodeType(BrimlexNode::Samansettingsrekkjer));
            node->SetID(FieldText(dataSet, "REKKJE_ID"));
        } else if (const zyl::Ref<IZylTreeNode> series = SeriesNode()) {
            node = series->AddChild(BrimlexNodeType(BrimlexNode::Samansetting));
            node->SetID(FieldText(dataSet, "REF_ID"));
        }
    } else if (const zyl::Ref<IZylTreeview> treeview = Editor()->GetTreeview()) {
        // For an edit the focused node is taken as the node of the edited row, which relies on
        // SyncTreeWithCurrentRecord having moved the focus there.
        node = treeview->GetFocusedNode();
    }
    if (node)
        node->RefreshNode();
}

// Moves the block to the number the user typed. The renumbering is done by a database routine;
// this method hands it the text as typed, then rebuilds the list in the tree and rereads the
// record.
void TZylLeksBrimlexDefinisjonViewer::MoveSenseBlock() {
    // Qt sets the modified flag when the user types and clears it when setText fills the edit, so
    // merely passing through the field moves nothing.
    if (!DBEditFulltDefNr->isModified() || !HasCurrentRecord(DataSetDefinisjonsdel))
        return;
    // Cleared before the work starts, because Enter and then leaving the field give two
    // editingFinished signals, and the second must not move the block again.
    DBEditFulltDefNr->setModified(false);
    // Id and text are copied before the post, which may make the bound edit show something else.
    const QString id = FieldText(DataSetDefinisjonsdel, "DEFINISJON_ID");
    const QString typed = DBEditFulltDefNr->text();
    if (DataSetDefinisjonsdel->state() == platform::dsEdit)
        DataSetDefinisjonsdel->post();
    BoundSelectString(services_, QStringLiteral("select rediger.flytt_tydingsbolk($1::bigint, $2)::text"), {id, typed});
    const QList<zyl::Ref<IZylTreeNode>> path =
        GetNodePathUpToType(GetTreeNode(), {BrimlexNodeType(BrimlexNode::Definisjonar)});
    if (path.isEmpty())
        return;
    const zyl::Ref<IZylTreeNode> senses = path.last();
    // The whole list is reloaded, since moving one block can change the numbers of its neighbours.
    // The moved block is then looked up by its id, which the move leaves as it was.
    senses->Reload();
    const zyl::Ref<IZylTreeNode> moved = senses->FindChild(id, BrimlexNodeType(BrimlexNode::Definisjon), 5, true);
    if (const zyl::Ref<IZylTreeview> treeview = Editor()->GetTreeview()) {
        treeview->SetFocusedNode(moved);
        treeview->ClearSelection();
        moved->SetSelected(true);
    }
    // LoadDefinisjon skips a block whose id is already open, so the record has to be reread here
    // for the new number to show.
    DataSetDefinisjonsdel->refresh();
}

// Ends one hold on the preview. Holds are counted so that they can nest: with two held and five
// posts made, the first release goes from 2 to 1 and does nothing, and the second reaches 0 and
// refreshes once. The pending flag is cleared before the refresh, and a release without a hold is
// ignored.
void TZylLeksBrimlexDefinisjonViewer::ReleasePreview() {
    if (previewHeld_ > 0 && --previewHeld_ == 0 && std::exchange(previewPending_, false))
        RefreshPreview();
}

TZylPreviewBatch::~TZylPreviewBatch() {
    // A refresh failing at the end of a batch is shown: a destructor must not throw.
    try {
        viewer_->ReleasePreview();
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const platform::Exception*>(&e);
        ZylShowError(own ? own->message() : QString::fromUtf8(e.what()));
    }
}

// Fetches the block as XML from the database and shows it. While a hold is active the request is
// just noted for ReleasePreview, so a run of posts costs one query. Without services or a block
// the old text is left, since LoadDefinisjon does the clearing.
void TZylLeksBrimlexDefinisjonViewer::RefreshPreview() {
    if (previewHeld_ > 0) {
        previewPending_ = true;
        return;
    }
    if (!services_ || !senseBlockNode_)
        return;
    ShowPreviewXml(HTMLViewerDefTekst, Editor(), services_,
                   QStringLiteral("select xml.definisjonsdel2xml($1::bigint, $2) xml"),
                   {senseBlockNode_->GetID(), ActionDisplayHierarcy->isChecked() ? 1 : 0});
}

// One dataset can answer for all, because SetReadOnly gives the three datasets and both frames the
// same value.
bool TZylLeksBrimlexDefinisjonViewer::GetReadOnly() { return DataSetDefinisjonsdel->readOnly(); }

void TZylLeksBrimlexDefinisjonViewer::SetReadOnly(bool value) {
    TZylLeksBrimlexSubViewer::SetReadOnly(value);
    for (platform::DataSet* dataSet : {DataSetDefinisjonsdel, DataSetDefSamansettingsrekkje,
                                       DataSetDefSamansettingsrekkjeTilvisingar})
        dataSet->setReadOnly(value);
    FrameTyding->SetReadOnly(value);
    FrameDoeme->SetReadOnly(value);
}

// Passes the group on to both text frames. Group 0 also covers the temporary-text column of the
// series grid, which is why the grid is touched for that group alone; ShowFieldGroup must mirror
// this.
void TZylLeksBrimlexDefinisjonViewer::HideFieldGroup(quint8 group) {
    FrameTyding->HideFieldGroup(group);
    FrameDoeme->HideFieldGroup(group);
    if (group == 0)
        DBGridSms->columnByFieldName(QStringLiteral("TEMP_SAMANSETTING"))->setVisible(false);
}

void TZylLeksBrimlexDefinisjonViewer::ShowFieldGroup(quint8 group) {
    FrameTyding->ShowFieldGroup(group);
    FrameDoeme->ShowFieldGroup(group);
    if (group == 0)
        DBGridSms->columnByFieldName(QStringLiteral("TEMP_SAMANSETTING"))->setVisible(true);
}

// Deletes the record behind a tree node by first finding which part of the block it lies in. The
// frames handle everything under their own two node types; series and compounds are deleted here.
// A node under none of the three types, such as the sense block itself, gives an empty path and is
// left to the base class.
void TZylLeksBrimlexDefinisjonViewer::DeleteNode(const zyl::Ref<IZylTreeNode>& node) {
    TZylLeksBrimlexSubViewer::DeleteNode(node);
    const QList<zyl::Ref<IZylTreeNode>> path = GetNodePathUpToType(
        node, {BrimlexNodeType(BrimlexNode::Tydingstekst), BrimlexNodeType(BrimlexNode::Dome),
               BrimlexNodeType(BrimlexNode::Samansettingsrekkjer)});
    if (path.isEmpty())
        return;
    const zyl::Ref<IZylTreeNode>& top = path.last();
    if (IsBrimlexNode(top, BrimlexNode::Tydingstekst)) {
        FrameTyding->DeleteNode(node);
    } else if (IsBrimlexNode(top, BrimlexNode::Dome)) {
        // This tests node and not top: both a series and a compound have the series as top, and
        // only the series itself may take the whole series with it.
        FrameDoeme->DeleteNode(node);
    } else if (IsBrimlexNode(node, BrimlexNode::Samansettingsrekkjer)) {
        // deleteRecord removes the dataset's current row and does not look it up from node, so the
        // dataset must already stand on that node's row. The record goes before the tree node, so
        // if the delete throws, the node is still there.
        if (HasCurrentRecord(DataSetDefSamansettingsrekkje))
            DataSetDefSamansettingsrekkje->deleteRecord();
        node->Delete();
        RefreshPreview();
    } else {
        // The path ended at a series and node is not that series, so a compound is the one type
        // left.
        ZYL_ASSERT_MSG(IsBrimlexNode(node, BrimlexNode::Samansetting), QStringLiteral("Ukjent foreldernode"));
        if (HasCurrentRecord(DataSetDefSamansettingsrekkjeTilvisingar))
            DataSetDefSamansettingsrekkjeTilvisingar->deleteRecord();
        node->Delete();
        RefreshPreview();
    }
}
