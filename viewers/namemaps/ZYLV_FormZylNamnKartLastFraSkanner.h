#pragma once
// "Skanne kart": staff scan one paper map after another, straighten and crop each picture,
// type the map's description and save it, a new map with its picture as TIFF in the media
// store, on the session the opener gave the window (its own clone, released when the
// window closes). Until a scan is saved the window guards it: a new scan and closing ask
// first. The scanner's properties are read and changed in the inspector on "Skanner".

#include "foundation/ZYL_Basis.h"
#include "platform/Sane.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TZylPhotoUploader;
class TZylWIAInspector;
class TZylWIAScanner;
class ZylImageView;
namespace platform {
class ScanWorker;
}

class TFormZylNamnKartLastFraSkanner : public QWidget {
    Q_OBJECT
public:
    // The image descriptor every picture is registered with.
    static constexpr char ImageDescriptor[] =
        "<IMAGE type=\"Digital_Kopi\" rec_process=\"2\" er_digital_master=\"1\" subpath=\"orig\"></IMAGE>";
    static constexpr char NoScanner[] = "Fann ingen skannar";

    explicit TFormZylNamnKartLastFraSkanner(QWidget* parent = nullptr);
    ~TFormZylNamnKartLastFraSkanner() override;

    // Keeps the services (the window's own from now on) for the insert, the upload and
    // commit or rollback, makes the uploader and fills "Karttype" and "Arkiv" anew.
    void SetDBServices(const zyl::Ref<IZylDBServices>& services);

    // "Skanne nytt": asks first when the last scan is unsaved; one picture from the
    // scanner into the view. A failure shows the scanner's text and changes nothing.
    void Scan();
    // "Lagre": a new map and its picture, committed; false when it was not saved (an
    // answer, or an error, which is shown after the rollback).
    bool Save();
    // The scanner set up (resolution, colour; each refusal shown, the rest done) and the
    // inspector attached; label is how the window names it.
    void SetupScanner(std::shared_ptr<TZylWIAScanner> scanner, const QString& label);
    // Opens the named device and sets it up; one that cannot be opened shows SANE's text
    // and the one before stays.
    void OpenDevice(const QByteArray& name);
    // The devices are listed (or their listing failed).
    bool DevicesListed() const { return devicesListed_; }

    // The image commands, each undone by "Angre" (one level).
    void RotateLeft();
    void RotateRight();
    void Rotate180();
    void CropToSelection();
    void Undo();
    // 100 % on the picture's lower right corner, the focus in "Kartnamn".
    void ShowLowerRightCorner();
    // "Skriv til fil...": the save dialog, then the picture in the chosen format.
    void SaveToFile();

    bool IsSaved() const { return saved_; }
    // The last map saved, 0 for none.
    qlonglong LastMapId() const { return lastMapId_; }
    // The TIFF of the last save.
    QByteArray LastTiff() const { return tiff_.buffer(); }
    const zyl::Ref<IZylDBServices>& Services() const { return services_; }

    // The system beep after a save; tests put their own in its place (none restores it).
    static void SetBeep(std::function<void()> beep);

    QLineEdit* DeviceName() const { return deviceName_; }
    QCheckBox* ShowScanDialog() const { return showScanDialog_; }
    QPushButton* ChooseDeviceButton() const { return chooseDevice_; }
    TZylWIAInspector* Inspector() const { return inspector_; }
    QTabWidget* Pages() const { return pages_; }
    QCheckBox* FlipVertically() const { return flip_; }
    QCheckBox* ReduceTo8Bit() const { return reduce_; }
    QCheckBox* ShowCornerAfterCrop() const { return corner_; }
    QCheckBox* BeepAfterSave() const { return beep_; }
    QLineEdit* District() const { return district_; }
    QLineEdit* County() const { return county_; }
    QLineEdit* MapName() const { return mapName_; }
    QComboBox* MapType() const { return mapType_; }
    QComboBox* Archive() const { return archive_; }
    ZylImageView* View() const { return view_; }
    QMenu* Popup() const { return popup_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* Status() const { return status_; }
    // Every status text shown, in order (since the last call).
    QStringList TakeStatusTexts();
    // The action of that object name ("ActionSkanne", ...), or null.
    QAction* Action(const char* name) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddAction(const char* name, const QString& caption, const QKeySequence& keys,
                       const std::function<void()>& does);
    QWidget* CreateScannerPage();
    QWidget* CreateProcessingPage();
    QWidget* CreateEntryPanel();
    void BuildPopup();
    void DevicesFound(const QList<platform::sane::DeviceInfo>& devices, int defaultIndex, const QString& error);
    void ChooseDevice();
    void SetStatus(const QString& text);
    void SetBusy(bool busy);
    // Asks about the unsaved scan: true to go on (saved or discarded), false to stop.
    bool SettleUnsaved();
    void Apply(const QImage& image);
    void Store();

    zyl::Ref<IZylDBServices> services_;
    std::unique_ptr<TZylPhotoUploader> uploader_;
    platform::ScanWorker* worker_;
    QList<platform::sane::DeviceInfo> devices_;
    std::shared_ptr<platform::sane::Device> device_;
    std::shared_ptr<TZylWIAScanner> scanner_;
    bool devicesListed_ = false;
    bool busy_ = false;
    bool saved_ = true;
    qlonglong lastMapId_ = 0;
    QImage undo_;
    QBuffer tiff_;
    QStringList statusTexts_;

    QTabWidget* pages_;
    QLineEdit* deviceName_;
    QCheckBox* showScanDialog_;
    QPushButton* chooseDevice_;
    TZylWIAInspector* inspector_;
    QCheckBox* flip_;
    QCheckBox* reduce_;
    QCheckBox* corner_;
    QCheckBox* beep_;
    ZylImageView* view_;
    QMenu* popup_;
    QLineEdit* district_;
    QLineEdit* county_;
    QLineEdit* mapName_;
    QComboBox* mapType_;
    QComboBox* archive_;
    QPushButton* scanButton_;
    QPushButton* saveButton_;
    QProgressBar* progress_;
    QLabel* status_;
};
