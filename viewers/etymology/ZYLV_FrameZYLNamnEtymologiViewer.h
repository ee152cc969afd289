#pragma once
// The viewer of one name slip of the place-name etymology: its archive and category, its
// text as the database's document, and the names looked up on it with language and year.
// A slip can be locked for one user: locking stays in the open transaction, unlocking
// saves at once; the database refuses a lock another user holds.

#include "schema/Fra_CommonBasicObjectViewer.h"
#include "shell/Units/ZYLF_UViewerIdleHandler.h"

class QAction;
class QComboBox;
class QLineEdit;
class QTabWidget;
class TZylActionDelete;
class TZylDataSource;
class TZylGrid;
class TZylObjectViewHTML;
class TZylRecordActions;
class TZylSearchDialog;

namespace platform {
class DataSet;
}

class TZYLNamnEtymologiViewer : public TZylCommonBasicObjectViewer {
    Q_OBJECT
public:
    static constexpr char ViewerClassName[] = "TZYLNamnEtymologiViewer";
    // The lock's pictures: unlocked, locked.
    static constexpr int UnlockedImage = 6;
    static constexpr int LockedImage = 7;

    TZYLNamnEtymologiViewer(QObject* owner, TZYL_MetaController* metaController, int tableId);

    platform::DataSet* SlipDataSet() const { return slip_; }
    platform::DataSet* NamesDataSet() const { return names_; }
    TZylRecordActions* RecordActions() const { return recordActions_; }
    TZylActionDelete* DeleteAction() const { return deleteAction_; }
    QAction* LockAction() const { return lockAction_; }
    int LockImageIndex() const { return lockImage_; }
    QLineEdit* IdEdit() const { return idEdit_; }
    QComboBox* ArchiveEdit() const { return archiveEdit_; }
    QLineEdit* CategoryEdit() const { return categoryEdit_; }
    QTabWidget* Pages() const { return pages_; }
    TZylObjectViewHTML* HtmlView() const { return html_; }
    TZylGrid* NamesGrid() const { return namesGrid_; }
    TZylSearchDialog* CategoryDialog() const { return categoryDialog_; }
    TZylSearchDialog* LanguageDialog() const { return languageDialog_; }

    // The lock's state from the slip row (also on every idle cycle).
    void UpdateLockAction();
    // Locks the slip for the logon user, or unlocks it; a refused post leaves the row as
    // it was and reaches the caller.
    void ToggleLock();
    // Checks the category edit's text against the categories: the chosen one goes into
    // the slip; else "Ugyldig kategori", the text and the focus kept. False when refused.
    bool CheckCategory();
    // The document is the database's rendering of the saved slip: asked for again.
    void Commit() override;

protected:
    void BrowserChanged() override;
    void LoadObject() override;
    QString GetNewObjectId() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateTopPanel();
    QWidget* CreateNamesPage();
    TZylSearchDialog* CreateSearchDialog(const char* name, const QString& caption, const QString& keyField,
                                         const QString& view);
    void ShowCategory();
    void ShowDocument();
    QString SlipText(const char* fieldName) const;
    void Idle(QObject* sender, bool& done);

    platform::DataSet* slip_;
    platform::DataSet* archives_;
    platform::DataSet* names_;
    TZylDataSource* slipSource_;
    TZylDataSource* archiveSource_;
    TZylDataSource* namesSource_;
    TZylRecordActions* recordActions_;
    TZylActionDelete* deleteAction_;
    QAction* lockAction_;
    int lockImage_ = UnlockedImage;
    QLineEdit* idEdit_ = nullptr;
    QComboBox* archiveEdit_ = nullptr;
    QLineEdit* categoryEdit_ = nullptr;
    QTabWidget* pages_ = nullptr;
    TZylObjectViewHTML* html_ = nullptr;
    TZylGrid* namesGrid_ = nullptr;
    TZylSearchDialog* categoryDialog_;
    TZylSearchDialog* languageDialog_;
    bool checkingCategory_ = false;
    // Last: unregistered before any other member goes.
    TZylViewerIdleHandler idleHandler_{TZylIdleEvent(this, &TZYLNamnEtymologiViewer::Idle)};
};

namespace zylnamnetymologi {

// The viewer unit's initialization: adds its viewer class to the package.
void RegisterViewerClasses();

} // namespace zylnamnetymologi
