#pragma once
// "Innlasting av faksimilar": picture files and the pages of a scanner become new cards of
// the archive, on a session of the window's own. Every picture makes a card with the chosen
// archive, county and district, status "Skanna", and a picture row whose picture goes to the
// media store; each card is committed with its picture, and a failure rolls back the card
// it was making, so no card is left without its picture. Scanning runs on a worker thread;
// its pages are stored here, one at a time, while the feeder waits.

#include "foundation/ZYL_Basis.h"
#include "platform/Sane.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryFile>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TZylDataSource;
class TZylGrid;
class TZylPhotoUploader;
class ZylImageView;
class ZylPicturePopup;
class ZylScannerSettings;
namespace platform {
class DataSet;
class ScanWorker;
}

class TZYLNamnKortarkivFaksimileInnlasting : public QWidget {
    Q_OBJECT
public:
    // The image descriptor every picture is registered with.
    static constexpr char ImageDescriptor[] =
        "<IMAGE type=\"Digital_Kopi\" rec_process=\"2\" er_digital_master=\"1\" subpath=\"orig\"></IMAGE>";

    // Works on a clone of the services; the pictures' table is pictureTableId of schema.
    TZYLNamnKortarkivFaksimileInnlasting(const zyl::Ref<IZylDBServices>& services, int pictureTableId,
                                          const QString& schema, QWidget* parent = nullptr);
    ~TZYLNamnKortarkivFaksimileInnlasting() override;

    // Adds a row "Ikkje lasta" per file.
    void AddFiles(const QStringList& files);
    // Loads every row, first to last; an error stops at its row (its card rolled back) and
    // reaches the caller, the rows before it committed.
    void StartLoading();

    QComboBox* ArchiveBox() const { return archive_; }
    QComboBox* CountyBox() const { return county_; }
    QComboBox* DistrictBox() const { return district_; }
    QTreeWidget* FileList() const { return files_; }
    ZylImageView* Preview() const { return preview_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* AddFilesButton() const { return addFiles_; }
    // The cards made by this window, in order.
    const QList<qlonglong>& MadeCards() const { return made_; }

    // The scanner page.
    ZylScannerSettings* ScannerSettings() const { return settings_; }
    QPushButton* ScanButton() const { return scan_; }
    QTreeWidget* ScannedList() const { return scanned_; }
    // The focused card's pictures, the one the grid rests on shown fitted.
    platform::DataSet* ScannedPictures() const { return images_; }
    TZylGrid* ScannedPictureGrid() const { return imageGrid_; }
    ZylImageView* ScannedView() const { return scannedView_; }
    ZylPicturePopup* ScannedPopup() const { return scannedPopup_; }
    // The status bar's nine panels: count, then name and time of "Prosess", "TIFF",
    // "Database", "Totalt".
    const QList<QLabel*>& Panels() const { return panels_; }
    // Sources are listed (or their listing failed).
    bool SourcesListed() const { return sourcesListed_; }
    bool Scanning() const;
    // "Start innskanning": the settings go to the device and the scan starts; its pages
    // become cards as they come. Nothing when busy or without a source.
    void StartScanning();
    // Opens the named source for the settings; a failure shows SANE's text and keeps the
    // settings as they were.
    void OpenSource(const QByteArray& name);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ChooseSource();
    void SourcesFound(const QList<platform::sane::DeviceInfo>& devices, int defaultIndex, const QString& error);
    void PageScanned(const QImage& image, int number);
    void ScanFinished(int status, const QString& text, int pages);
    void StorePage(const QImage& image);
    void ShowScannedCard();
    void ShowScannedPicture();
    void ShowTime(int panel, double& total, double seconds);
    // Makes a card and its picture row, then upload(picture id) stores the picture; commits,
    // or rolls back on any error. Answers the card's id.
    qlonglong MakeCard(const std::function<void(const QString&)>& upload);
    void ChooseFiles();
    void ShowFocusedFile();
    qlonglong LoadFile(const QString& fileName);
    void SetBusy(bool busy);

    zyl::Ref<IZylDBServices> clone_;
    platform::DataSet* images_;
    TZylDataSource* imageSource_;
    std::unique_ptr<TZylPhotoUploader> uploader_;
    QComboBox* archive_;
    QComboBox* county_;
    QComboBox* district_;
    QTreeWidget* files_;
    ZylImageView* preview_;
    QPushButton* addFiles_;
    QPushButton* clear_;
    QPushButton* start_;
    QString lastFolder_;
    QList<qlonglong> made_;
    bool busy_ = false;

    ZylScannerSettings* settings_;
    QPushButton* scan_;
    QPushButton* clearScanned_;
    QTreeWidget* scanned_;
    TZylGrid* imageGrid_;
    ZylImageView* scannedView_;
    ZylPicturePopup* scannedPopup_;
    QList<QLabel*> panels_;
    platform::ScanWorker* worker_;
    QList<platform::sane::DeviceInfo> sources_;
    std::shared_ptr<platform::sane::Device> device_;
    bool sourcesListed_ = false;
    bool closeWhenDone_ = false;
    QTemporaryFile pageFile_;
    QBuffer pageStream_;
    // The running scan: how its pages are processed, what failed, and the times.
    struct ScanRun {
        bool frameGiven = false;
        double left = 0, bottom = 0, right = 0, top = 0, dpiX = 0, dpiY = 0;
        int rotation = 0;
        int count = 0;
        double process = 0, tiff = 0, database = 0;
        QElapsedTimer started;
        QStringList errors;
    } run_;
};
