#pragma once
// The list open and save dialogs: a modal window to walk the directories of the list
// catalogue and pick a stored list (open) or pick one to add to or make a new one (save).
// The directory and window bounds of the last closed dialog are shared by all of them.

#include "schema/ZYL_MetaDataInterfaces.h"
#include "platform/ListView.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class IZylDBList;
class QComboBox;
class QDialog;
class QLineEdit;
class QStatusBar;
class TZYL_MetaController;
class TZylExplorerImages;
class TZylListerPakke;

namespace platform {
class Session;
} // namespace platform

// Forgets the remembered directory and bounds (the program's start).
void ZylResetDBListDialogState();

class TZylDBListOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TZylDBListOpenDialog(QObject* owner = nullptr);
    ~TZylDBListOpenDialog() override;

    // Starts in the remembered directory and bounds; true when closed with OK.
    bool Execute();
    zyl::Ref<IZylDBList> GetSelectedList() const { return selectedList_; }

    bool Active() const { return active_; }
    void SetActive(bool active);
    int GetDirId() const { return dirId_; }
    void SetDirId(int id);
    platform::Session* Session() const { return session_; }
    void SetSession(platform::Session* session);
    TZYL_MetaController* MetaController() const { return metaController_; }
    void SetMetaController(TZYL_MetaController* controller);
    QString Title() const { return title_; }
    void SetTitle(const QString& title);

    // The ids of the plain tables, comma-separated.
    QString KnownTableIds() const { return knownTableIds_; }

    // The window and its parts, for whoever drives it.
    QDialog* Window() const { return window_; }
    QComboBox* PathBox() const { return pathBox_; }
    QComboBox* TypeBox() const { return typeBox_; }
    QLineEdit* NameEdit() const { return nameEdit_; }
    platform::ListView* Contents() const { return contents_; }
    // Up one directory level.
    void GoUp();
    // The double-click on the contents: opens a directory or takes a list and closes.
    void OpenItem(void* data);

protected:
    virtual void TypeChanged();
    // Whether the window may close with OK.
    virtual bool ValidateClose();
    virtual void FillTypeBox();
    virtual QString ListQuery() const;

    void RefreshContents();
    void Remember();
    // The list item of the contents whose name is exactly name; null when none.
    zyl::Ref<IZylDBList> ListNamed(const QString& name) const;

    platform::Session* session_ = nullptr;
    TZYL_MetaController* metaController_ = nullptr;
    std::unique_ptr<TZylListerPakke> pakke_;
    zyl::Ref<IZylDBList> selectedList_;

    QDialog* window_;
    QComboBox* pathBox_;
    platform::ListView* contents_;
    QLineEdit* nameEdit_;
    QComboBox* typeBox_;
    QStatusBar* statusBar_;

private:
    void FillOpenTypeBox();
    void PathChosen(int index);
    void SelectionChanged();
    zyl::Ref<IZylDBList> ListOf(void* data) const;

    bool active_ = false;
    int dirId_ = 0;
    QString title_;
    QString knownTableIds_;
    std::unique_ptr<TZylExplorerImages> images_;
    // Item data of the contents that are directories; the others keep lists.
    QSet<void*> directories_;
};

class TZylDBListSaveDialog : public TZylDBListOpenDialog {
    Q_OBJECT
public:
    explicit TZylDBListSaveDialog(QObject* owner = nullptr);

    bool AppendAllowed() const { return appendAllowed_; }
    void SetAppendAllowed(bool on) { appendAllowed_ = on; }
    bool MultiListAllowed() const { return multiListAllowed_; }
    void SetMultiListAllowed(bool on) { multiListAllowed_ = on; }
    int TableId() const { return tableId_; }
    // 0: every table. Activates the dialog again.
    void SetTableId(int id);

protected:
    bool ValidateClose() override;
    void FillTypeBox() override;

private:
    bool appendAllowed_ = false;
    bool multiListAllowed_ = false;
    int tableId_ = 0;
};
