// The main window's side of the explorer: the operation handler, opening objects, the
// open and save dialogs with the list buttons' drop-downs, and explorer windows.
#include "shell/Forms/ZYLF_FMain.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylImageList.h"
#include "platform/Session.h"
#include "schema/ZYL_InterfacedMetaController.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FSQL.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZYL_ExplorerActions.h"
#include "shell/Units/ZYL_ExplorerDBFilters.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ExplorerWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// The handler compares these with the operation's Name, so each must match, character for
// character, the name that the operation carries. An operation with any other name falls through
// ObjectOperation with handled left false.
const QString OpenName = QStringLiteral("ZylDirectoryOperationOpen");
const QString OpenNewName = QStringLiteral("ZylDirectoryOperationOpenNew");
const QString ExploreName = QStringLiteral("ZylDirectoryOperationExplore");
const QString DeleteName = QStringLiteral("ZylDirectoryOperationDelete");
const QString PasswordName = QStringLiteral("ZylExplorerSetDBPassword");
const QString SqlWindowName = QStringLiteral("ZylExplorerOpenSQLWindow");
const QString MissingShortcutTarget = QStringLiteral("Kan ikke finne katalogen som snarvegen peker på");

// Null in, null out: the result of a failed lookup can be passed straight in. Callers test the
// reference before they open anything.
zyl::Ref<IZylDBList> storedListOf(TZylDBSelectionObject* row) {
    return row ? zyl::queryInterface<IZylDBList>(row->GetInterface()) : zyl::Ref<IZylDBList>();
}

// An object without an image list, or with an index outside it, gets an empty icon instead of a
// bad lookup. With 5 images the indexes 0 to 4 give an icon, while -1 and 5 give none.
QIcon smallIconOf(TZylDirectoryContentObject* obj) {
    TImageList* images = obj->GetSmallImages();
    const int index = obj->GetImageIndex();
    return images && index >= 0 && index < images->Count() ? images->Icon(index) : QIcon();
}

} // namespace

// Looks at the widget inside each MDI child, in the order in which the children were created, so
// with several explorers open the oldest one is reused. Null when there is none; callers then make
// one with NewExplorerWindow.
TZylDirectoryExplorer* TFormMain::firstExplorerChild() const {
    for (QMdiSubWindow* child : MdiArea->subWindowList())
        if (auto* explorer = qobject_cast<TZylDirectoryExplorer*>(child->widget()))
            return explorer;
    return nullptr;
}

// The explorer's operations are routed back to ObjectOperation, so opening something from an
// explorer follows the same path as from the open dialog. Controller, handler and options are set
// before the window is shown.
TZylDirectoryExplorer* TFormMain::NewExplorerWindow() {
    auto* explorer = new TZylDirectoryExplorer(this);
    explorer->SetDirectoryController(ZYLFdmMain ? ZYLFdmMain->ZylDirectoryController : nullptr);
    explorer->OnObjectOperation = [this](QObject* sender, TZylDirectoryContentObject* obj,
                                         TZylDirectoryOperation* operation, bool& handled) {
        ObjectOperation(sender, obj, operation, handled);
    };
    explorer->SetOptions(eoStatusBar | eoToolBar | eoTreeView | eoSingleWindowBrowsing);
    explorer->ShowWindow();
    return explorer;
}

