/*
 * Runs the window as a cycle: a picture comes from the scan worker, sits in the view, is reworked
 * there and is stored together with its description. The view holds the current picture, while
 * saved_, undo_ and busy_ tell whether it still needs guarding, what one step back is and whether
 * a scan is running. Scan waits in a nested event loop, so other handlers can run in the middle of
 * it, and busy_ keeps them from interfering. Device discovery starts in the constructor and opens
 * the first device found, but saving is refused until SetDBServices has supplied services.
 */
#include "viewers/namemaps/ZYLV_FormZylNamnKartLastFraSkanner.h"

#include "foundation/L1WaitCursor.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_MediaFiles.h"
#include "foundation/ZylMessage.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/ScanWorker.h"
#include "platform/TiffWriter.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Units/ZylApplication.h"
#include "viewers/common/ZylImageFileDialogs.h"
#include "viewers/common/ZylImageOps.h"
#include "viewers/common/ZylImageView.h"
#include "viewers/common/ZylScannerDialogs.h"
#include "viewers/namemaps/ZYL_WIAInspector.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shared by all windows; while it is empty, Save falls back to the system beep.
std::function<void()>& lastFraSkannerBeep() {
    static std::function<void()> beep;
    return beep;
}

QCheckBox* lastFraSkannerOption(QWidget* parent, const char* name, const QString& caption, bool checked) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

// The scanner's resolution in dots per inch on one axis, 0 when it has none.
double lastFraSkannerDpi(const platform::sane::Device& device, const char* axis) {
    // The axis's own option wins; a device with one setting for both axes is read through
    // "resolution".
    const QVariant own = device.value(axis);
    return (own.isValid() ? own : device.value("resolution")).toDouble();
}

} // namespace

// The order matters: the pages and panel create the widgets, the actions come next because the
// popup and buttons look them up by name, and discovery starts last, when its signals have
// receivers.
TFormZylNamnKartLastFraSkanner::TFormZylNamnKartLastFraSkanner(QWidget* parent)
    : QWidget(parent), worker_(new platform::ScanWorker(this)) {
    setObjectName(QStringLiteral("FormZylNamnKartLastFraSkanner"));
    setWindowTitle(QStringLiteral("Skanne kart"));
    // An accepted close also destroys the window, so an opener must not use its pointer
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // The buffer stays open for the window's whole life; Store empties and refills it at each
    // save.
    tiff_.open(QIODevice::ReadWrite);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter"));
    pages_ = new QTabWidget(split);
    pages_->setObjectName(QStringLiteral("PageControl"));
    pages_->addTab(CreateScannerPage(), QStringLiteral("Skanner"));
    pages_->addTab(CreateProcessingPage(), QStringLiteral("Prosessering"));
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    view_ = new ZylImageView(right);
    view_->setObjectName(QStringLiteral("ImageEnView"));
    // Cropping and zooming to a selection both depend on the user being able to mark one in the
    // view.
    view_->SetSelecting(true);
    rightLayout->addWidget(view_, 1);
    rightLayout->addWidget(CreateEntryPanel());
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    AddAction("ActionSkanne", QStringLiteral("Skanne nytt"), QKeySequence(Qt::CTRL | Qt::Key_W), [this] { Scan(); });
    AddAction("ActionLagre", QStringLiteral("Lagre"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(); });
    AddAction("ActionRoter90Venstre", QStringLiteral("Roter 90 grader til venstre"), {}, [this] { RotateLeft(); });
    AddAction("ActionRoter90Hogre", QStringLiteral("Roter 90 grader til høgre"), {}, [this] { RotateRight(); });
    AddAction("ActionRoter180", QStringLiteral("Roter 180 grader"), {}, [this] { Rotate180(); });
    AddAction("ActionCropToSelected", QStringLiteral("Beskjær til utvalg"), QKeySequence(Qt::CTRL | Qt::Key_B),
              [this] { CropToSelection(); });
    AddAction("ActionZoomHogreNede", QStringLiteral("Vis nedre hjørne"), {}, [this] { ShowLowerRightCorner(); });
    AddAction("ActionZoomToSelection", QStringLiteral("Zoom utvalg"), {}, [this] { view_->ZoomToSelection(); });
    AddAction("ActionTilpassStorleik", QStringLiteral("Tilpass storleik"), {},
              [this] { view_->SetFitMode(ZylImageView::FitWindow); });
    AddAction("ActionAngre", QStringLiteral("Angre"), {}, [this] { Undo(); });
    AddAction("ActionLagreTilFil", QStringLiteral("Skriv til fil..."), {}, [this] { SaveToFile(); });
    BuildPopup();
    // The buttons trigger the actions, so a click, a shortcut and the menu all take the same path.
    connect(scanButton_, &QPushButton::clicked, Action("ActionSkanne"), &QAction::trigger);
    connect(saveButton_, &QPushButton::clicked, Action("ActionLagre"), &QAction::trigger);

    connect(worker_, &platform::ScanWorker::devicesFound, this, &TFormZylNamnKartLastFraSkanner::DevicesFound);
    // 150 of 600 bytes gives 25. The cap holds the bar at 100 when more is read than expected, and
    // an unknown total leaves it where it is, which also avoids dividing by zero.
    connect(worker_, &platform::ScanWorker::progress, this, [this](qint64 read, qint64 expected) {
        if (expected > 0)
            progress_->setValue(int(std::min<qint64>(100, read * 100 / expected)));
    });
    connect(chooseDevice_, &QPushButton::clicked, this, [this] { ChooseDevice(); });
    worker_->discover();
}

