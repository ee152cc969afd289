#pragma once
// "Innlasting av faksimilar": picture files become new cards of the archive, each scanned
// card with its picture, on a session of the window's own. Every file makes a card with the
// chosen archive, county and district, status "Skanna", and a picture row whose file goes
// to the media store; each card is committed with its picture, and a failure rolls back the
// card it was making, so no card is left without its picture.

#include "foundation/ZYL_Basis.h"

#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QPushButton;
class QTreeWidget;
class TZylPhotoUploader;
class ZylImageView;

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ChooseFiles();
    void ShowFocusedFile();
    qlonglong LoadFile(const QString& fileName);
    void SetBusy(bool busy);

    zyl::Ref<IZylDBServices> clone_;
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
};