// Chooses the action by the operation's name and leaves the opening itself to OpenContentObject.
// The number of children is looked at before anything opens, because settleChildren must know
// whether the area was empty beforehand.
void TFormMain::ObjectOperation(QObject*, TZylDirectoryContentObject* obj, TZylDirectoryOperation* operation,
                                bool& handled) {
    handled = false;
    const bool wasEmpty = MdiArea->subWindowList().isEmpty();
    const QString& name = operation->Name;
    if (name == OpenName || name == OpenNewName) {
        // Open and open-new differ only in reuse: the first may bring forward a window that
        // already shows the object, the second passes false. Handled reports whether anything was
        // opened or shown.
        handled = OpenContentObject(obj, name == OpenName);
    } else if (name == ExploreName) {
        TZylDirectoryExplorer* explorer = firstExplorerChild();
        if (!explorer)
            explorer = NewExplorerWindow();
        // The tools directory's explorer entry only brings the window.
        if (obj->IsDirectory())
            explorer->SetDirectory(static_cast<TZylDirectoryObject*>(obj));
        // The explorer is the widget inside the MDI child, so the window to activate is its
        // parent.
        if (auto* child = qobject_cast<QMdiSubWindow*>(explorer->parentWidget()))
            ShowChild(child);
        handled = true;
    } else if (name == DeleteName) {
        // Deletion goes through the controller of the directory that holds the object. An object
        // without a parent, or whose parent has no controller, is left alone, yet the operation
        // still counts as handled.
        if (TZylDirectoryObject* parent = obj->GetParent())
            if (TZylDirectoryController* controller = parent->GetDirectoryController())
                controller->DeleteObject(obj);
        handled = true;
    } else if (name == PasswordName) {
        ZYLFdmMain->GetDBServices()->ShowLogonDialog();
    } else if (name == SqlWindowName) {
        ZylOpenSQLWindow();
    }
    settleChildren(wasEmpty);
}

// Sorts the object by its class, and a catalogue row further by its shortcut type: an empty type
// is a stored list itself, the others point to a directory, a list or a table's search form.
// Search forms only note their table id here and are opened together at the end. An object that
// fits no case opens nothing and gives false.
bool TFormMain::OpenContentObject(TZylDirectoryContentObject* obj, bool reuse) {
    const bool wasEmpty = MdiArea->subWindowList().isEmpty();
    // Only a window opened anew goes into the recently used directory.
    const auto openedAnew = [this, before = MdiArea->subWindowList().size()] {
        // Compares the number of children now with the number when the lambda was made. With 3
        // windows open, a reused one leaves the count at 3 and nothing is recorded; a new one
        // makes it 4 and the entry is recorded.
        return MdiArea->subWindowList().size() > before;
    };
    bool opened = false;
    // -1 means no search form was asked for; 0 counts as a table id, as the test below is >= 0.
    int searchFormTable = -1;
    if (auto* row = dynamic_cast<TZylDBSelectionObject*>(obj)) {
        const QString type = row->GetShortcutType();
        if (type.isEmpty()) {
            if (const zyl::Ref<IZylDBList> list = storedListOf(row)) {
                opened = OpenList(list, reuse);
                if (openedAnew())
                    RecordLastUsedList(list);
            }
        } else if (type == QLatin1String("KATALOG")) {
            TZylDBSelectionRootDirectoryObject* root = SelectionRoot();
            // A missing catalogue root and a missing directory end alike, in a null target and the
            // exception, before any explorer window is made.
            TZylDirectoryObject* target = root ? root->FindDirectory(row->GetShortcutToDirectoryId()) : nullptr;
            if (!target)
                throw Exception(MissingShortcutTarget);
            TZylDirectoryExplorer* explorer = reuse ? firstExplorerChild() : nullptr;
            if (!explorer)
                explorer = NewExplorerWindow();
            explorer->SetDirectory(target);
            if (auto* child = qobject_cast<QMdiSubWindow*>(explorer->parentWidget()))
                ShowChild(child);
            opened = true;
        } else if (type == QLatin1String("LISTE")) {
            TZylDBSelectionRootDirectoryObject* root = SelectionRoot();
            // Unlike a directory shortcut, a list shortcut whose target isn't found raises
            // nothing: storedListOf passes the null on, the block is skipped and the result stays
            // false.
            if (const zyl::Ref<IZylDBList> list = storedListOf(root ? root->FindList(row->GetShortcutToListId()) : nullptr)) {
                opened = OpenList(list, reuse);
                if (openedAnew())
                    RecordLastUsedList(list);
            }
        } else if (type == QLatin1String("SOKJESKJEMA")) {
            searchFormTable = row->GetTableId();
        }
    } else if (auto* entry = dynamic_cast<TZylDBSearchSystemDirectoryContentObject*>(obj)) {
        searchFormTable = entry->GetTableId();
    }
    // Both the search form shortcuts and the entries of the search system directory arrive here
    // with their table id, so the lookup, the error and the recording are the same for both.
    if (searchFormTable >= 0) {
        TZylMetaData_Table* table = ZYLFdmMain->GetMetaData()->FindTableByID(searchFormTable);
        // A shortcut of a table another application holds: said, as for a list of one,
        // instead of a click that does nothing.
        if (!table)
            throw Exception(QStringLiteral("Fant ikke tilhørende tabell"));
        opened = OpenSearchForm(table, reuse);
        if (openedAnew())
            RecordLastUsedSearchForm(table);
    }
    settleChildren(wasEmpty);
    return opened;
}