// Defined here because the header only forward-declares the uploader, and unique_ptr needs the
// complete type to delete it.
TFormZylNamnKartLastFraSkanner::~TFormZylNamnKartLastFraSkanner() = default;

void TFormZylNamnKartLastFraSkanner::SetBeep(std::function<void()> beep) { lastFraSkannerBeep() = std::move(beep); }

// The object name is the key for Action(), and having the window as parent makes the action a
// direct child, which both Action() and SetBusy() search for.
QAction* TFormZylNamnKartLastFraSkanner::AddAction(const char* name, const QString& caption, const QKeySequence& keys,
                                                   const std::function<void()>& does) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    // The shortcut works while the focus is in any field of this window and stays quiet when it is
    // elsewhere.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, does);
    // Without being added to the widget the action would have no place for its shortcut to be
    // active.
    addAction(action);
    return action;
}

QAction* TFormZylNamnKartLastFraSkanner::Action(const char* name) const {
    // Names must match those given to AddAction exactly, since BuildPopup and the button
    // connections use the result untested.
    return findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

QWidget* TFormZylNamnKartLastFraSkanner::CreateScannerPage() {
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("TabSheetSkanner"));
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    deviceName_ = new QLineEdit(page);
    deviceName_->setObjectName(QStringLiteral("EditWIASource"));
    deviceName_->setReadOnly(true);
    top->addWidget(deviceName_, 1);
    chooseDevice_ = new QPushButton(QStringLiteral("..."), page);
    chooseDevice_->setObjectName(QStringLiteral("ButtonSelectWIASource"));
    top->addWidget(chooseDevice_);
    layout->addLayout(top);
    showScanDialog_ = lastFraSkannerOption(page, "CheckBoxVisSkannedialog", QStringLiteral("Vis skannedialog"), true);
    layout->addWidget(showScanDialog_);
    // Empty until SetupScanner attaches a scanner to it.
    inspector_ = new TZylWIAInspector(page);
    layout->addWidget(inspector_, 1);
    return page;
}

// Each box is read at the moment its step runs: the flip after a scan, the reduction while the
// TIFF is made, the corner after a crop and the beep after a save. A change therefore affects the
// next such step, not the picture already shown.
QWidget* TFormZylNamnKartLastFraSkanner::CreateProcessingPage() {
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("TabSheetProsessering"));
    auto* layout = new QVBoxLayout(page);
    // SANE delivers pictures top-down: flipping them would store every map mirrored.
    flip_ = lastFraSkannerOption(page, "CheckBoxFlipVertikalt", QStringLiteral("Flip vertikalt"), false);
    reduce_ = lastFraSkannerOption(page, "CheckBoxReduser8bit", QStringLiteral("Reduser til 8bit farge"), true);
    corner_ = lastFraSkannerOption(page, "CheckBoxVisNedreHjorne", QStringLiteral("Vis nedre hjørne etter beskjæring"),
                                   true);
    beep_ = lastFraSkannerOption(page, "CheckBoxLydsignal", QStringLiteral("Lydsignal etter lagring"), true);
    for (QCheckBox* box : {flip_, reduce_, corner_, beep_})
        layout->addWidget(box);
    layout->addStretch(1);
    return page;
}

