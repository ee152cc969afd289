// The main window's navigator bar: its groups at start-up and in the register, drops of
// list directories that add groups, the popup that removes them, the synchronisation of
// the user's navigator, and the recently used directory.
#include "shell/Forms/ZYLF_FMain.h"

#include "foundation/ZYL_Errors.h"
#include "platform/PopupMenu.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ExplorerOutBar.h"
#include "shell/Units/ZylApplication.h"
#include "shell/Units/Zyl_DBregister.h"

#include <QMenu>

namespace {

// Register key for the directories the user has added to the bar. Its text is a list of directory
// ids parted by "#", the same form that navigatorGroupsText builds: directories 12 and 7 give
// "#12#7".
const QString kKeyNavigatorDirectories = QStringLiteral("zylapplicationnavigatordirectories");
constexpr int kLastUsedLimit = 10;

// Resolves a handle to its object at the moment of use. An empty handle, an object of another
// class and an Exception from GetObject all come out as null, so callers need one null check. The
// result is a bare pointer: ask again later instead of storing it.
template <class T>
T* alive(const zyl::Ref<IZylDirectoryContentObject>& handle) {
    if (!handle)
        return nullptr;
    try {
        return dynamic_cast<T*>(handle->GetObject());
    } catch (const Exception&) {
        return nullptr;
    }
}

// A null object becomes an empty handle, which alive turns back into null.
zyl::Ref<IZylDirectoryContentObject> handleOf(TZylDirectoryContentObject* obj) {
    return obj ? obj->GetInterface() : zyl::Ref<IZylDirectoryContentObject>();
}

// The list directories a drag carries; empty unless it carries nothing else.
QList<TZylDBSelectionDirectoryObject*> draggedListDirectories(QObject* source) {
    // A null source, or a drag of another kind, fails this cast and gives the empty list.
    auto* drag = qobject_cast<TZylDirectoryObjectDragObject*>(source);
    QList<TZylDBSelectionDirectoryObject*> directories;
    if (!drag)
        return directories;
    for (int i = 0; i < drag->Objects.Count(); ++i) {
        auto* directory = alive<TZylDBSelectionDirectoryObject>(drag->Objects.GetItem(i));
        // One object that is gone or of another class rejects the whole drag: two directories
        // dragged together with a list give no directories, not two.
        if (!directory)
            return {};
        directories.append(directory);
    }
    return directories;
}

} // namespace

// This accessor and the three after it resolve their handle anew on each call. They return null
// until InitializeNavigator has filled the handle, and again when the object can no longer be
// reached.
TZylDBSelectionRootDirectoryObject* TFormMain::SelectionRoot() const {
    return alive<TZylDBSelectionRootDirectoryObject>(selectionRoot_);
}

TZylDBSelectionDirectoryObject* TFormMain::NavigatorDirectory() const {
    return alive<TZylDBSelectionDirectoryObject>(navigatorDirectory_);
}

TZylDBSelectionDirectoryObject* TFormMain::LastUsedDirectory() const {
    return alive<TZylDBSelectionDirectoryObject>(lastUsedDirectory_);
}

TZylDBSelectionDirectoryObject* TFormMain::UserRootDirectory() const {
    return alive<TZylDBSelectionDirectoryObject>(userRootDirectory_);
}

// Makes a group named after the directory at the given index and ties it to the directory
// controller. An empty hideDirectories leaves the view's own setting alone, which is not the same
// as passing false.
TZylDirectoryDCOutBarVertListView* TFormMain::addNavigatorGroup(TZylDirectoryObject* directory,
                                                                std::optional<bool> hideDirectories, int index) {
    TZylDirectoryDCOutBarVertListView* view = ZylDirectoryDCOutBar->CreateGroup(directory->GetName(), index);
    if (hideDirectories)
        view->SetHideDirectories(*hideDirectories);
    view->SetDirectoryController(ZYLFdmMain->ZylDirectoryController);
    view->SetDirectory(directory);
    // Every group reports its operations to ObjectOperation, and the handled flag goes back to the
    // view by reference.
    view->SetOnObjectOperation([this](QObject* sender, TZylDirectoryContentObject* obj, TZylDirectoryOperation* op,
                                      bool& handled) { ObjectOperation(sender, obj, op, handled); });
    return view;
}

