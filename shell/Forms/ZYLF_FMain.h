#pragma once
// The program's MDI frame window: menus, tool bars, the navigator host, the status bar
// and the workspace where every other window is a child. It keeps its layout in the
// database register and builds the start menu from the metadata's table categories.

#include "foundation/ZylInterface.h"
#include "foundation/ZylMainMdiArea.h"
#include "shell/Units/ZYL_ExplorerFilter.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QSplitter;
class QTimer;
class QToolBar;
class IZylDBList;
class TZylMetaData_Table;
class TfrmObjektRedigering;
class TZylAction;
class TllTaskBar;
class TZylDBSelectionRootDirectoryObject;
class TZylDirectoryContentObject;
class TZylDirectoryExplorer;
class TZylDirectoryOpenDialog;
class TZylDirectoryOperation;
class TZylDirectorySaveDialog;
class TZylDirectoryContentObjectSaveAction;
class TZylDropdownMenuButton;
class TZylDirectoryDCOutBar;
class TZylDirectoryDCOutBarVertListView;
class TZylDBSelectionDirectoryObject;
class TZylDBSelectionRootDirectoryObject;
class TZylDBSelectionObject;
namespace platform {
class DragControlObject;
}
namespace platform {
class StatusBar;
}

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    // The controls need nothing from the database: the start makes them while its logon
    // is under way and fills the window once the metadata is read.
    enum class TFill { AtOnce, Later };
    explicit TFormMain(QWidget* parent = nullptr, TFill fill = TFill::AtOnce);
    ~TFormMain() override;

    // The parts read from the database: the menus that depend on the user, the
    // navigator and the window's settings. Once only.
    void Fill();

    QMdiArea* MdiArea;
    QWidget* MainControlBar;
    TZylDropdownMenuButton* StartButton;
    TllTaskBar* TaskBar;
    QToolBar* ToolBarButtons;
    QToolBar* ToolBarWindows;
    QToolBar* ToolBarLists;
    TZylDirectoryDCOutBar* ZylDirectoryDCOutBar;
    QSplitter* Splitter;
    platform::StatusBar* StatusBar;
    QMenu* StartMenu;
    // The drop-downs of the list buttons: recently used objects, and lists to save into.
    QMenu* PMOpenedLists;
    QMenu* PMSavedLists;
    // The explorer's open and save dialogs; freed when the window closes.
    TZylDirectoryOpenDialog* ZylDirectoryOpenDialog = nullptr;
    TZylDirectorySaveDialog* ZylDirectorySaveDialog = nullptr;
    TZylDirectoryContentObjectSaveAction* ActionSave = nullptr;

    // The status bar's panels 0 to 2: hints, free, user@database.
    QLabel* StatusPanel(int index) const;
    // An action of the window by its component name; null when there is none.
    QAction* Action(const QString& name) const;
    // A menu of the menu bar by its caption; null when there is none.
    QMenu* Menu(const QString& caption) const;

    // Closes every child window, then empties the viewer registry; with relink the
    // linked packages are registered again so that later windows still get viewers.
    // Raises "Kan ikke lukke alle vindu" when a child stays open.
    void CloseAllWindows(bool relink);

    // The application's hint: the long part (after "|"), else the short part, in panel 0.
    void ApplicationHint(const QString& hint);

    // The navigator bar's width; 0 when hidden.
    int NavigatorWidth() const;

    // Shows the stored list, with reuse in a search-and-list window already showing a
    // list of that id. True when a window was opened or shown.
    bool OpenList(const zyl::Ref<IZylDBList>& list, bool reuse);
    // Opens the table's search window, with reuse showing one of the table that shows
    // no list. True when a window was opened or shown.
    bool OpenSearchForm(TZylMetaData_Table* table, bool reuse);

    // Shows the window: activated, restored when minimized, the first into an empty
    // area maximized. Shared by the open routines.
    void ShowChild(QMdiSubWindow* child);

    // The handler of the operations that explorer windows, the open dialog and the
    // navigator bar raise on objects: opening, exploring, deleting, the password and the
    // SQL window.
    void ObjectOperation(QObject* sender, TZylDirectoryContentObject* obj, TZylDirectoryOperation* operation,
                         bool& handled);
    // Opens a stored list, a directory shortcut or a search form; with reuse a window
    // already showing it comes forward. True when something was opened or shown.
    bool OpenContentObject(TZylDirectoryContentObject* obj, bool reuse);
    // A new explorer window in the workspace over the program's directories.
    TZylDirectoryExplorer* NewExplorerWindow();
    // The list catalogue's root and the user's special directories found at start-up;
    // null when there is none (or it is gone).
    TZylDBSelectionRootDirectoryObject* SelectionRoot() const;
    TZylDBSelectionDirectoryObject* NavigatorDirectory() const;
    TZylDBSelectionDirectoryObject* LastUsedDirectory() const;
    TZylDBSelectionDirectoryObject* UserRootDirectory() const;
    // Puts the list or the table's search form into the recently used directory, or
    // makes its entry there the newest; the oldest of ten makes room.
    void RecordLastUsedList(const zyl::Ref<IZylDBList>& list);
    void RecordLastUsedSearchForm(TZylMetaData_Table* table);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createLayout();
    // FormCreate's steps after the controls: administration menu, start menu, keys.
    void formCreate();
    void readKeys();
    void syncViewActions();
    void writeKeys();
    bool formCloseQuery();
    void idle(QObject* sender, bool& done);
    void fillWindowMenu();
    void mergeChildMenus(QMdiSubWindow* child);

    // The navigator bar's groups: the navigator directory, those stored in the register,
    // the recently used directory and the tools.
    void InitializeNavigator();
    // A group showing the directory; hideDirectories unset keeps the bar's setting.
    TZylDirectoryDCOutBarVertListView* addNavigatorGroup(TZylDirectoryObject* directory,
                                                         std::optional<bool> hideDirectories = {}, int index = -1);
    // "#" and the id of each list directory group other than the navigator's own.
    QString navigatorGroupsText() const;
    bool isOwnNavigatorGroup(TZylDirectoryObject* directory) const;
    bool navigatorDragOver(QObject* source);
    void navigatorDragDrop(platform::DragControlObject* source);
    void navigatorPopup(const QPoint& screenPoint);
    void navigatorPreferences();
    void recordLastUsed(const QString& type, int id,
                        const std::function<TZylDBSelectionObject*(TZylDBSelectionDirectoryObject*)>& create);
    // The open and save dialogs in the user's root; the list buttons' drop-downs.
    void createDirectoryDialogs();
    void freeDirectoryDialogs();
    void createListButtons();
    void addListButtonMenus();
    void openListCommand();
    void fillOpenedLists();
    void fillSavedLists();
    void savedInExisting();
    void savedInNew();
    TZylDirectoryExplorer* firstExplorerChild() const;

    void viewNavigator();
    void setNavigatorWidth(int width);
    void reloadViewers();
    void adminModules();
    void resetMessages();
    void sendBroadcast();
    void setPassword();
    void tileHorizontally();
    void tileVertically();
    void keepControlBarOnTop();
    void sizeMoveNotice();
    template <class Match>
    QMdiSubWindow* findSearchWindow(const Match& match) const;
    // After an open: the first child of an empty area maximized, a minimized active one
    // restored.
    void settleChildren(bool wasEmpty);

    QAction* newAction(const QString& name, const QString& caption, const QKeySequence& shortcut = {});
    void adoptAction(QAction* action, const QString& name, const QString& caption, const QKeySequence& shortcut);

    QList<QLabel*> statusPanels_;
    QList<TZylAction*> editActions_;
    QAction* viewNavigatorAction_ = nullptr;
    QAction* viewToolButtonsAction_ = nullptr;
    QAction* viewStatusBarAction_ = nullptr;
    QMenu* developerMenu_ = nullptr;
    QMenu* administrationMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QList<QPointer<QAction>> mergedMenus_;
    QPointer<QMenuBar> mergedMenuBar_;
    QTimer* sizeMoveTimer_ = nullptr;
    bool inSizeMove_ = false;
    bool filled_ = false;
    int navigatorWidth_ = 0;
    // Weak: the directories belong to the directory controller.
    zyl::Ref<IZylDirectoryContentObject> selectionRoot_, navigatorDirectory_, lastUsedDirectory_,
        userRootDirectory_;
    std::vector<std::unique_ptr<TZylDirectoryFilter>> directoryFilters_;
};


// Hints in the form "short|long": the short part goes to the tooltip, the long part
// (the short one when empty) to the status tip.
void ZylSetActionHint(QAction* action, const QString& hint);

// The main window while it exists, else null.
extern TFormMain* FormMain;
