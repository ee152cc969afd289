/*
 * Lets the user pick a stored list in a dialog, has the target window save into it, and keeps a
 * menu of the lists used. ExecuteTarget of the save action checks its setup, runs the dialog,
 * passes the work to the target's handler or the inner action, and then calls UpdateRecentLists.
 * That puts a re-open action for the list at the top of the menu. Session, meta controller and
 * selected list are reached through virtual accessors: save actions read them from their dialog,
 * re-open actions from their own fields.
 */
#include "shell/Units/ZYL_ListActions.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylImageList.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "shell/Units/ZylDBListDialogs.h"
#include "shell/Units/ZylDBListWindow.h"

namespace {

// Image index for a list whose table ID is below 1 or not found in the metadata.
constexpr int kListWithoutTableImage = 7;

} // namespace

// ---------------------------------------------------------------- list action

TZylListAction::TZylListAction(QObject* parent, platform::TargetAction* primary) : TZylAction(parent, primary, nullptr) {}

// The save action's constructor creates the dialog. Re-open actions have none and override each
// virtual accessor that would otherwise end up in this assertion.
TZylDBListOpenDialog* TZylListAction::CheckedDialog() const {
    ZYL_ASSERT_MSG(Dialog != nullptr, QStringLiteral("Dialog is nil in ListAction"));
    return Dialog;
}

TZYL_MetaController* TZylListAction::GetMetaController() { return CheckedDialog()->MetaController(); }

platform::Session* TZylListAction::GetSession() { return CheckedDialog()->Session(); }

void TZylListAction::SetMetaController(TZYL_MetaController* controller) {
    CheckedDialog()->SetMetaController(controller);
    // The icons come from the controller, so entries already in the menu are drawn again.
    ApplyMenuImages();
}

void TZylListAction::SetSession(platform::Session* session) { CheckedDialog()->SetSession(session); }

zyl::Ref<IZylDBList> TZylListAction::GetSelectedList() { return CheckedDialog()->GetSelectedList(); }

void TZylListAction::SetListMenu(QMenu* menu) {
    ListMenu = menu;
    ApplyMenuImages();
}

// Does nothing without a menu or an active controller. SetListMenu and SetMetaController both call
// it, so the two can be set in either order. Entries that are not re-open actions keep their
// icons.
void TZylListAction::ApplyMenuImages() {
    if (!ListMenu)
        return;
    TZYL_MetaController* controller = GetMetaController();
    if (!controller || !controller->Active())
        return;
    // Qt menus carry no image list: each entry gets its table's icon.
    TImageList* images = controller->GetSmallImages();
    for (QAction* entry : ListMenu->actions())
        if (auto* reOpen = qobject_cast<TZylListActionReOpenList*>(entry); reOpen && images)
            if (const zyl::Ref<IZylDBList> list = reOpen->GetSelectedList()) {
                TZylMetaData_Table* table =
                    list->GetTableID() < 1 ? nullptr : controller->MetaData()->FindTableByID(list->GetTableID());
                reOpen->setIcon(images->Icon(table ? table->ImageIndex() : kListWithoutTableImage));
            }
}

// Entries are recognised by the list ID in their data. A known list is moved to the top; for a new
// one an entry is created there.
void TZylListAction::UpdateRecentLists() {
    if (!ListMenu)
        return;
    const zyl::Ref<IZylDBList> list = GetSelectedList();
    if (!list)
        return;
    bool found = false;
    // actions() returns a list of its own, so removing and inserting entries does not disturb the
    // loop.
    for (QAction* entry : ListMenu->actions()) {
        if (entry->data().toInt() != list->GetListID() || entry->isSeparator())
            continue;
        found = true;
        ListMenu->removeAction(entry);
        // value(0) is null if the menu has just become empty, and insertAction then appends the
        // entry.
        ListMenu->insertAction(ListMenu->actions().value(0), entry);
    }
    if (found)
        return;
    auto* reOpen = new TZylListActionReOpenList(this);
    // The ID stored here is what later calls search for; without it the same list would get a
    // second entry.
    reOpen->setData(list->GetListID());
    reOpen->SetList(list);
    reOpen->SetSession(GetSession());
    reOpen->SetMetaController(GetMetaController());
    reOpen->SetListSubmenu(ListSubmenu);
    reOpen->setText(list->GetName());
    ListMenu->insertAction(ListMenu->actions().value(0), reOpen);
    // Comes last because it draws the icons: the entry must already be in the menu and have its
    // list and controller.
    reOpen->SetListMenu(ListMenu);
}