// Fills the bar in a fixed order: the user's navigator, the directories from the register in their
// stored order, the last used directory, and then the tools directories. Without the data module,
// its controller or a root directory the bar is left as it is.
void TFormMain::InitializeNavigator() {
    if (!ZYLFdmMain || !ZYLFdmMain->ZylDirectoryController)
        return;
    TZylDirectoryObject* root = ZYLFdmMain->ZylDirectoryController->GetRootDirectory();
    if (!root)
        return;
    // Loaded first, since both walks over the root's children below read the list as it stands.
    root->EnsureSubDirectoriesLoaded();
    TZylDBSelectionRootDirectoryObject* lists = nullptr;
    // The assignment inside the condition sets lists back to null for each child that does not
    // match, so after the loop it holds the first match or null.
    for (TZylDirectoryContentObject* child : root->SubDirectoryList().Items())
        if ((lists = dynamic_cast<TZylDBSelectionRootDirectoryObject*>(child)))
            break;
    // Kept even when the list session is not connected; the other three handles are then left
    // unset.
    selectionRoot_ = handleOf(lists);
    // Without its session the catalogue stays out of the bar; the window opens all the same.
    if (lists && ZYLFdmMain->listSession->isConnected()) {
        TZylDBSelectionDirectoryObject* navigator = lists->GetNavigatorDirectory();
        navigatorDirectory_ = handleOf(navigator);
        lastUsedDirectory_ = handleOf(lists->GetLastUsedDirectory());
        userRootDirectory_ = handleOf(lists->GetUserRootDirectory());
        if (navigator)
            addNavigatorGroup(navigator);
        const zyl::Ref<IZyl_DBregister> reg = ZYLFdmMain->GetDBRegister();
        if (reg->egenskapExist(kKeyNavigatorDirectories)) {
            // The leading "#" makes the first piece empty: "#12#7" splits into "", "12" and "7".
            // The empty piece fails toInt and is skipped, as are negative numbers and other text.
            for (const QString& piece : reg->ReadAsString(kKeyNavigatorDirectories).split(u'#')) {
                bool ok = false;
                const int id = piece.toInt(&ok);
                if (!ok || id < 0)
                    continue;
                // An id whose directory is not found is passed over, so an outdated register entry
                // costs one group and not the start-up.
                if (TZylDBSelectionDirectoryObject* directory = lists->FindDirectory(id))
                    addNavigatorGroup(directory);
            }
        }
        if (TZylDBSelectionDirectoryObject* lastUsed = LastUsedDirectory())
            addNavigatorGroup(lastUsed, true);
    }
    for (TZylDirectoryContentObject* child : root->SubDirectoryList().Items())
        if (auto* tools = dynamic_cast<TZylDBToolsDirectoryObject*>(child))
            addNavigatorGroup(tools);
}

// The navigator and the last used directory get their groups from InitializeNavigator itself, so
// they are kept out of the saved text, where they would come back twice, and out of the popup.
// Pass a non-null directory: null would equal an accessor that returns null.
bool TFormMain::isOwnNavigatorGroup(TZylDirectoryObject* directory) const {
    return directory == NavigatorDirectory() || directory == LastUsedDirectory();
}

// Lists the added directories in the order of the bar. Tools groups fail the cast and are left
// out, since InitializeNavigator finds them without the register. With no added groups the text is
// empty.
QString TFormMain::navigatorGroupsText() const {
    QString text;
    for (int i = 0; i < ZylDirectoryDCOutBar->GroupCount(); ++i) {
        TZylDirectoryDCOutBarVertListView* view = ZylDirectoryDCOutBar->GetGroupView(i);
        auto* directory = view ? dynamic_cast<TZylDBSelectionDirectoryObject*>(view->GetDirectory()) : nullptr;
        if (directory && !isOwnNavigatorGroup(directory))
            text += u'#' + QString::number(directory->GetDirectoryId());
    }
    return text;
}

// Uses the same test as the drop, so a drag that is accepted here is one that navigatorDragDrop
// will act on.
bool TFormMain::navigatorDragOver(QObject* source) { return !draggedListDirectories(source).isEmpty(); }

void TFormMain::navigatorDragDrop(platform::DragControlObject* source) {
    const QList<TZylDBSelectionDirectoryObject*> directories = draggedListDirectories(source);
    if (directories.isEmpty())
        return;
    TZylDirectoryDCOutBar* bar = ZylDirectoryDCOutBar;
    // New groups go in at the active group's place, but not before group 0: with group 0 or no
    // group active they start at 1. In an empty bar the index is left as it is.
    int index = bar->GetActiveGroupIndex();
    if (index <= 0 && bar->GroupCount() > 0)
        index = 1;
    for (TZylDBSelectionDirectoryObject* directory : directories) {
        bool shown = false;
        // A directory that already has a group is skipped without moving the index, so the new
        // groups stand side by side.
        for (int i = 0; i < bar->GroupCount() && !shown; ++i)
            shown = bar->GetGroupView(i) && bar->GetGroupView(i)->GetDirectory() == directory;
        if (shown)
            continue;
        addNavigatorGroup(directory, false, index);
        ++index;
    }
    // The index now lies just behind the new groups. With group 3 of five active and two added,
    // they take 3 and 4 and the old active group is active again at 5. With one group in the bar,
    // the new one takes 1, the index becomes 2 and is held back to 1.
    bar->SetActiveGroupIndex(std::min(index, bar->GroupCount() - 1));
}

