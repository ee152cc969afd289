/*
 * Builds the window that turns picture files and scanned pages into archive cards, and stores
 * them. Both ways end in MakeCard, which inserts the card and its picture row, calls back to
 * upload the picture, and then commits or rolls back. Files are loaded in a loop by StartLoading;
 * a scan is started by StartScanning, and the worker's signals then lead through PageScanned and
 * StorePage to ScanFinished. A source must have been opened before a scan can start. busy_ keeps
 * the two kinds of run apart and holds back closing, while run_ carries the plan, times and errors
 * of one scan.
 */
#include "viewers/namecards/ZYLV_FormZYLNamnKortarkivFaksimileInnlasting.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_MediaFiles.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylGridColumn.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/ScanWorker.h"
#include "platform/TiffWriter.h"
#include "viewers/common/ZylImageOps.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/common/ZylPicturePopup.h"
#include "viewers/common/ZylScannerDialogs.h"
#include "viewers/common/ZylScannerSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

constexpr char NotLoaded[] = "Ikkje lasta";

// Fills the box once, from the first column of the query, after a blank entry. The blank one is
// current at the start, so a card gets an empty text for a default that nobody has chosen.
QComboBox* listBox(QWidget* parent, const char* name, const zyl::Ref<IZylDBServices>& services, const QString& sql,
                   bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    box->addItem(QString());
    const std::unique_ptr<platform::DataSet> rows = services->OpenDataSet(sql);
    for (; !rows->eof(); rows->next())
        box->addItem(rows->field(0)->asString());
    return box;
}

} // namespace