QWidget* TFormZylNamnKartLastFraSkanner::CreateEntryPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelMetadata"));
    auto* layout = new QVBoxLayout(panel);
    auto* form = new QFormLayout;
    // Rows appear in the order of the calls; the panel owns the fields, and the caller keeps plain
    // pointers.
    const auto edit = [&](const char* name, const QString& caption) {
        auto* line = new QLineEdit(panel);
        line->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, line);
        return line;
    };
    district_ = edit("EditHerad", QStringLiteral("Herad"));
    county_ = edit("EditFylke", QStringLiteral("Fylke"));
    mapName_ = edit("EditKartnamn", QStringLiteral("Kartnamn"));
    mapType_ = new QComboBox(panel);
    mapType_->setObjectName(QStringLiteral("ComboBoxKarttype"));
    form->addRow(QStringLiteral("Karttype"), mapType_);
    archive_ = new QComboBox(panel);
    archive_->setObjectName(QStringLiteral("ComboBoxArkiv"));
    form->addRow(QStringLiteral("Arkiv"), archive_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    scanButton_ = new QPushButton(QStringLiteral("Skanne nytt"), panel);
    scanButton_->setObjectName(QStringLiteral("ButtonSkanne"));
    saveButton_ = new QPushButton(QStringLiteral("Lagre"), panel);
    saveButton_->setObjectName(QStringLiteral("ButtonLagre"));
    buttons->addWidget(scanButton_);
    buttons->addWidget(saveButton_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    auto* statusLine = new QHBoxLayout;
    progress_ = new QProgressBar(panel);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    // A percentage, shared by the scan's progress and the writing of the TIFF.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    status_ = new QLabel(panel);
    status_->setObjectName(QStringLiteral("LabelStatus"));
    statusLine->addWidget(progress_);
    statusLine->addWidget(status_, 1);
    layout->addLayout(statusLine);
    return panel;
}

// Needs the view and the actions to exist. The menu shows the same action objects as the
// shortcuts, so SetBusy greys its entries as well.
void TFormZylNamnKartLastFraSkanner::BuildPopup() {
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu"));
    for (const char* name : {"ActionTilpassStorleik", "ActionZoomToSelection", "ActionZoomHogreNede"})
        popup_->addAction(Action(name));
    QMenu* rotate = popup_->addMenu(QStringLiteral("Roter"));
    rotate->setObjectName(QStringLiteral("MenuRoter"));
    for (const char* name : {"ActionRoter90Venstre", "ActionRoter90Hogre", "ActionRoter180"})
        rotate->addAction(Action(name));
    popup_->addSeparator();
    popup_->addAction(Action("ActionCropToSelected"));
    popup_->addSeparator();
    popup_->addAction(Action("ActionAngre"));
    popup_->addSeparator();
    for (const char* name : {"ActionSkanne", "ActionLagre", "ActionLagreTilFil"})
        popup_->addAction(Action(name));
    // With this policy the view emits a signal instead of handling the menu itself; the point
    // arrives relative to the view and must be mapped to the screen.
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(view_->mapToGlobal(at)); });
}

void TFormZylNamnKartLastFraSkanner::SetDBServices(const zyl::Ref<IZylDBServices>& services) {
    services_ = services;
    // The old uploader was built on the previous services, so it goes before anything new is set
    // up. With a null reference the method ends with empty lists and no uploader, and Save then
    // returns false.
    uploader_.reset();
    mapType_->clear();
    archive_->clear();
    if (!services_)
        return;
    const QString schema = zyl::queryInterface<IZylOracleDBServices>(services_)->GetCurrentSchema();
    // The uploader is bound to this table here, so Store only has to add the id of the single map.
    TZylMetaData_Table* maps = ZylCurrentMetaData()->TableByName(QStringLiteral("V_KART"), schema);
    uploader_ = std::make_unique<TZylPhotoUploader>(zyl::Ref<IZylPhotoUploadingHandler>(), services_, maps->TableID(),
                                                    schema);
    const std::pair<QComboBox*, const char*> lists[] = {
        {mapType_, "select kart_type from v_kart_type order by kart_type"},
        {archive_, "select kart_arkiv from v_kart_arkiv order by kart_arkiv"}};
    for (const auto& [box, sql] : lists) {
        const std::unique_ptr<platform::DataSet> rows = services_->OpenDataSet(QString::fromLatin1(sql));
        for (; !rows->eof(); rows->next())
            box->addItem(rows->field(0)->asString());
        // Filling an empty combo box selects its first item. Clearing that makes the text empty
        // until the user chooses, so Save can report the field as missing.
        box->setCurrentIndex(-1);
    }
}

