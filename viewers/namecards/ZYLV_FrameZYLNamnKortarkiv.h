#pragma once
// The viewer of one card of the place-name card archive: its fields, its headword forms
// and its status. Staff transcribe the card on "Hurtigregistrering" and move it on through
// the status menu; a card the user may not write (held by another user, approved, or no
// right to the archive) is shown read-only. The server refuses writes to such a card too.

#include "schema/Fra_CommonBasicObjectViewer.h"
#include "shell/Units/ZYLF_UViewerIdleHandler.h"

#include <QImage>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TZylDataSource;
class TZylGrid;
class TZylRecordActions;
class ZylImageView;
class ZylPicturePopup;

namespace platform {
class DataSet;
}

class TZYLNamnKortarkiv : public TZylCommonBasicObjectViewer {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZYLNamnKortarkiv";
    static constexpr char NoWriteAccess[] = "Du har ikkje skrivetilgang på dette kortet";
    static constexpr char PictureTurnedElsewhere[] =
        "Biletet er snudd av ein annan brukar sidan det vart lese, og blir no vist slik det er lagra";

    TZYLNamnKortarkiv(QObject* owner, TZYL_MetaController* metaController, int tableId);

    // Sets the card's status with the active page's note; read-only cards refuse. With
    // "Gå til neste setel ved statusendring" ticked the card is saved and the next shown.
    void SetStatus(const QString& status);
    // The note of the active page: "Hurtigregistrering"'s, else "Namnekort"'s.
    QString GetStatusNote() const;
    void SetStatusNote(const QString& note);
    // Marks the card's current status in the status menu.
    void CheckCurrentStatus();
    // "Reserver setlar": the server reserves a batch of scanned cards for the user.
    void ReserveCards();

    bool ReadOnlyCard() const { return readOnly_; }
    platform::DataSet* CardDataSet() const { return card_; }
    platform::DataSet* HeadwordDataSet() const { return headwords_; }
    platform::DataSet* HistoryDataSet() const { return history_; }
    TZylRecordActions* RecordActions() const { return recordActions_; }
    QAction* NextOnStatusChangeAction() const { return nextOnStatusChange_; }
    QAction* ReserveAction() const { return reserveAction_; }
    QAction* AddFacsimilesAction() const { return addFacsimiles_; }
    // "Legg til faksimiler": the loading window, shown beside the viewer.
    QWidget* OpenFacsimileLoading();
    QAction* NewHeadwordAction() const { return parts_.first().add; }
    QAction* DeleteHeadwordAction() const { return parts_.first().remove; }
    // The card's other parts by dataset name ("OracleDataSetGaard", ...), and the add and
    // delete actions of each editable dataset.
    platform::DataSet* PartDataSet(const QString& name) const;
    QList<QPair<QAction*, QAction*>> PartActions() const;
    QMenu* StatusMenu() const { return statusMenu_; }
    QTabWidget* Pages() const { return pages_; }
    QWidget* QuickPage() const { return quickPage_; }
    QWidget* CardPage() const { return cardPage_; }
    TZylGrid* QuickHeadwordGrid() const { return quickHeadwords_; }
    TZylGrid* HeadwordGrid() const { return headwordGrid_; }
    TZylGrid* HistoryGrid() const { return historyGrid_; }
    QPlainTextEdit* QuickNoteMemo() const { return quickNote_; }
    QPlainTextEdit* CardNoteMemo() const { return cardNote_; }
    // The focused headword's "Merknad" on the "Oppslag" page.
    QPlainTextEdit* HeadwordNoteMemo() const { return headwordNote_; }
    QLineEdit* CurrentStatusEdit() const { return currentStatus_; }
    QLineEdit* CurrentStatusNoteEdit() const { return currentStatusNote_; }