// clone_ is set up first because the picture data set, the uploader and the three lists all work
// through it.
TZYLNamnKortarkivFaksimileInnlasting::TZYLNamnKortarkivFaksimileInnlasting(const zyl::Ref<IZylDBServices>& services,
                                                                           int pictureTableId, const QString& schema,
                                                                           QWidget* parent)
    : QWidget(parent), clone_(services->CloneConnection()), images_(new platform::DataSet(this)),
      imageSource_(new TZylDataSource(this)) {
    images_->setObjectName(QStringLiteral("OracleDataSetImages"));
    images_->setSession(zyl::queryInterface<IZylOracleDOADBServices>(clone_)->GetSession());
    // The highest value of standard comes first, so that picture is the one shown when a card is
    // opened.
    images_->setSql(QStringLiteral("select bilete_id, stadnamn_id, biletetype, data, format, hogde, bredde, standard "
                                   "from v_bilete where stadnamn_id = :stadnamn_id and format is not null "
                                   "order by standard desc"));
    images_->declareVariable(QStringLiteral("STADNAMN_ID"), platform::otInteger);
    images_->setReadOnly(true);
    imageSource_->setDataSet(images_);
    // Each move in the pictures shows the one it rests on.
    connect(imageSource_, &TZylDataSource::dataChanged, this, [this](platform::DataSetChange change, int) {
        // Other changes are passed over; ShowScannedCard shows the first picture itself after
        // opening the set.
        if (change == platform::DataSetChange::Scrolled)
            ShowScannedPicture();
    });
    setObjectName(QStringLiteral("ZYLV_FormZYLNamnKortarkivFaksimileInnlasting"));
    setWindowTitle(QStringLiteral("Innlasting av faksimilar"));
    // An accepted close destroys the window, which is why closeEvent must refuse while a run still
    // uses it.
    setAttribute(Qt::WA_DeleteOnClose);
    // The uploader gets the same clone_ that MakeCard commits and rolls back.
    uploader_ = std::make_unique<TZylPhotoUploader>(zyl::Ref<IZylPhotoUploadingHandler>(), clone_, pictureTableId, schema);

    auto* layout = new QVBoxLayout(this);
    auto* defaults = new QFormLayout;
    archive_ = listBox(this, "ComboBoxStandardArkiv", clone_, QStringLiteral("select arkivnamn from v_arkiv order by arkivnamn"),
                       false);
    county_ = listBox(this, "ComboBoxStandardFylke", clone_, QStringLiteral("select fylke from v_fylker order by fylke"), false);
    // Only the district can be typed freely; archive and county must come from their lists.
    district_ =
        listBox(this, "ComboBoxStandardHerred", clone_, QStringLiteral("select herred from v_herred order by herred"), true);
    defaults->addRow(QStringLiteral("Standard arkiv"), archive_);
    defaults->addRow(QStringLiteral("Standard fylke"), county_);
    defaults->addRow(QStringLiteral("Standard herred"), district_);
    layout->addLayout(defaults);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));
    auto* filePage = new QWidget(pages);
    filePage->setObjectName(QStringLiteral("TabSheetFiler"));
    auto* fileLayout = new QVBoxLayout(filePage);
    auto* buttons = new QHBoxLayout;
    addFiles_ = new QPushButton(QStringLiteral("Legg til filer"), filePage);
    addFiles_->setObjectName(QStringLiteral("ButtonLeggTilFiler"));
    clear_ = new QPushButton(QStringLiteral("Tøm filliste"), filePage);
    clear_->setObjectName(QStringLiteral("ButtonClearFilliste"));
    start_ = new QPushButton(QStringLiteral("Start innlasting"), filePage);
    start_->setObjectName(QStringLiteral("ButtonStartInnlasting"));
    for (QPushButton* button : {addFiles_, clear_, start_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    fileLayout->addLayout(buttons);
    auto* split = new QSplitter(Qt::Horizontal, filePage);
    files_ = new QTreeWidget(split);
    files_->setObjectName(QStringLiteral("dxTreeListFilliste"));
    files_->setHeaderLabels({QStringLiteral("Filnamn"), QStringLiteral("Status")});
    files_->setRootIsDecorated(false);
    files_->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview_ = new ZylImageView(split);
    preview_->setObjectName(QStringLiteral("ImageEnViewFil"));
    split->setStretchFactor(1, 1);
    fileLayout->addWidget(split, 1);
    pages->addTab(filePage, QStringLiteral("Last frå filsystem"));

    auto* scanPage = new QWidget(pages);
    scanPage->setObjectName(QStringLiteral("TabSheetSkannar"));
    auto* scanLayout = new QVBoxLayout(scanPage);
    auto* scanButtons = new QHBoxLayout;
    scan_ = new QPushButton(QStringLiteral("Start innskanning"), scanPage);
    scan_->setObjectName(QStringLiteral("ButtonAcquire"));
    clearScanned_ = new QPushButton(QStringLiteral("Tøm liste"), scanPage);
    clearScanned_->setObjectName(QStringLiteral("ButtonClearScannedImageList"));
    scanButtons->addWidget(scan_);
    scanButtons->addWidget(clearScanned_);
    scanButtons->addStretch(1);
    scanLayout->addLayout(scanButtons);
    auto* scanSplit = new QSplitter(Qt::Horizontal, scanPage);
    scanned_ = new QTreeWidget(scanSplit);
    scanned_->setObjectName(QStringLiteral("dxTreeListLastaObjekt"));
    scanned_->setHeaderLabels({QStringLiteral("Objektid"), QStringLiteral("Status"), QStringLiteral("Kort-id")});
    // The hidden column holds the bare card id, which ShowScannedCard reads back to find the
    // pictures.
    scanned_->setColumnHidden(2, true);
    scanned_->setRootIsDecorated(false);
    settings_ = new ZylScannerSettings(scanSplit);
    auto* pictureSplit = new QSplitter(Qt::Vertical, scanSplit);
    imageGrid_ = new TZylGrid(pictureSplit);
    imageGrid_->setObjectName(QStringLiteral("dxDBGridImages"));
    imageGrid_->setDataSource(imageSource_);
    for (const char* field : {"BILETE_ID", "STADNAMN_ID", "BILETETYPE", "DATA", "FORMAT", "HOGDE", "BREDDE", "STANDARD"}) {
        TZylGridColumn* column = imageGrid_->createColumn(TZylGridColumnClass::Mask);
        column->setFieldName(QString::fromLatin1(field));
        column->setCaption(QString::fromLatin1(field));
        // The picture's bytes are the view under the grid.
        column->setVisible(qstrcmp(field, "DATA") != 0);
    }
    scannedView_ = new ZylImageView(pictureSplit);
    scannedView_->setObjectName(QStringLiteral("ImageEnDBViewSkanna"));
    scannedPopup_ = new ZylPicturePopup(scannedView_, this);
    pictureSplit->setStretchFactor(1, 1);
    scanSplit->setStretchFactor(2, 1);
    scanLayout->addWidget(scanSplit, 1);
    auto* bar = new QStatusBar(scanPage);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    // A panel is as wide as designed, and at least as wide as its caption or the times of a
    // run ("%4.2f/%4.2f/%4.2f", under 100 s) in the workstation's font, so neither is cut.
    const char* const time = "00.00/00.00/00.00";
    // Panels 0, 2, 4, 6 and 8 take values and the odd ones are fixed captions. StartScanning,
    // StorePage and ShowTime address them by these indexes, so the order must stay.
    const struct {
        const char* text;
        const char* widest;
        int width;
    } panels[] = {{"", "0000", 50},     {"Prosess", "Prosess", 50},   {"", time, 90},
                  {"TIFF", "TIFF", 25}, {"", time, 90},               {"Database", "Database", 55},
                  {"", time, 90},       {"Totalt", "Totalt", 50},     {"", time, 90}};
    for (const auto& shown : panels) {
        auto* panel = new QLabel(QString::fromLatin1(shown.text), bar);
        // The larger width wins: designed for 50 with a text measuring 55, the panel becomes 57
        // wide.
        panel->setMinimumWidth(
            std::max(shown.width, panel->fontMetrics().horizontalAdvance(QString::fromLatin1(shown.widest)) + 2));
        bar->addWidget(panel);
        panels_ << panel;
    }
    scanLayout->addWidget(bar);
    // Built last but inserted at 0, so the scanner page stands before the file page and is the one
    // shown first.
    pages->insertTab(0, scanPage, QStringLiteral("Last direkte frå skannar"));
    pages->setCurrentIndex(0);
    layout->addWidget(pages, 1);

    // The X's are replaced by a unique part and ".tif" is kept, so the uploader gets a name with
    // the right ending. The file itself is created only when StorePage first opens it, and is
    // removed with the window.
    pageFile_.setFileTemplate(QDir::tempPath() + QStringLiteral("/IMGXXXXXX.tif"));
    // The buffer stays open for the window's lifetime; StorePage empties and refills it for each
    // page.
    pageStream_.open(QIODevice::ReadWrite);
    // Stays off until OpenSource has a device.
    scan_->setEnabled(false);
    worker_ = new platform::ScanWorker(this);
    // The receiver is this window, so signals emitted on another thread are queued and their slots
    // run on the GUI thread, where widgets may be touched.
    connect(worker_, &platform::ScanWorker::devicesFound, this, &TZYLNamnKortarkivFaksimileInnlasting::SourcesFound);
    connect(worker_, &platform::ScanWorker::pageScanned, this, &TZYLNamnKortarkivFaksimileInnlasting::PageScanned);
    connect(worker_, &platform::ScanWorker::finished, this, &TZYLNamnKortarkivFaksimileInnlasting::ScanFinished);
    connect(settings_->ChooseSource(), &QPushButton::clicked, this, [this] { ChooseSource(); });
    connect(scan_, &QPushButton::clicked, this, [this] { StartScanning(); });
    connect(clearScanned_, &QPushButton::clicked, scanned_, &QTreeWidget::clear);
    connect(scanned_, &QTreeWidget::currentItemChanged, this, [this] { ShowScannedCard(); });
    // Started after the connections are made, so that the answer cannot come before anyone
    // listens.
    worker_->discover();

    connect(addFiles_, &QPushButton::clicked, this, [this] { ChooseFiles(); });
    connect(clear_, &QPushButton::clicked, files_, &QTreeWidget::clear);
    connect(start_, &QPushButton::clicked, this, [this] { StartLoading(); });
    connect(files_, &QTreeWidget::currentItemChanged, this, [this] { ShowFocusedFile(); });
}

// Defined here because the header only declares TZylPhotoUploader, and the unique_ptr needs the
// full type to delete it.
TZYLNamnKortarkivFaksimileInnlasting::~TZYLNamnKortarkivFaksimileInnlasting() = default;

void TZYLNamnKortarkivFaksimileInnlasting::ChooseFiles() {
    // A cancelled dialog gives an empty list, which adds nothing and leaves lastFolder_ alone.
    const QStringList chosen = QFileDialog::getOpenFileNames(this, QStringLiteral("Velg filer"), lastFolder_,
                                                             QStringLiteral("tif (*.tif);;alle (*.*)"));
    AddFiles(chosen);
}

void TZYLNamnKortarkivFaksimileInnlasting::AddFiles(const QStringList& files) {
    for (const QString& file : files) {
        // A file chosen twice gets two rows, and so two cards when loaded.
        auto* row = new QTreeWidgetItem(files_, {file, QString::fromUtf8(NotLoaded)});
        // Making the row current runs ShowFocusedFile, so the last file added ends up in the
        // preview.
        files_->setCurrentItem(row);
        lastFolder_ = QFileInfo(file).absolutePath();
    }
}

void TZYLNamnKortarkivFaksimileInnlasting::ShowFocusedFile() {
    const QTreeWidgetItem* row = files_->currentItem();
    // StartLoading moves the focus along the rows; without this test each file would be read once
    // more for the preview.
    if (busy_ || !row)
        return;
    QFile file(row->text(0));
    // A file that cannot be opened is passed on as empty data, with no message here.
    preview_->LoadFromData(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    preview_->SetFitMode(ZylImageView::FitWindow);
}

void TZYLNamnKortarkivFaksimileInnlasting::SetBusy(bool busy) {
    busy_ = busy;
    // No second run, and no list changes under the running one.
    for (QPushButton* button : {addFiles_, clear_, start_, scan_, settings_->ChooseSource()})
        button->setEnabled(!busy);
    // The loop above has just enabled the scan button with the others; without a device it must be
    // off again.
    scan_->setEnabled(!busy && device_);
}

qlonglong TZYLNamnKortarkivFaksimileInnlasting::LoadFile(const QString& fileName) {
    return MakeCard([&](const QString& pictureId) {
        uploader_->UploadFile(zyl::Ref<IZYLFilename>(new TZYLFilename(fileName)), pictureId,
                              QString::fromLatin1(ImageDescriptor), false);
    });
}

// The block first creates the card, then uses the returned :stadnamn_id for the picture row, whose
// new id comes back in :bilete_id. upload runs before the commit, so a picture that fails takes
// the card and its row with it. The error is thrown on: for files it leaves StartLoading, for
// pages PageScanned catches it.
qlonglong TZYLNamnKortarkivFaksimileInnlasting::MakeCard(const std::function<void(const QString&)>& upload) {
    platform::Query insert;
    insert.setSession(zyl::queryInterface<IZylOracleDOADBServices>(clone_)->GetSession());
    insert.setSql(QStringLiteral(
        "begin :stadnamn_id := stadnamn_rediger.nytt_stadnamn(:arkivnamn, :fylke, :herred, :status); "
        "insert into v_bilete_registrer (bilete_id, stadnamn_id, biletetype) "
        "values (nextval('seq_bilete_id'), :stadnamn_id, 'Faksimile') returning bilete_id into :bilete_id; end;"));
    for (const char* name : {"arkivnamn", "fylke", "herred", "status"})
        insert.declareVariable(QString::fromLatin1(name), platform::otString);
    // These two carry the new ids out of the block and are read after execute().
    for (const char* name : {"stadnamn_id", "bilete_id"})
        insert.declareVariable(QString::fromLatin1(name), platform::otInteger);
    // The defaults are read anew for each card, so a choice changed during a scan holds from the
    // next page on.
    insert.setVariable(QStringLiteral("arkivnamn"), archive_->currentText());
    insert.setVariable(QStringLiteral("fylke"), county_->currentText());
    insert.setVariable(QStringLiteral("herred"), district_->currentText());
    insert.setVariable(QStringLiteral("status"), QStringLiteral("Skanna"));
    try {
        insert.execute();
        upload(insert.getVariable(QStringLiteral("bilete_id")).toString());
        clone_->Commit();
    } catch (...) {
        // The card made for this file goes with it.
        clone_->Rollback();
        throw;
    }
    return insert.getVariable(QStringLiteral("stadnamn_id")).toLongLong();
}

void TZYLNamnKortarkivFaksimileInnlasting::StartLoading() {
    if (busy_)
        return;
    SetBusy(true);
    // Clears the busy state on every way out, also when LoadFile throws. Without it the buttons
    // would stay off and the window could not be closed.
    struct Done {
        TZYLNamnKortarkivFaksimileInnlasting* window;
        ~Done() { window->SetBusy(false); }
    } done{this};
    for (int i = 0; i < files_->topLevelItemCount(); ++i) {
        // Every row, whatever its status: a file loaded again makes another card.
        QTreeWidgetItem* row = files_->topLevelItem(i);
        // If this throws, the row keeps its "Ikkje lasta" and no id is added, while the rows above
        // it read "OK".
        made_ << LoadFile(row->text(0));
        row->setText(1, QStringLiteral("OK"));
        files_->setCurrentItem(row);
        // Lets the list repaint between files; clicks and keys are held back, so nothing can
        // change the rows under the loop.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TZYLNamnKortarkivFaksimileInnlasting::closeEvent(QCloseEvent* event) {
    // Closing waits for the file being loaded: the run ends with it. A scan is cancelled
    // and the window closes when its end has come.
    if (busy_) {
        // Only a scan remembers the request, through closeWhenDone_. A close refused during a file
        // run has to be asked for again.
        if (Scanning()) {
            closeWhenDone_ = true;
            worker_->cancel();
        }
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// busy_ is also set while files are loaded; the worker's own state tells a scan from that.
bool TZYLNamnKortarkivFaksimileInnlasting::Scanning() const { return worker_->busy(); }

void TZYLNamnKortarkivFaksimileInnlasting::SourcesFound(const QList<platform::sane::DeviceInfo>& devices,
                                                        int defaultIndex, const QString& error) {
    sources_ = devices;
    sourcesListed_ = true;
    if (!error.isEmpty())
        settings_->Source()->setText(error);
    // A negative index means no default, and scanning then waits until a source is chosen.
    if (defaultIndex >= 0)
        OpenSource(devices[defaultIndex].name);
}

void TZYLNamnKortarkivFaksimileInnlasting::OpenSource(const QByteArray& name) {
    try {
        // If opening throws, the assignment never happens, so the device used before remains.
        device_ = platform::sane::Device::open(name);
    } catch (const platform::sane::SaneError& e) {
        ZylShowWarning(e.message());
        return;
    }
    // The plain name stands in as the label when the source is not among those listed.
    QString label = QString::fromUtf8(name);
    for (const platform::sane::DeviceInfo& source : sources_)
        if (source.name == name)
            label = source.label();
    settings_->ShowDevice(device_, label);
    // The window's users can call this at any time, so a running load must not get its scan button
    // back here.
    scan_->setEnabled(!busy_);
}

void TZYLNamnKortarkivFaksimileInnlasting::ChooseSource() {
    if (busy_)
        return;
    ZylChooseScannerDialog dialog(sources_, device_ ? device_->name() : QByteArray(), this);
    // Accepting the dialog with nothing selected counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.Chosen().isEmpty())
        return;
    OpenSource(dialog.Chosen());
}

void TZYLNamnKortarkivFaksimileInnlasting::StartScanning() {
    if (busy_ || !device_)
        return;
    ZylScannerSettings::Plan plan;
    try {
        // The window's settings go to the device first, so the device's own dialog opens on top of
        // them. Both early returns below come before SetBusy, so there is no busy state to undo.
        plan = settings_->ApplyTo(*device_);
        if (settings_->ShowDialog()->isChecked()) {
            // The device's own settings last; "Avbryt" there cancels the scan.
            ZylScannerOptionsDialog dialog(device_, this);
            if (dialog.exec() != QDialog::Accepted)
                return;
            dialog.Apply();
            // The dialog may have changed what the plan was built on, so the plan is brought into
            // line with the device before it is copied to run_.
            ZylScannerSettings::TakeDeviceSettings(*device_, plan);
        }
    } catch (const platform::sane::SaneError& e) {
        ZylShowWarning(e.message());
        return;
    }
    // A fresh record, so that counts, times and errors of the run before do not carry over.
    run_ = ScanRun{};
    run_.frameGiven = plan.frameGiven;
    run_.left = plan.left;
    run_.bottom = plan.bottom;
    run_.right = plan.right;
    run_.top = plan.top;
    run_.dpiX = plan.dpiX;
    run_.dpiY = plan.dpiY;
    run_.rotation = plan.rotation;
    // Starts after the dialogs, so the time spent in them is not part of "Totalt".
    run_.started.start();
    for (QLabel* panel : {panels_[0], panels_[2], panels_[4], panels_[6], panels_[8]})
        panel->clear();
    SetBusy(true);
    worker_->acquire(device_, plan.feeder);
}

// Shows sum, average per page and the latest time. With 1.80 s so far and a second page of 1.20 s
// the panel reads "3.00/1.50/1.20". StorePage raises run_.count before the first call, so the
// division is never by zero.
void TZYLNamnKortarkivFaksimileInnlasting::ShowTime(int panel, double& total, double seconds) {
    total += seconds;
    char text[64];
    std::snprintf(text, sizeof text, "%4.2f/%4.2f/%4.2f", total, total / run_.count, seconds);
    panels_[panel]->setText(QString::fromLatin1(text));
}

void TZYLNamnKortarkivFaksimileInnlasting::PageScanned(const QImage& image, int) {
    // Pages that still arrive after a failure are dropped, so no card follows the failed one.
    if (!run_.errors.isEmpty())
        return;
    try {
        StorePage(image);
        // Asked for only after the card is committed; this is what holds the next page back.
        worker_->goOn();
    } catch (const std::exception& e) {
        // The card of this page went with its rollback; the cards before it stay.
        run_.errors << platform::MessageOf(e);
        // The message is not shown here: ScanFinished shows it when the worker reports the end.
        worker_->stop();
    }
}

// Processes, writes and uploads one page inside MakeCard's callback, so an error in any of these
// steps undoes the card. The three steps are timed separately with the same timer.
void TZYLNamnKortarkivFaksimileInnlasting::StorePage(const QImage& page) {
    QElapsedTimer pageTime;
    pageTime.start();
    panels_[0]->setNum(++run_.count);
    // Outlives the callback, because the database time is shown only once MakeCard has returned.
    // It covers the upload alone; the insert and the commit count only in the "Totalt" panel.
    double total = 0;
    const qlonglong card = MakeCard([&](const QString& pictureId) {
        QElapsedTimer step;
        step.start();
        QImage image = page;
        // Qt keeps the resolution in dots per metre: 300 dpi / 0.0254 gives 11811.
        image.setDotsPerMeterX(qRound(run_.dpiX / 0.0254));
        image.setDotsPerMeterY(qRound(run_.dpiY / 0.0254));
        // Without frameGiven the page is cut here, the plan's rectangle being turned into pixels
        // with the two resolutions. This comes before the rotation because the rectangle refers to
        // the page as it arrived.
        if (!run_.frameGiven)
            image = ZylImageOps::Crop(image, ZylImageOps::FrameInPixels(run_.left, run_.bottom, run_.right, run_.top,
                                                                         run_.dpiX, run_.dpiY));
        if (run_.rotation != 0)
            image = ZylImageOps::Rotate(image, run_.rotation);
        ShowTime(2, run_.process, step.nsecsElapsed() / 1e9);

        step.restart();
        // Read for each page, with the resolution replaced by the one the scan was started with.
        platform::TiffOptions options = settings_->TiffOptions();
        options.dpiX = run_.dpiX;
        options.dpiY = run_.dpiY;
        QIODevice* target = &pageStream_;
        if (settings_->CacheOnFile()) {
            // Opened for the first cached page and then kept open and reused.
            if (!pageFile_.isOpen() && !pageFile_.open())
                throw platform::Exception(QStringLiteral("Mellombels fil kunne ikkje opnast: %1").arg(pageFile_.errorString()));
            target = &pageFile_;
        }
        // A smaller page must not keep the tail of a larger one before it.
        if (target == &pageFile_)
            pageFile_.resize(0);
        else
            pageStream_.buffer().clear();
        // Emptying the target does not move the write position back, so without this a second page
        // would begin where the first one ended.
        target->seek(0);
        platform::writeTiff(image, target, options);
        ShowTime(4, run_.tiff, step.nsecsElapsed() / 1e9);

        step.restart();
        if (target == &pageFile_) {
            // The uploader gets only the file's name, so bytes still in the write buffer must be
            // on disk first.
            pageFile_.flush();
            uploader_->UploadFile(zyl::Ref<IZYLFilename>(new TZYLFilename(pageFile_.fileName())), pictureId,
                                  QString::fromLatin1(ImageDescriptor), false);
        } else {
            // Writing left the position at the end, where there is nothing to read. The stream has
            // no name of its own, so one ending in ".tif" is given with it.
            pageStream_.seek(0);
            uploader_->UploadStream(&pageStream_, zyl::Ref<IZYLFilename>(new TZYLFilename(QStringLiteral("skanna.tif"))),
                                    pictureId, QString::fromLatin1(ImageDescriptor), false);
        }
        total = step.nsecsElapsed() / 1e9;
    });
    // Reached only after the commit, so the list and made_ hold stored cards only.
    made_ << card;
    ShowTime(6, run_.database, total);
    new QTreeWidgetItem(scanned_, {QStringLiteral("Setel nr %1").arg(card), QStringLiteral("OK"), QString::number(card)});
    const double overall = run_.started.nsecsElapsed() / 1e9;
    char text[64];
    // The first two figures run from the start of the scan and include waiting for the scanner;
    // the third is the storing of this page alone. Twenty seconds in, with four pages and 0.80 s
    // for the last, it reads "20.00/5.00/0.80".
    std::snprintf(text, sizeof text, "%4.2f/%4.2f/%4.2f", overall, overall / run_.count, pageTime.nsecsElapsed() / 1e9);
    panels_[8]->setText(QString::fromLatin1(text));
}

void TZYLNamnKortarkivFaksimileInnlasting::ScanFinished(int status, const QString& text, int) {
    // Must come before close() below, since closeEvent refuses while busy_ is set.
    SetBusy(false);
    scan_->setEnabled(bool(device_));
    // A cancel says nothing; a failure of the device says SANE's text.
    if (status != platform::sane::StatusGood && status != platform::sane::StatusCancelled && !text.isEmpty())
        run_.errors << text;
    // A window that is closing shows no message; the errors of its run go with it.
    if (closeWhenDone_) {
        close();
        return;
    }
    if (!run_.errors.isEmpty())
        ZylShowWarning(run_.errors.join(QLatin1Char('\n')));
}

void TZYLNamnKortarkivFaksimileInnlasting::ShowScannedCard() {
    const QTreeWidgetItem* row = scanned_->currentItem();
    // Closed first, so that open() runs the query again with the new card's id. With no row
    // focused the set stays closed and the view is cleared below.
    images_->close();
    if (row) {
        images_->setVariable(QStringLiteral("STADNAMN_ID"), row->text(2).toLongLong());
        images_->open();
    }
    ShowScannedPicture();
}

void TZYLNamnKortarkivFaksimileInnlasting::ShowScannedPicture() {
    // Covers both no card chosen and a card without pictures; the old picture must not stay beside
    // another card.
    if (!images_->isActive() || images_->isEmpty()) {
        scannedView_->Clear();
        return;
    }
    scannedView_->LoadFromData(images_->fieldByName(QStringLiteral("DATA"))->value().toByteArray());
    scannedView_->SetFitMode(ZylImageView::FitWindow);
}