// ---------------------------------------------------------------- save actions

TZylListActionSaveInList::TZylListActionSaveInList(QObject* parent, platform::TargetAction* primary)
    : TZylListAction(parent, primary) {
    Dialog = new TZylDBListSaveDialog(this);
    // Marks the table as not set. ExecuteTarget asserts on a negative ID, while 0 is accepted.
    SaveDialog()->SetTableId(-1);
}

TZylListActionSaveInList::~TZylListActionSaveInList() = default;

// The cast relies on the constructor having stored a save dialog in Dialog; a subclass that
// replaces it must keep to that type.
TZylDBListSaveDialog* TZylListActionSaveInList::SaveDialog() const {
    return static_cast<TZylDBListSaveDialog*>(CheckedDialog());
}

QString TZylListActionSaveInList::GetDialogCaption() const { return CheckedDialog()->Title(); }

void TZylListActionSaveInList::SetDialogCaption(const QString& caption) { CheckedDialog()->SetTitle(caption); }

int TZylListActionSaveInList::GetTableId() const { return SaveDialog()->TableId(); }

void TZylListActionSaveInList::SetTableId(int id) {
    if (id != SaveDialog()->TableId())
        SaveDialog()->SetTableId(id);
}

// With neither a handler for the target nor an inner action there is nobody to save, so it returns
// before a dialog appears.
void TZylListActionSaveInList::ExecuteTarget(QObject* target) {
    const zyl::Ref<IZylActionHandler> handler = target ? HandlerFor(target) : zyl::Ref<IZylActionHandler>();
    if (!handler && !PrimaryAction())
        return;
    TZylDBListSaveDialog* dialog = SaveDialog();
    ZYL_ASSERT_MSG(dialog->Session() != nullptr, QStringLiteral("Session is unassigned for ListAction"));
    ZYL_ASSERT_MSG(dialog->MetaController() != nullptr, QStringLiteral("MetaController is unassigned for ListAction"));
    ZYL_ASSERT_MSG(dialog->TableId() >= 0, QStringLiteral("TableId is unassigned for ListAction"));
    if (!dialog->Active())
        dialog->SetActive(true);
    // A cancelled dialog ends here, with nothing saved and the recent lists unchanged.
    if (!dialog->Execute())
        return;
    // The target's handler goes before the inner action. The menu is updated afterwards, so an
    // exception during saving leaves it as it was.
    if (handler)
        handler->ExecuteAction(this, target);
    else
        PrimaryAction()->ExecuteTarget(target);
    UpdateRecentLists();
}

TZylListActionSaveInSearchList::TZylListActionSaveInSearchList(QObject* parent, platform::TargetAction* primary)
    : TZylListActionSaveInList(parent, primary) {
    SaveDialog()->SetAppendAllowed(false);
    SaveDialog()->SetMultiListAllowed(false);
}

TZylListActionSaveInPickList::TZylListActionSaveInPickList(QObject* parent, platform::TargetAction* primary)
    : TZylListActionSaveInList(parent, primary) {
    SaveDialog()->SetAppendAllowed(true);
    SaveDialog()->SetMultiListAllowed(true);
}

// ---------------------------------------------------------------- re-open action

TZylListActionReOpenList::TZylListActionReOpenList(QObject* parent) : TZylListAction(parent, nullptr) {}

void TZylListActionReOpenList::ExecuteTarget(QObject*) {
    if (!List)
        return;
    // A list with a table ID is shown by the meta controller, one with ID 0 directly in a list
    // window. Showing it also moves its entry to the top of the menu.
    if (List->GetTableID() != 0)
        MetaController->ShowDBList(List);
    else
        ShowDBListWindow(MetaController, Session, List);
    UpdateRecentLists();
}