// Offers one removal for each list directory that the user has added; the window's own groups and
// the tools groups get no entry.
void TFormMain::navigatorPopup(const QPoint& screenPoint) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("OutBarPopupMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < ZylDirectoryDCOutBar->GroupCount(); ++i) {
        TZylDirectoryDCOutBarVertListView* view = ZylDirectoryDCOutBar->GetGroupView(i);
        auto* directory = view ? dynamic_cast<TZylDBSelectionDirectoryObject*>(view->GetDirectory()) : nullptr;
        if (!directory || isOwnNavigatorGroup(directory))
            continue;
        QAction* remove = menu->addAction(QStringLiteral("&Fjern «%1» fra navigator").arg(directory->GetName()));
        // Named by id, so entries for two directories with equal names can still be told apart.
        remove->setObjectName(QStringLiteral("Fjern%1").arg(directory->GetDirectoryId()));
        // By the view, not the index: groups may come and go before the choice.
        connect(remove, &QAction::triggered, this, [this, shown = QPointer<QWidget>(view)] {
            if (shown)
                ZylDirectoryDCOutBar->RemoveGroup(ZylDirectoryDCOutBar->indexOf(shown));
        });
    }
    platform::popupMenu(menu, screenPoint);
    // A recorded or closed popup is done with.
    if (!menu->isVisible())
        menu->deleteLater();
}

void TFormMain::navigatorPreferences() {
    try {
        if (TZylDBSelectionDirectoryObject* navigator = NavigatorDirectory())
            navigator->SynchronizeNavigator(false);
    } catch (...) {
        ZylHandleCurrentException();
    }
}

// Finds the entry for this type and id or creates it, then stamps it with a new change time. That
// time is what ranks the entries when one has to go.
void TFormMain::recordLastUsed(const QString& type, int id,
                               const std::function<TZylDBSelectionObject*(TZylDBSelectionDirectoryObject*)>& create) {
    TZylDBSelectionDirectoryObject* lastUsed = LastUsedDirectory();
    if (!lastUsed)
        return;
    lastUsed->EnsureContentsLoaded();
    TZylDBSelectionObject* entry = nullptr;
    TZylDBSelectionObject* oldest = nullptr;
    for (TZylDirectoryContentObject* obj : lastUsed->ContentList().Items()) {
        auto* row = dynamic_cast<TZylDBSelectionObject*>(obj);
        if (!row)
            continue;
        // The id is compared with the field that belongs to the wanted type, and the row's own
        // type must match as well: list 5 and the search form of table 5 are separate entries.
        const int target = type == u"LISTE" ? row->GetShortcutToListId() : row->GetTableId();
        if (!entry && row->GetShortcutType() == type && target == id)
            entry = row;
        if (!oldest || row->GetChanged() < oldest->GetChanged())
            oldest = row;
    }
    if (!entry) {
        // With ten or more entries the one with the earliest change time goes before the new one
        // is made, so ten stay ten. The deletion waits until the loop is over, because it alters
        // the list being walked.
        if (lastUsed->GetContentCount() >= kLastUsedLimit && oldest)
            ZYLFdmMain->ZylDirectoryController->DeleteObject(oldest);
        entry = create(lastUsed);
        ZYL_ASSERT(entry != nullptr);
    }
    entry->TouchChanged();
    // The change time is all the entry is about: kept at once.
    lastUsed->GetSession()->commit();
}

// Copies id and name out first, so the creating function does not depend on the list. The type
// text is one that OpenContentObject looks for when the shortcut is opened.
void TFormMain::RecordLastUsedList(const zyl::Ref<IZylDBList>& list) {
    if (!list)
        return;
    const int id = list->GetListID();
    const QString name = list->GetName();
    recordLastUsed(QStringLiteral("LISTE"), id, [id, name](TZylDBSelectionDirectoryObject* directory) {
        return directory->CreateListShortcut(id, name);
    });
}

// Same course as for lists, but the id is the table's, which recordLastUsed compares with
// GetTableId.
void TFormMain::RecordLastUsedSearchForm(TZylMetaData_Table* table) {
    if (!table)
        return;
    const int id = table->TableID();
    const QString name = table->DisplayName();
    recordLastUsed(QStringLiteral("SOKJESKJEMA"), id, [id, name](TZylDBSelectionDirectoryObject* directory) {
        return directory->CreateSearchFormShortcut(id, name);
    });
}