// ---------------------------------------------------------------- dialogs and list buttons

void TFormMain::createListButtons() {
    // Must run before addListButtonMenus and createDirectoryDialogs, which use the actions, menus
    // and dialogs made here. The save action gets its dialog at once; the dialogs get their
    // filters and directories later.
    ActionSave = new TZylDirectoryContentObjectSaveAction(this);
    adoptAction(ActionSave, QStringLiteral("ActionSave"), QStringLiteral("Lagre i liste ..."), {});
    editActions_ << ActionSave;
    ActionSave->OnOpen = [this](QObject*) { savedInExisting(); };
    ActionSave->OnNew = [this](QObject*) { savedInNew(); };
    connect(newAction(QStringLiteral("ActionOpen"), QStringLiteral("&Åpne...")), &QAction::triggered, this,
            &TFormMain::openListCommand);
    PMOpenedLists = new QMenu(this);
    PMOpenedLists->setObjectName(QStringLiteral("PMOpenedLists"));
    // Both drop-downs are rebuilt each time they are about to open, so they follow changes in the
    // recently used directory without being told of them.
    connect(PMOpenedLists, &QMenu::aboutToShow, this, &TFormMain::fillOpenedLists);
    PMSavedLists = new QMenu(this);
    PMSavedLists->setObjectName(QStringLiteral("PMSavedLists"));
    connect(PMSavedLists, &QMenu::aboutToShow, this, &TFormMain::fillSavedLists);
    ZylDirectoryOpenDialog = new TZylDirectoryOpenDialog(this);
    ZylDirectoryOpenDialog->OnObjectOperation = [this](QObject* sender, TZylDirectoryContentObject* obj,
                                                       TZylDirectoryOperation* operation, bool& handled) {
        ObjectOperation(sender, obj, operation, handled);
    };
    ZylDirectorySaveDialog = new TZylDirectorySaveDialog(this);
    ActionSave->SetDialog(ZylDirectorySaveDialog);
    connect(newAction(QStringLiteral("StartActionExplorer"), QStringLiteral("&Utforsker")), &QAction::triggered, this,
            [this] {
                // Read before the explorer is made; afterwards the area would never look empty and
                // settleChildren couldn't tell a first window from a later one.
                const bool wasEmpty = MdiArea->subWindowList().isEmpty();
                NewExplorerWindow();
                settleChildren(wasEmpty);
            });
}

