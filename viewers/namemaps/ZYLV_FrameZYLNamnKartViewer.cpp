/*
 * Shows and edits one row of v_kart, found by its id, beside a list of its pictures. LoadObject
 * turns the current object id into the :ID variable and opens the map data set; the form's editors
 * work on it through a shared source, and the picture data set follows it as a detail. A change in
 * the picture list leads to ShowImage, which reads the focused picture's bytes with its own query
 * and hands the decoded image to the view. Saving and printing take their image from that view.
 * BrowserChanged reopens the data sets when services are present.
 */
#include "viewers/namemaps/ZYLV_FrameZYLNamnKartViewer.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylFieldBinding.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylMainMdiArea.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "viewers/common/ZYL_RecordActions.h"
#include "viewers/common/ZylImageFileDialogs.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/namemaps/ZYLP_InitZYLNamnKart.h"
#include "viewers/namemaps/ZYLV_FormZylNamnKartLastFraSkanner.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The list belongs to the given parent and is left closed; BrowserChanged opens it. Name and SQL
// are read as Latin-1, so keep other characters out of them.
platform::DataSet* namnKartList(QObject* parent, const char* name, const char* sql) {
    auto* list = new platform::DataSet(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSql(QString::fromLatin1(sql));
    list->setReadOnly(true);
    return list;
}

} // namespace

// The sources get their data sets before CreateFields and CreateImagePanel run, so the widgets
// bind to a complete chain from source to data set.
TZYLNamnKartViewer::TZYLNamnKartViewer(QObject* owner, TZYL_MetaController* metaController, int tableId)
    : TZylCommonBasicObjectViewer(owner, metaController, tableId, QStringLiteral("ZYLV_FrameZYLNamnKartViewer")),
      map_(new platform::DataSet(this)),
      archives_(namnKartList(this, "OracleDataSetKartArkiv", "select kart_arkiv from v_kart_arkiv order by kart_arkiv")),
      types_(namnKartList(this, "OracleDataSetKartType", "select kart_type from v_kart_type order by kart_type")),
      images_(new platform::DataSet(this)),
      mapSource_(new TZylDataSource(this)),
      archiveSource_(new TZylDataSource(this)),
      typeSource_(new TZylDataSource(this)),
      imageSource_(new TZylDataSource(this)),
      scannerAction_(new QAction(QStringLiteral("Skanne kart"), this)) {
    setMinimumSize(0, 0);
    map_->setObjectName(QStringLiteral("OracleDataSet"));
    // ROWID is Oracle's own address of the row; it is fetched with the columns although no editor
    // shows it.
    map_->setSql(QStringLiteral("SELECT kart_id, kart_arkiv, kart_type, kart_namn, herad, fylke, kommentar, ROWID "
                                "FROM v_kart WHERE kart_id = :ID"));
    map_->declareVariable(QStringLiteral("ID"), platform::otInteger);
    // A post does not end the transaction, so an edit becomes permanent with a separate commit.
    map_->setCommitOnPost(false);
    // Marked as a post begins, the fields being made at open: a map needs its type and
    // archive.
    map_->events().beforePost = [](platform::DataSet* map) {
        // A value of spaces alone, such as "  ", is turned into null so that it counts as missing
        // for a required field. A value like " A " is kept as it is, spaces included.
        for (const auto& [field, label] : {std::pair{"KART_TYPE", "Kart-type"}, std::pair{"KART_ARKIV", "Kart-arkiv"}}) {
            platform::Field* required = map->fieldByName(QString::fromLatin1(field));
            required->setRequired(true);
            required->setDisplayLabel(QString::fromLatin1(label));
            if (!required->isNull() && required->asString().trimmed().isEmpty())
                required->clear();
        }
    };
    mapSource_->setDataSet(map_);
    archiveSource_->setDataSet(archives_);
    typeSource_->setDataSet(types_);

    images_->setObjectName(QStringLiteral("OracleDataSetBilete"));
    images_->setSql(QStringLiteral("select kart_id, format, media_objekt_id from v_kart_bilde where kart_id = :kart_id "
                                   "order by standard desc"));
    // The master link supplies :kart_id from the map's current row, which is why no code here sets
    // that variable.
    images_->setMaster(map_);
    images_->setDetailFields(QStringLiteral("KART_ID"));
    // The pictures are made in the scanning window; here they are only shown.
    images_->setReadOnly(true);
    imageSource_->setDataSet(images_);
    // Both signals may arrive for the same row. That costs little, because ShowImage returns early
    // when the picture's id is the one already shown.
    connect(imageSource_, &TZylDataSource::dataSetChanged, this, [this] { ShowImage(); });
    connect(imageSource_, &TZylDataSource::dataChanged, this, [this] { ShowImage(); });

    // The pointer has no initial value in the class, so nothing may use it before this line; the
    // tool bar below and BrowserChanged both rely on it.
    recordActions_ = new TZylRecordActions(this, map_);
    scannerAction_->setObjectName(QStringLiteral("ActionSkanner"));
    scannerAction_->setIcon(QIcon::fromTheme(QStringLiteral("scanner")));
    scannerAction_->setToolTip(QStringLiteral("Skanne nye kart"));
    connect(scannerAction_, &QAction::triggered, this, [this] { OpenScanner(); });

    auto* layout = new QVBoxLayout(this);
    auto* bars = new QHBoxLayout;
    bars->addWidget(recordActions_->CreateToolBar(this));
    auto* scannerBar = new QToolBar(this);
    scannerBar->setObjectName(QStringLiteral("ToolBarSkanner"));
    scannerBar->addAction(scannerAction_);
    bars->addWidget(scannerBar);
    bars->addStretch(1);
    layout->addLayout(bars);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter"));
    split->addWidget(CreateFields());
    split->addWidget(CreateImagePanel());
    // Index 1 is the picture side, added second, so it takes the extra width when the viewer
    // grows.
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
}

