#pragma once
// The explorer window: path bar with up button, directory tree, the contents of the
// current directory and a status bar. Hidden and shown modally with its open/save panel
// it is also the application's open dialog and save dialog.

#include "shell/Units/ZYL_Explorer.h"
#include "shell/Units/ZYL_ExplorerFilter.h"

#include <QDialog>
#include <QFlags>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class TZylDirectoryContentListViewer;
class TZylDirectoryNavigatorComboBox;
class TZylDirectoryNavigatorTreeView;
class TZylDirectoryNavigatorUpBtn;
namespace platform {
class StatusBar;
}

enum TZylDirectoryExplorerOption {
    eoStatusBar = 0x01,
    eoToolBar = 0x02,
    eoTreeView = 0x04,
    eoSingleWindowBrowsing = 0x08,
    eoMenu = 0x10,
    eoFilterBar = 0x20,
    eoPathInCaption = 0x40,
};
Q_DECLARE_FLAGS(TZylDirectoryExplorerOptions, TZylDirectoryExplorerOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TZylDirectoryExplorerOptions)

inline const QString ZylFilterMissingText = QStringLiteral("Filteret eksisterer ikke");

class TZylDirectoryExplorer : public QDialog {
    Q_OBJECT
public:
    // Owned by owner; a child of the main window's workspace once shown when the owner
    // is the main form.
    explicit TZylDirectoryExplorer(QWidget* owner = nullptr);
    ~TZylDirectoryExplorer() override;

    // Shows the window: in the main form's workspace when that is its owner.
    void ShowWindow();

    TZylDirectoryController* GetDirectoryController();
    void SetDirectoryController(TZylDirectoryController* controller);
    TZylDirectoryExplorerOptions GetOptions() const { return Options; }
    void SetOptions(TZylDirectoryExplorerOptions value);
    QString GetExplorerCaption() const { return ExplorerCaption; }
    void SetExplorerCaption(const QString& caption);
    bool GetMultiSelect() const;
    void SetMultiSelect(bool on);
    TZylDirectoryObject* GetDirectory();
    void SetDirectory(TZylDirectoryObject* directory);

    void AddFilter(TZylDirectoryFilter* filter);
    int FilterCount() const;
    TZylDirectoryFilter* GetFilter(int i) const;
    TZylDirectoryFilter* GetActiveFilter() const;
    // Raises "Filteret eksisterer ikke" for a filter that was not added.
    void SetActiveFilter(TZylDirectoryFilter* filter);
    int SelectedCount() const;
    TZylDirectoryContentObject* GetSelectedObject(int i) const;
    bool SelectObject(TZylDirectoryContentObject* obj);
    void Refresh();

    TZylOperationEvent OnOperation;
    TZylOperationObjectEvent OnObjectOperation;
    void SetOnBuildObjectOperationList(TBuildObjectOperationListEvent event);

    // The parts, for the main window and the dialogs.
    TZylDirectoryContentListViewer* ListViewer;
    TZylDirectoryNavigatorComboBox* PathComboBox;
    TZylDirectoryNavigatorUpBtn* UpButton;
    TZylDirectoryNavigatorTreeView* TreeNavigator;
    QWidget* ToolBarPanel;
    QWidget* TreePanel;
    QSplitter* Splitter;
    QLabel* TreeHeader;
    QLabel* ContentHeader;
    platform::StatusBar* StatusBar;
    QWidget* OpenSavePanel;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QLineEdit* NameEdit;
    QComboBox* TypeComboBox;
    QMenuBar* MainMenu;
    QMenu* ExplorerMenu;
    QAction* ToolBarItem;
    QAction* StatusBarItem;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ViewerOperation(TZylDirectoryOperation* operation, bool& handled);
    void ViewerObjectOperation(TZylDirectoryContentObject* obj, TZylDirectoryOperation* operation, bool& handled);
    void DirectoryChanged();
    void SelectionChanged();
    void UpdateCaption();

    TZylDirectoryExplorerOptions Options;
    QString ExplorerCaption;
};

class TZylDirectoryOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TZylDirectoryOpenDialog(QObject* owner = nullptr);
    ~TZylDirectoryOpenDialog() override;

    // Shows the explorer modally; true when it closed with OK.
    bool Execute();
    // Present for forms that set it; reads empty and ignores writes.
    QString GetCaption() const { return {}; }
    void SetCaption(const QString&) {}
    TZylDirectoryController* GetDirectoryController();
    void SetDirectoryController(TZylDirectoryController* controller);
    bool GetMultiSelect() const;
    void SetMultiSelect(bool on);
    TZylDirectoryObject* GetDirectory();
    void SetDirectory(TZylDirectoryObject* directory);
    int SelectedCount() const;
    virtual TZylDirectoryContentObject* GetSelectedObject(int i) const;
    void AddFilter(TZylDirectoryFilter* filter);
    int FilterCount() const;
    TZylDirectoryFilter* GetFilter(int i) const;
    TZylDirectoryFilter* GetActiveFilter() const;
    void SetActiveFilter(TZylDirectoryFilter* filter);
    bool SelectObject(TZylDirectoryContentObject* obj);
    void Refresh();

    TZylDirectoryExplorer* GetExplorer() const { return Explorer; }

    TZylOperationEvent OnOperation;
    TZylOperationObjectEvent OnObjectOperation;

protected:
    QPointer<TZylDirectoryExplorer> Explorer;
};

class TZylDirectorySaveDialog : public TZylDirectoryOpenDialog {
    Q_OBJECT
public:
    explicit TZylDirectorySaveDialog(QObject* owner = nullptr);

    // The typed or chosen name.
    QString GetObjectName() const;
    // The one selected object whose trimmed name equals the trimmed typed one (case
    // counts); null, meaning a new name, otherwise.
    TZylDirectoryContentObject* GetContentObject() const;
};