void TFormMain::addListButtonMenus() {
    // The tool bar makes its buttons when the actions are added, so widgetForAction finds them
    // only after this.
    ToolBarLists->addActions({Action(QStringLiteral("ActionOpen")), ActionSave});
    const std::pair<QAction*, QMenu*> buttons[] = {{Action(QStringLiteral("ActionOpen")), PMOpenedLists},
                                                   {ActionSave, PMSavedLists}};
    for (const auto& [action, menu] : buttons)
        if (auto* button = qobject_cast<QToolButton*>(ToolBarLists->widgetForAction(action))) {
            button->setMenu(menu);
            // A click on the button itself still triggers its action; only the arrow beside it
            // opens the menu.
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
}

// Gives both dialogs their filters first, which needs no database, then the controller and a
// starting directory once the list session is connected. Without a user root the dialogs keep the
// directory they have.
void TFormMain::createDirectoryDialogs() {
    // The dialogs receive plain pointers while directoryFilters_ owns the filters, so a filter
    // must stay in that vector as long as a dialog can use it.
    const auto own = [this](TZylDirectoryFilter* filter) {
        directoryFilters_.emplace_back(filter);
        return filter;
    };
    ZylDirectoryOpenDialog->AddFilter(own(new TZylDirectoryFilterDisplayAllObjects));
    TZylDirectoryFilter* known = own(new TZylDirectoryFilterDisplayKnownObjects);
    ZylDirectoryOpenDialog->AddFilter(known);
    ZylDirectoryOpenDialog->AddFilter(own(new TZylDirectoryFilterDisplayKnownLists));
    ZylDirectoryOpenDialog->AddFilter(own(new TZylDirectoryFilterDisplayAllSearchObjects));
    ZylDirectoryOpenDialog->SetActiveFilter(known);
    // One save filter for each list kind. savedInNew reads the kind back from the active filter: a
    // list saved under kind 2 gets a query text, one under kind 0 doesn't.
    for (int kind : {0, 2}) {
        auto* filter = new TZylDirectoryFilterSaveInListOfTableType;
        filter->SetListKind(kind);
        ZylDirectorySaveDialog->AddFilter(own(filter));
    }
    // The catalogue lives on the list session: without it the dialogs show nothing.
    if (!ZYLFdmMain || !ZYLFdmMain->listSession->isConnected())
        return;
    for (TZylDirectoryOpenDialog* dialog : {static_cast<TZylDirectoryOpenDialog*>(ZylDirectoryOpenDialog),
                                            static_cast<TZylDirectoryOpenDialog*>(ZylDirectorySaveDialog)})
        dialog->SetDirectoryController(ZYLFdmMain->ZylDirectoryController);
    // The navigator has looked the user's root up already when it shows the catalogue.
    TZylDirectoryObject* userRoot = UserRootDirectory();
    if (!userRoot)
        if (TZylDBSelectionRootDirectoryObject* root = SelectionRoot())
            userRoot = root->GetUserRootDirectory();
    if (userRoot) {
        ZylDirectoryOpenDialog->SetDirectory(userRoot);
        ZylDirectorySaveDialog->SetDirectory(userRoot);
    }
}

// The order matters: the save action lets go of its dialog before that is deleted, and the filters
// go last because the dialogs point to them. The members become null, which openListCommand and
// savedInExisting test for.
void TFormMain::freeDirectoryDialogs() {
    if (ActionSave)
        ActionSave->SetDialog(nullptr);
    delete std::exchange(ZylDirectoryOpenDialog, nullptr);
    delete std::exchange(ZylDirectorySaveDialog, nullptr);
    directoryFilters_.clear();
}

void TFormMain::openListCommand() {
    if (!ZylDirectoryOpenDialog || !ZylDirectoryOpenDialog->Execute())
        return;
    // The whole selection is taken out of the dialog before the first object opens, so the loop
    // below doesn't depend on the dialog's selection while windows are opening.
    QList<zyl::Ref<IZylDirectoryContentObject>> chosen;
    for (int i = 0; i < ZylDirectoryOpenDialog->SelectedCount(); ++i)
        chosen.append(ZylDirectoryOpenDialog->GetSelectedObject(i)->GetInterface());
    for (const zyl::Ref<IZylDirectoryContentObject>& handle : chosen)
        OpenContentObject(handle->GetObject(), true);
}

void TFormMain::fillOpenedLists() {
    // Clearing also deletes the old entries, since they are made with the menu as their parent;
    // otherwise each opening would add another set.
    PMOpenedLists->clear();
    TZylDBSelectionRootDirectoryObject* root = SelectionRoot();
    TZylDirectoryObject* lastUsed = root ? root->GetLastUsedDirectory() : nullptr;
    if (!lastUsed)
        return;
    lastUsed->EnsureContentsLoaded();
    for (TZylDirectoryContentObject* obj : lastUsed->ContentList().Items()) {
        auto* item = new TZylDirectoryContentObjectMenuItem(PMOpenedLists);
        item->setText(obj->GetName());
        item->setIcon(smallIconOf(obj));
        item->SetContentObject(obj);
        PMOpenedLists->addAction(item);
        // The object is read from the entry at the moment of the click. The connection ends when
        // the entry is deleted at the next refill.
        connect(item, &QAction::triggered, this, [this, item] { OpenContentObject(item->GetContentObject(), true); });
    }
}

// Offers only lists that can be saved into. A recently used entry of type LISTE is replaced by the
// list it points to, so the menu shows and saves into the target, under the target's name and
// icon.
void TFormMain::fillSavedLists() {
    PMSavedLists->clear();
    TZylDBSelectionRootDirectoryObject* root = SelectionRoot();
    TZylDirectoryObject* lastUsed = root ? root->GetLastUsedDirectory() : nullptr;
    if (!lastUsed)
        return;
    lastUsed->EnsureContentsLoaded();
    for (TZylDirectoryContentObject* obj : lastUsed->ContentList().Items()) {
        auto* row = dynamic_cast<TZylDBSelectionObject*>(obj);
        if (!row)
            continue;
        if (row->GetShortcutType() == QLatin1String("LISTE")) {
            TZylDBSelectionObject* target = root->FindList(row->GetShortcutToListId());
            ZYL_ASSERT_MSG(target, QStringLiteral("Shortcut target does not exist"));
            row = target;
        }
        // Tested after the shortcut has been followed, so it judges the target. Directory and
        // search form shortcuts still have a type and drop out, as do lists whose query kind isn't
        // 0.
        if (!row->GetShortcutType().isEmpty() || row->GetQueryKind() != 0)
            continue;
        auto* item = new TZylDirectoryContentObjectSaveInObjectAction(PMSavedLists);
        item->setText(row->GetName());
        item->setIcon(smallIconOf(row));
        item->SetContentObject(row->GetInterface());
        PMSavedLists->addAction(item);
    }
}

// Runs from the save action's OnOpen. The list saved into becomes a recently used one, and so
// turns up in both drop-downs the next time they are filled, provided it passes their tests.
void TFormMain::savedInExisting() {
    if (ActionSave)
        if (const zyl::Ref<IZylDirectoryContentObject> chosen = ActionSave->GetContentObject())
            if (auto* row = dynamic_cast<TZylDBSelectionObject*>(chosen->GetObject()))
                RecordLastUsedList(storedListOf(row->StoredList()));
    // Where the user saved is where the next open starts.
    if (ZylDirectoryOpenDialog && ZylDirectorySaveDialog)
        ZylDirectoryOpenDialog->SetDirectory(ZylDirectorySaveDialog->GetDirectory());
}

// Creates the list named in the save dialog and leaves it selected there. Nothing is made unless
// the dialog stands in a directory of the list catalogue, a name is given and the active filter is
// one that carries a table id and list kind.
void TFormMain::savedInNew() {
    auto* directory = dynamic_cast<TZylDBSelectionDirectoryObject*>(ZylDirectorySaveDialog->GetDirectory());
    auto* filter = dynamic_cast<TZylDirectoryFilterSaveInListOfTableType*>(ZylDirectorySaveDialog->GetActiveFilter());
    const QString name = ZylDirectorySaveDialog->GetObjectName();
    if (!directory || name.isEmpty() || !filter)
        return;
    TZylDBSelectionObject* made = directory->CreateList(filter->GetTableId(), nullptr);
    made->StoreName(name);
    if (filter->GetListKind() == 2)
        made->SetQuery(QStringLiteral("<QUERY>"));
    // The dialog has to read its directory again before the new row can be selected in it.
    ZylDirectorySaveDialog->Refresh();
    ZylDirectorySaveDialog->SelectObject(made);
    // Selecting the row in the dialog must be enough for the action to see it as its content
    // object, as the dialog was attached to it in createListButtons.
    ZYL_ASSERT_MSG(ActionSave->GetContentObject(), QStringLiteral("The new list is not chosen"));
}