// Builds the left side and sets imageGrid_. The editors hold no state of their own for the map:
// what is typed goes through mapSource_ to map_, where the record actions find it.
QWidget* TZYLNamnKartViewer::CreateFields() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelVenstre"));
    auto* layout = new QVBoxLayout(panel);
    auto* form = new QFormLayout;
    auto* id = new QLineEdit(panel);
    id->setObjectName(QStringLiteral("DBEditKartId"));
    // The id is the key LoadObject searched by, so it can't be edited, and without focus the Tab
    // key passes it by.
    id->setReadOnly(true);
    id->setFocusPolicy(Qt::NoFocus);
    ZylBindField(id, mapSource_, QStringLiteral("KART_ID"));
    form->addRow(QStringLiteral("Kart-id"), id);
    const struct {
        const char* field;
        const char* caption;
    } edits[] = {{"KART_NAMN", "Kart-namn"}, {"HERAD", "Herad"}, {"FYLKE", "Fylke"}};
    for (const auto& e : edits) {
        auto* edit = new QLineEdit(panel);
        // The column name is part of the object name, so HERAD gives "DBEditHERAD"; renaming a
        // column here renames the widget too.
        edit->setObjectName(QStringLiteral("DBEdit") + QString::fromLatin1(e.field));
        ZylBindField(edit, mapSource_, QString::fromLatin1(e.field));
        form->addRow(QString::fromUtf8(e.caption), edit);
    }
    auto* comment = new QPlainTextEdit(panel);
    comment->setObjectName(QStringLiteral("DBMemoKommentar"));
    ZylBindField(comment, mapSource_, QStringLiteral("KOMMENTAR"));
    form->addRow(QStringLiteral("Kommentar"), comment);
    auto* type = new QComboBox(panel);
    type->setObjectName(QStringLiteral("DBLookupComboBoxKartType"));
    // The list query returns a single column, which serves both as key and as shown text: the map
    // row stores the type's text, not a number for it. The archive below works the same way.
    ZylBindLookup(type, mapSource_, QStringLiteral("KART_TYPE"), typeSource_, QStringLiteral("KART_TYPE"),
                  QStringLiteral("KART_TYPE"));
    form->addRow(QStringLiteral("Kart-type"), type);
    auto* archive = new QComboBox(panel);
    archive->setObjectName(QStringLiteral("DBLookupComboBoxKartArkiv"));
    ZylBindLookup(archive, mapSource_, QStringLiteral("KART_ARKIV"), archiveSource_, QStringLiteral("KART_ARKIV"),
                  QStringLiteral("KART_ARKIV"));
    form->addRow(QStringLiteral("Kart-arkiv"), archive);
    layout->addLayout(form);

    imageGrid_ = new TZylGrid(panel);
    imageGrid_->setObjectName(QStringLiteral("ZylDBGridBilete"));
    imageGrid_->setDataSource(imageSource_);
    for (const char* field : {"KART_ID", "FORMAT", "MEDIA_OBJEKT_ID"}) {
        TZylGridColumn* column = imageGrid_->createColumn(TZylGridColumnClass::Mask);
        column->setFieldName(QString::fromLatin1(field));
        column->setCaption(QStringLiteral("Format"));
        // qstrcmp gives 0 for equal strings, so FORMAT is the one visible column; the two ids are
        // in the grid but hidden.
        column->setVisible(qstrcmp(field, "FORMAT") == 0);
    }
    layout->addWidget(imageGrid_, 1);
    return panel;
}