    // The card's pictures with a known format, in their order, and the focused one shown
    // fitted, turned by its angle.
    platform::DataSet* PictureDataSet() const { return pictures_; }
    TZylGrid* PictureGrid() const { return pictureGrid_; }
    ZylImageView* PictureView() const { return pictureView_; }
    ZylPicturePopup* PicturePopup() const { return picturePopup_; }
    QAction* RotateAction() const { return rotateAction_; }
    int ShownAngle() const { return shownAngle_; }
    // "Roter": a half turn, so turning twice gives the first angle back. On a writable card
    // the picture keeps its new angle with the card's other edits; on a read-only card only
    // the view turns.
    void RotatePicture();

    void Commit() override;

protected:
    void BrowserChanged() override;
    void LoadObject() override;
    QString GetNewObjectId() override;

private:
    QWidget* CreateQuickPage();
    QWidget* CreateCardPage();
    QWidget* CreateHeadwordPage();
    QWidget* CreateLocalisationPage();
    QWidget* CreateMapPage();
    TZylGrid* CreateGrid(QWidget* parent, const char* name, TZylDataSource* source,
                         const QList<QPair<const char*, const char*>>& columns);
    // A dataset of the card's parts: a detail of the master through its key field, new
    // rows numbered from the sequence; its source; and its add/delete actions.
    struct Part {
        platform::DataSet* dataSet;
        TZylDataSource* source;
        QAction* add;
        QAction* remove;
    };
    Part AddPart(const char* name, const QString& sql, platform::DataSet* master, const char* keyField,
                  const char* sequenceField, const char* addName, const char* deleteName);
    // A read-only list for look-ups.
    platform::DataSet* AddList(const char* name, const QString& sql);
    // The grid's editing and its add/delete buttons under it.
    QWidget* GridWithButtons(QWidget* parent, TZylGrid* grid, const Part& part);
    QWidget* CreatePicturePanel();
    void ShowPicture();
    void BuildStatusMenu();
    void ApplyWriteAccess();
    void UpdateActions();
    void Idle(QObject* sender, bool& done);

    platform::DataSet* card_;
    platform::DataSet* archives_;
    // The first part.
    platform::DataSet* headwords_ = nullptr;
    platform::DataSet* history_;
    platform::DataSet* pictures_;
    TZylDataSource* pictureSource_;
    TZylGrid* pictureGrid_ = nullptr;
    ZylImageView* pictureView_ = nullptr;
    ZylPicturePopup* picturePopup_ = nullptr;
    QAction* rotateAction_ = nullptr;
    // The shown picture's content and the angle the viewer shows and last wrote.
    QString shownPicture_;
    QImage shownImage_;
    int shownAngle_ = 0;
    QList<Part> parts_;
    QList<platform::DataSet*> lists_;
    TZylDataSource* cardSource_;
    TZylDataSource* archiveSource_;
    TZylDataSource* historySource_;
    TZylRecordActions* recordActions_;
    QAction* nextOnStatusChange_;
    QAction* reserveAction_;
    QAction* addFacsimiles_;
    QMenu* statusMenu_;
    QActionGroup* statusGroup_;
    QTabWidget* pages_ = nullptr;
    QWidget* quickPage_ = nullptr;
    QWidget* cardPage_ = nullptr;
    TZylGrid* quickHeadwords_ = nullptr;
    TZylGrid* headwordGrid_ = nullptr;
    TZylGrid* historyGrid_ = nullptr;
    QPlainTextEdit* quickNote_ = nullptr;
    QPlainTextEdit* cardNote_ = nullptr;
    QPlainTextEdit* headwordNote_ = nullptr;
    QLineEdit* currentStatus_ = nullptr;
    QLineEdit* currentStatusNote_ = nullptr;
    bool readOnly_ = true;
    // Last: unregistered before any other member goes.
    TZylViewerIdleHandler idleHandler_{TZylIdleEvent(this, &TZYLNamnKortarkiv::Idle)};
};

namespace zylnamnkortarkiv {

// The viewer unit's initialization: adds the viewer class, then the status operation's
// handler, to the package.
void InitializeViewerUnit();

} // namespace zylnamnkortarkiv
