#pragma once
// The viewer of one map of the place-name map collection: its description (archive, type,
// name, district, county, comment), edited and saved with the record actions, and its
// scanned pictures, the standard one first and the focused one shown fitted. New maps
// are made in the scanning window its scanner button opens.

#include "schema/Fra_CommonBasicObjectViewer.h"

class QAction;
class QMenu;
class TZylDataSource;
class TZylGrid;
class TZylRecordActions;
class ZylImageView;

namespace platform {
class DataSet;
}

class TZYLNamnKartViewer : public TZylCommonBasicObjectViewer {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZYLNamnKartViewer";

    TZYLNamnKartViewer(QObject* owner, TZYL_MetaController* metaController, int tableId);

    platform::DataSet* MapDataSet() const { return map_; }
    platform::DataSet* ArchiveDataSet() const { return archives_; }
    platform::DataSet* TypeDataSet() const { return types_; }
    platform::DataSet* ImageDataSet() const { return images_; }
    TZylRecordActions* RecordActions() const { return recordActions_; }
    TZylGrid* ImageGrid() const { return imageGrid_; }
    ZylImageView* ImageView() const { return imageView_; }
    QMenu* ImagePopup() const { return imagePopup_; }
    QAction* FitAction() const { return fitAction_; }
    QAction* SaveImageAction() const { return saveImageAction_; }
    QAction* PrintImageAction() const { return printImageAction_; }
    QAction* ScannerAction() const { return scannerAction_; }

    // "Lagre til fil...": the save dialog, then the shown picture in the chosen format.
    void SaveImage();
    // "Skriv ut...": the print preview of the shown picture.
    void PrintImage();
    // The scanning window on a clone of the viewer's services, shown beside the viewer.
    QWidget* OpenScanner();

protected:
    void BrowserChanged() override;
    void LoadObject() override;
    QString GetNewObjectId() override;

private:
    QWidget* CreateFields();
    QWidget* CreateImagePanel();
    void ShowImage();

    platform::DataSet* map_;
    platform::DataSet* archives_;
    platform::DataSet* types_;
    platform::DataSet* images_;
    TZylDataSource* mapSource_;
    TZylDataSource* archiveSource_;
    TZylDataSource* typeSource_;
    TZylDataSource* imageSource_;
    TZylRecordActions* recordActions_;
    TZylGrid* imageGrid_ = nullptr;
    ZylImageView* imageView_ = nullptr;
    QMenu* imagePopup_ = nullptr;
    QAction* fitAction_ = nullptr;
    QAction* saveImageAction_ = nullptr;
    QAction* printImageAction_ = nullptr;
    QAction* scannerAction_;
    // The media object shown; a picture is read only when another comes.
    QString shownImage_;
};

namespace zylnamnkart {

// The viewer unit's initialization: adds the viewer class to the package.
void InitializeViewerUnit();

} // namespace zylnamnkart