// Returns the view itself without a panel around it. The menu's actions read imageView_ when
// triggered, so they work on whatever picture is in the view at that moment.
QWidget* TZYLNamnKartViewer::CreateImagePanel() {
    imageView_ = new ZylImageView(this);
    imageView_->setObjectName(QStringLiteral("ImageEnView"));
    imageView_->SetFitMode(ZylImageView::FitWindow);
    imagePopup_ = new QMenu(this);
    imagePopup_->setObjectName(QStringLiteral("PopupMenuBilete"));
    fitAction_ = imagePopup_->addAction(QStringLiteral("Tilpass"));
    fitAction_->setObjectName(QStringLiteral("ActionImageFit"));
    connect(fitAction_, &QAction::triggered, this, [this] { imageView_->SetFitMode(ZylImageView::FitWindow); });
    imagePopup_->addSeparator();
    saveImageAction_ = imagePopup_->addAction(QStringLiteral("Lagre til fil..."));
    saveImageAction_->setObjectName(QStringLiteral("ActionImageSaveAs"));
    connect(saveImageAction_, &QAction::triggered, this, [this] { SaveImage(); });
    printImageAction_ = imagePopup_->addAction(QStringLiteral("Skriv ut..."));
    printImageAction_->setObjectName(QStringLiteral("ActionImagePrint"));
    connect(printImageAction_, &QAction::triggered, this, [this] { PrintImage(); });
    // With this policy Qt emits customContextMenuRequested instead of handling the menu itself.
    // The signal's point is relative to the widget, while popup wants screen coordinates, hence
    // mapToGlobal.
    imageView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imageView_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { imagePopup_->popup(imageView_->mapToGlobal(at)); });
    return imageView_;
}

void TZYLNamnKartViewer::BrowserChanged() {
    TZylCommonBasicObjectViewer::BrowserChanged();
    recordActions_->SetActionTexts();
    if (!GetDBServices())
        return;
    // The map comes before its pictures because it is their master, and both lookup lists are open
    // before the map is. The map reopens with the :ID that LoadObject last set.
    for (platform::DataSet* dataSet : {archives_, types_, map_, images_}) {
        dataSet->close();
        dataSet->open();
    }
}

void TZYLNamnKartViewer::LoadObject() {
    // Closing first means that an empty or invalid id leaves no map open, instead of the previous
    // one still standing there for editing.
    map_->close();
    if (CurrentObjectID().isEmpty())
        return;
    bool isNumber = false;
    // The flag also turns false for a number too large for 64 bits, so both "12a" and such a
    // number end in the exception.
    const qlonglong id = CurrentObjectID().toLongLong(&isNumber);
    if (!isNumber)
        throw platform::Exception(QStringLiteral("'%1' er ikke et gyldig heltall").arg(CurrentObjectID()));
    map_->setVariable(QStringLiteral("ID"), id);
    map_->open();
}

// A map can't be created from here: the user gets a message and the caller an empty id.
QString TZYLNamnKartViewer::GetNewObjectId() {
    ZylShowMessage(QStringLiteral("Metoden er ikke implementert"));
    return {};
}

// A map without pictures, a picture without content and bytes that are no picture all
// leave the view as it was.
void TZYLNamnKartViewer::ShowImage() {
    // The signals can come while images_ is closed, as during BrowserChanged, and the query below
    // needs a session from the services.
    if (!images_->isActive() || images_->isEmpty() || !GetDBServices())
        return;
    const QString id = images_->fieldByName(QStringLiteral("MEDIA_OBJEKT_ID"))->asString();
    if (id.isEmpty() || id == shownImage_)
        return;
    // The list's query leaves out the picture bytes, so moving through the grid loads the content
    // of one picture at a time.
    platform::Query content;
    content.setSession(zyl::queryInterface<IZylOracleDOADBServices>(GetDBServices())->GetSession());
    content.setSql(QStringLiteral("select data from v_kart_bilde where media_objekt_id = :objekt_id"));
    content.declareVariable(QStringLiteral("objekt_id"), platform::otInteger);
    content.setVariable(QStringLiteral("objekt_id"), id.toLongLong());
    content.execute();
    // The eof test has to come first: without a row there is no field 0 to ask.
    if (content.eof() || content.field(0).isNull())
        return;
    // The format is recognised from the bytes themselves; the FORMAT column plays no part in it.
    const QImage image = QImage::fromData(content.field(0).toByteArray());
    if (image.isNull())
        return;
    // The id is kept only after the image has been decoded. If 12 is shown and 13 can't be
    // decoded, shownImage_ stays 12: going back to 12 reads nothing, and 13 is tried again at the
    // next signal.
    shownImage_ = id;
    imageView_->SetImage(image);
    imageView_->SetFitMode(ZylImageView::FitWindow);
}

// Saves the decoded image held by the view, not the bytes stored in the database. PrintImage uses
// the same image.
void TZYLNamnKartViewer::SaveImage() { ZylSaveImageAs(this, imageView_->Image(), QStringLiteral("Lagre til fil")); }

void TZYLNamnKartViewer::PrintImage() { ZylPrintImage(this, imageView_->Image()); }

QWidget* TZYLNamnKartViewer::OpenScanner() {
    const zyl::Ref<IZylDBServices> services = GetDBServices();
    if (!services)
        return nullptr;
    auto* window = new TFormZylNamnKartLastFraSkanner;
    // The clone gives the scanning window a connection of its own, so its commits and rollbacks
    // don't touch edits still pending in this viewer.
    window->SetDBServices(services->CloneConnection());
    // Without the main window's area (a viewer shown alone) a window of its own.
    if (!ZylShowMdiChild(window))
        window->show();
    return window;
}

namespace zylnamnkart {

// Registration hands over the class alone; owner, meta controller and table id come when a viewer
// is made.
void InitializeViewerUnit() { PackageInit().RegisterViewer(ZylViewerClass<TZYLNamnKartViewer>()); }

} // namespace zylnamnkart