// The default index is ignored. A device that is already open is kept, so the list arriving later
// does not replace it.
void TFormZylNamnKartLastFraSkanner::DevicesFound(const QList<platform::sane::DeviceInfo>& devices, int,
                                                  const QString& error) {
    devices_ = devices;
    devicesListed_ = true;
    if (!error.isEmpty())
        deviceName_->setPlaceholderText(error);
    // The first device, as the window always took it.
    if (!device_ && !devices.isEmpty())
        OpenDevice(devices.first().name);
}

void TFormZylNamnKartLastFraSkanner::OpenDevice(const QByteArray& name) {
    // Opened into a local first: if this throws, device_, scanner_ and the name shown remain a
    // matching set.
    std::shared_ptr<platform::sane::Device> device;
    try {
        device = platform::sane::Device::open(name);
    } catch (const platform::sane::SaneError& e) {
        ZylShowWarning(e.message());
        return;
    }
    device_ = device;
    // The raw device name serves as label when the list has no entry for it.
    QString label = QString::fromUtf8(name);
    for (const platform::sane::DeviceInfo& info : devices_)
        if (info.name == name)
            label = info.label();
    SetupScanner(std::make_shared<TZylSaneWIAScanner>(device_), label);
}

void TFormZylNamnKartLastFraSkanner::SetupScanner(std::shared_ptr<TZylWIAScanner> scanner, const QString& label) {
    scanner_ = std::move(scanner);
    deviceName_->setText(label);
    // Every write has its own try, so a refused x-resolution still lets y-resolution, the mode and
    // the inspector follow.
    const auto attempt = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const platform::Exception& e) {
            ZylShowWarning(e.message());
        }
    };
    // One option may serve both axes: then it is written once.
    if (scanner_->option("x-resolution")) {
        attempt([&] { scanner_->setValue("x-resolution", 200); });
        attempt([&] { scanner_->setValue("y-resolution", 200); });
    } else {
        attempt([&] { scanner_->setValue("resolution", 200); });
    }
    attempt([&] { scanner_->setValue("mode", QStringLiteral("Color")); });
    // Attached after the writes, so the inspector starts from the settings just made.
    inspector_->SetWia(scanner_);
}

void TFormZylNamnKartLastFraSkanner::ChooseDevice() {
    // The worker is reading from the current device during a scan, so it must not be exchanged
    // then.
    if (busy_)
        return;
    // The dialog gets an empty name when no device is open; an empty choice changes nothing, even
    // if it was accepted.
    ZylChooseScannerDialog dialog(devices_, device_ ? device_->name() : QByteArray(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.Chosen().isEmpty())
        return;
    OpenDevice(dialog.Chosen());
}

// Clearing the label with an empty text is recorded too, so the list from TakeStatusTexts can hold
// empty entries.
void TFormZylNamnKartLastFraSkanner::SetStatus(const QString& text) {
    status_->setText(text);
    statusTexts_ << text;
}

QStringList TFormZylNamnKartLastFraSkanner::TakeStatusTexts() { return std::exchange(statusTexts_, {}); }

void TFormZylNamnKartLastFraSkanner::SetBusy(bool busy) {
    // The flag covers calls made directly to the public methods, which disabled controls alone
    // would not stop.
    busy_ = busy;
    // Direct children are the actions made by AddAction. All are enabled again afterwards,
    // whatever their state was before.
    for (QAction* action : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        action->setEnabled(!busy);
    // The list type is spelled out because the pointers are of different classes and could not be
    // deduced as one.
    for (QWidget* control : std::initializer_list<QWidget*>{scanButton_, saveButton_, chooseDevice_, inspector_})
        control->setEnabled(!busy);
}

// With nothing unsaved no question is put, so both Scan and closing can call this unconditionally.
bool TFormZylNamnKartLastFraSkanner::SettleUnsaved() {
    if (saved_)
        return true;
    const int answer = ZylMessageDlgEx(QStringLiteral("Lagre"), ZylMessageType::Warning,
                                       QStringLiteral("Forrige kart er ikkje lagra!"), {},
                                       {QStringLiteral("Lagre"), QStringLiteral("Forkast forrige"), QStringLiteral("Avbryt")},
                                       0, 2, QString());
    // The answer is the index of the caption. Choosing to save passes on Save's own result, so a
    // failed or declined save also stops the new scan or the closing.
    if (answer == 0)
        return Save();
    // Discarding only gives permission to go on: saved_ stays false, so if the scan then fails the
    // old picture is still guarded.
    return answer == 1;
}

void TFormZylNamnKartLastFraSkanner::Scan() {
    // busy_ is tested first, so a second call during a scan does not even ask about the unsaved
    // map.
    if (busy_ || !SettleUnsaved())
        return;
    if (!device_) {
        ZylShowWarning(QString::fromUtf8(NoScanner));
        return;
    }
    if (showScanDialog_->isChecked()) {
        ZylScannerOptionsDialog dialog(device_, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The options are written only after the dialog is accepted; a refusal ends the attempt
        // before the worker starts, with the old picture still in the view.
        try {
            dialog.Apply();
        } catch (const platform::sane::SaneError& e) {
            ZylShowWarning(e.message());
            return;
        }
        // The rows show what the device holds after the dialog.
        inspector_->Refresh();
        SetStatus(QStringLiteral("Skannar bilete"));
    } else {
        SetStatus(QStringLiteral("Skanner bilete"));
    }
    progress_->setValue(0);
    // Filled in by the signal handlers below, so these three must outlive the event loop.
    QImage scanned;
    int status = platform::sane::StatusGood;
    QString text;
    {
        // The nested loop goes on delivering clicks and keys, so the controls are switched off
        // before it starts.
        SetBusy(true);
        QEventLoop loop;
        // With the loop as context the handlers run in this thread, and writing to the locals
        // needs no lock. Should several pages arrive, the last one is kept.
        const QMetaObject::Connection page =
            connect(worker_, &platform::ScanWorker::pageScanned, &loop, [&](const QImage& image) { scanned = image; });
        const QMetaObject::Connection done =
            connect(worker_, &platform::ScanWorker::finished, &loop, [&](int s, const QString& t) {
                status = s;
                text = t;
                loop.quit();
            });
        // Started after both connections are in place, so neither the page nor the end of the scan
        // can be missed.
        worker_->acquire(device_, false);
        loop.exec();
        // The handlers refer to locals of this call and must not be reached by a later scan's
        // signals.
        disconnect(page);
        disconnect(done);
        SetBusy(false);
    }
    // A good status without a page counts as a failure too. Cancelling is not reported, since it
    // was asked for, as closeEvent does when the window is to close.
    if (status != platform::sane::StatusGood || scanned.isNull()) {
        SetStatus(QString());
        if (status != platform::sane::StatusCancelled)
            ZylShowWarning(text.isEmpty() ? platform::sane::statusText(status) : text);
        return;
    }
    // Converts dots per inch to dots per metre: 200 / 0.0254 is about 7874.02, rounded to 7874.
    // Set before the picture enters the view, because the TIFF is later written from the view's
    // copy.
    scanned.setDotsPerMeterX(qRound(lastFraSkannerDpi(*device_, "x-resolution") / 0.0254));
    scanned.setDotsPerMeterY(qRound(lastFraSkannerDpi(*device_, "y-resolution") / 0.0254));
    // Otherwise "Angre" could bring the previous map's picture back into the new scan.
    undo_ = QImage();
    view_->SetImage(scanned);
    // From here on the picture is guarded: a new scan or closing asks first until Save succeeds.
    saved_ = false;
    inspector_->Refresh();
    SetStatus(QStringLiteral("Prosesserer bilete"));
    // Goes straight to the view and not through Apply, so the flip is part of the scan and "Angre"
    // cannot take it back.
    if (flip_->isChecked())
        view_->SetImage(view_->Image().mirrored(false, true));
    view_->SetFitMode(ZylImageView::FitWindow);
}

bool TFormZylNamnKartLastFraSkanner::Save() {
    // Refused without a message; SettleUnsaved reads the false as a reason to stop.
    if (busy_ || !services_)
        return false;
    // The question appears only when the data are already saved. Saying yes does not update the
    // earlier row: Store inserts another map with a new id.
    if (saved_
        && ZylMessageDlgEx(QStringLiteral("Lagre"), ZylMessageType::Confirmation,
                           QStringLiteral("Data er allereie lagra!"), {},
                           {QStringLiteral("Lagre på nytt"), QStringLiteral("Avbryt")}, 0, 1, QString())
               != 0)
        return false;
    // Fields holding only spaces count as missing. With no county and no name the text reads
    // "Manglar data for fylke, kartnamn, vil du likevel lagre?", the last comma leading into the
    // question. The user may still go on.
    QString missing;
    const std::pair<QString, const char*> fields[] = {{archive_->currentText(), "arkivnamn, "},
                                                      {county_->text(), "fylke, "},
                                                      {district_->text(), "herad, "},
                                                      {mapType_->currentText(), "karttype, "},
                                                      {mapName_->text(), "kartnamn, "}};
    for (const auto& [text, word] : fields)
        if (text.trimmed().isEmpty())
            missing += QString::fromLatin1(word);
    if (!missing.isEmpty()
        && ZylMessageDlgEx(QStringLiteral("Lagre"), ZylMessageType::Confirmation,
                           QStringLiteral("Manglar data for ") + missing + QStringLiteral("vil du likevel lagre?"), {},
                           {QStringLiteral("Lagre"), QStringLiteral("Avbryt")}, 0, 1, QString())
               != 0)
        return false;
    try {
        // Held inside the try block, so the wait cursor's reference is dropped before the error is
        // shown.
        const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
        Store();
    } catch (...) {
        // Rolled back before the message opens, so the half-made map does not stay in an open
        // transaction while the user reads it.
        services_->Rollback();
        SetStatus(QString());
        ZylHandleCurrentException();
        return false;
    }
    // Only the name is cleared; archive, type, county and district remain for the next map. This
    // has to follow Store, which still reads the name.
    mapName_->clear();
    saved_ = true;
    SetStatus(QStringLiteral("Lagring fullført"));
    if (beep_->isChecked()) {
        if (lastFraSkannerBeep())
            lastFraSkannerBeep()();
        else
            QApplication::beep();
    }
    return true;
}

// The insert, the TIFF, the upload and the commit; the caller rolls back on any error.
void TFormZylNamnKartLastFraSkanner::Store() {
    platform::Query insert;
    // The insert uses the session of the same services that later commit or roll back, so the new
    // row falls under that decision.
    insert.setSession(zyl::queryInterface<IZylOracleDOADBServices>(services_)->GetSession());
    // The id comes from the sequence during the insert and is handed back through :kart_id,
    // because the upload needs it.
    insert.setSql(QStringLiteral(
        "begin insert into v_kart (kart_id, kart_arkiv, kart_type, kart_namn, herad, fylke) "
        "values (nextval('seq_kart_id'), :kartarkiv, :karttype, :kartnamn, :herad, :fylke) "
        "returning kart_id into :kart_id; end;"));
    // Binding goes by name, so this order need not match the statement's.
    const std::pair<const char*, QString> texts[] = {{"karttype", mapType_->currentText()},
                                                     {"kartarkiv", archive_->currentText()},
                                                     {"kartnamn", mapName_->text()},
                                                     {"fylke", county_->text()},
                                                     {"herad", district_->text()}};
    for (const auto& [name, text] : texts) {
        insert.declareVariable(QString::fromLatin1(name), platform::otString);
        // An empty field is none: a map without type or archive is refused by the server.
        insert.setVariable(QString::fromLatin1(name), text.isEmpty() ? QVariant() : QVariant(text));
    }
    // Declared without a value, since the statement fills it.
    insert.declareVariable(QStringLiteral("kart_id"), platform::otInteger);
    SetStatus(QStringLiteral("Lagrer metadata om bilete"));
    insert.execute();

    SetStatus(QStringLiteral("Genererer TIFF-data"));
    // Without clearing, a shorter TIFF would leave the end of the previous one behind it; the
    // position goes back to zero because clearing the bytes does not move it.
    tiff_.buffer().clear();
    tiff_.seek(0);
    platform::TiffOptions options;
    options.colours = reduce_->isChecked() ? 256 : 0;
    options.palette = reduce_->isChecked();
    options.documentName = mapName_->text();
    // 500 of 2000 rows gives 25; the bar is used again here after the scan.
    options.onRow = [this](int written, int rows) { progress_->setValue(written * 100 / rows); };
    // Takes the picture as the view has it now, with any rotation and crop.
    platform::writeTiff(view_->Image(), &tiff_, options);
    // Writing left the position at the end, and the upload has to read from the start.
    tiff_.seek(0);

    SetStatus(QStringLiteral("Sender data til server"));
    const qlonglong id = insert.getVariable(QStringLiteral("kart_id")).toLongLong();
    uploader_->UploadStream(&tiff_, zyl::Ref<IZYLFilename>(new TZYLFilename(QStringLiteral("kart.tif"))),
                            QString::number(id), QString::fromLatin1(ImageDescriptor), false);
    // The commit waits for the upload, so the row and its picture become permanent together. If
    // the upload throws, Save undoes the row.
    services_->Commit();
    // Set after the commit, so a failed save leaves the previous map's id in place.
    lastMapId_ = id;
}

// The shared path for rotating and cropping. It does not touch saved_, which only a new scan sets
// to false.
void TFormZylNamnKartLastFraSkanner::Apply(const QImage& image) {
    if (!view_->HasImage())
        return;
    // Taken before the view gets the new picture. It overwrites the earlier step, so only the
    // latest change can be undone.
    undo_ = view_->Image();
    view_->SetImage(image);
}

// Positive angles turn left here, which is why RotateRight passes -90.
void TFormZylNamnKartLastFraSkanner::RotateLeft() { Apply(ZylImageOps::Rotate(view_->Image(), 90)); }

void TFormZylNamnKartLastFraSkanner::RotateRight() { Apply(ZylImageOps::Rotate(view_->Image(), -90)); }

void TFormZylNamnKartLastFraSkanner::Rotate180() { Apply(ZylImageOps::Rotate(view_->Image(), 180)); }

void TFormZylNamnKartLastFraSkanner::CropToSelection() {
    const QRect selection = view_->Selection();
    // QImage::copy takes the whole picture for a null rectangle, so without this test a crop with
    // nothing marked would just use up the undo step.
    if (!view_->HasImage() || selection.isEmpty())
        return;
    Apply(view_->Image().copy(selection));
    if (corner_->isChecked())
        ShowLowerRightCorner();
}

void TFormZylNamnKartLastFraSkanner::Undo() {
    if (undo_.isNull())
        return;
    // The stored picture is handed over and emptied, so a second "Angre" does nothing and there is
    // no redo.
    view_->SetImage(std::exchange(undo_, QImage()));
}

void TFormZylNamnKartLastFraSkanner::ShowLowerRightCorner() {
    if (view_->HasImage())
        view_->ZoomActualPixelsAt(QPointF(view_->Image().width(), view_->Image().height()));
    // The focus moves even when no picture is loaded.
    mapName_->setFocus();
}

// Writes the view's picture to a file only; saved_ stays as it was, so an unsaved map is still
// asked about.
void TFormZylNamnKartLastFraSkanner::SaveToFile() {
    ZylSaveImageAs(this, view_->Image(), QStringLiteral("Skriv til fil"));
}

void TFormZylNamnKartLastFraSkanner::closeEvent(QCloseEvent* event) {
    // A scan ends before the window: it is cancelled, and closing is asked for again.
    if (busy_) {
        // Scan is still waiting in its event loop on this object; cancelling lets the worker
        // finish, which ends that loop.
        worker_->cancel();
        event->ignore();
        return;
    }
    // Must come before the services are released, since the answer may be to save.
    if (!SettleUnsaved()) {
        event->ignore();
        return;
    }
    // The uploader was built on the services, so it goes first and the window's last hold on them
    // follows.
    uploader_.reset();
    services_ = {};
    QWidget::closeEvent(event);
}
