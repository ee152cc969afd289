// The main window's edit commands in the search window: with the grid focused they work
// on the result rows and the open list instead of on text, and its list actions save the
// selected rows or the search into a list.
#include "shell/Forms/ZYLF_FObjektRedigering.h"

#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "schema/Zyl_Actions.h"
#include "schema/Zyl_ClipBrd.h"
#include "shell/Units/ZYL_ExplorerActions.h"
#include "shell/Units/ZYL_ExplorerDBFilters.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ExplorerWindow.h"
#include "shell/Units/ZYL_ListActions.h"
#include "shell/Units/ZylApplication.h"

#include <QItemSelectionModel>

namespace {

template <class Action>
bool is(QAction* action)
{
    return qobject_cast<Action*>(action) != nullptr;
}

bool isGridCommand(QAction* action)
{
    return is<TZylActionCopy>(action) || is<TZylActionCut>(action) || is<TZylActionPaste>(action)
           || is<TZylActionSelectAll>(action) || is<TZylActionDelete>(action);
}

// The actions that save the selected rows into a list the user picks.
bool isGridSave(QAction* action)
{
    return is<TZylListActionSaveInPickList>(action) || is<TZylDirectoryContentObjectSaveAction>(action)
           || is<TZylDirectoryContentObjectSaveInObjectAction>(action);
}

// The stored list behind a catalogue object (a "LISTE" shortcut leads to its target); none.
zyl::Ref<IZylDBList> storedListOf(const zyl::Ref<IZylDirectoryContentObject>& handle)
{
    auto* row = handle ? dynamic_cast<TZylDBSelectionObject*>(handle->GetObject()) : nullptr;
    TZylDBSelectionObject* list = row ? row->StoredList() : nullptr;
    return list ? zyl::queryInterface<IZylDBList>(list->GetInterface()) : zyl::Ref<IZylDBList>();
}

// The save dialog offers the lists of this window's table; it shows them anew only when
// the table changed, not at every focus change.
void offerListsOfTable(TZylDirectorySaveDialog* dialog, int tableId)
{
    bool changed = false;
    for (int i = 0; i < dialog->FilterCount(); ++i)
        if (auto* filter = dynamic_cast<TZylDirectoryFilterSaveInListOfTableType*>(dialog->GetFilter(i));
            filter && filter->GetTableId() != tableId) {
            filter->SetTableId(tableId);
            changed = true;
        }
    if (changed)
        dialog->Refresh();
}

} // namespace

void TfrmObjektRedigering::SetupActionHandlers()
{
    ZylActionHandler1 = new TZylActionHandler(this);
    ZylActionHandler1->SetComponent(grid1);
    // The form's own handler: saving the search into a search list needs no grid focus.
    ZylActionHandlerObjektRedigering = new TZylActionHandler(this);
    ZylActionHandlerObjektRedigering->SetComponent(this);
    for (TZylActionHandler* handler : {ZylActionHandler1, ZylActionHandlerObjektRedigering}) {
        handler->OnHandlesAction = [this](QAction* action, QObject* sender, bool& handles) {
            ZylActionHandler1HandlesAction(action, sender, handles);
        };
        handler->OnUpdate = [this](QAction* action, QObject* sender) { ZylActionHandler1Update(action, sender); };
        handler->OnExecute = [this](QAction* action, QObject* sender) {
            ZylHandled([&] { ZylActionHandler1Execute(action, sender); });
        };
    }
}

void TfrmObjektRedigering::ZylActionHandler1HandlesAction(QAction* action, QObject* sender, bool& handles)
{
    if (sender == grid1)
        handles = grid1->hasFocus() && (isGridCommand(action) || isGridSave(action));
    else
        handles = sender == this && is<TZylListActionSaveInSearchList>(action);
}

void TfrmObjektRedigering::ZylActionHandler1Update(QAction* action, QObject*)
{
    const bool anySelected = grid1->selectedRowCount() > 0;
    bool enabled = false;
    if (is<TZylActionCopy>(action))
        enabled = anySelected;
    else if (is<TZylActionPaste>(action))
        // The clipboard's tables are kept from its change notices, not read per update.
        enabled = openList_ && ZylClipboardTableIds().contains(tableId_);
    else if (is<TZylActionCut>(action) || is<TZylActionDelete>(action))
        enabled = openList_ && anySelected;
    else if (is<TZylActionSelectAll>(action))
        enabled = true;
    else if (auto* pickList = qobject_cast<TZylListActionSaveInPickList*>(action)) {
        enabled = anySelected;
        pickList->SetTableId(tableId_);
    } else if (auto* searchList = qobject_cast<TZylListActionSaveInSearchList*>(action)) {
        enabled = OracleDataSet1->isActive() && !openList_;
        searchList->SetTableId(tableId_);
    } else if (auto* save = qobject_cast<TZylDirectoryContentObjectSaveAction*>(action)) {
        enabled = save->GetDialog() && OracleDataSet1->isActive();
        if (save->GetDialog())
            offerListsOfTable(save->GetDialog(), tableId_);
    } else if (auto* inObject = qobject_cast<TZylDirectoryContentObjectSaveInObjectAction*>(action)) {
        const zyl::Ref<IZylDBList> list = storedListOf(inObject->GetContentObject());
        enabled = list && list->GetQueryKind() == 0 && list->GetTableID() == tableId_;
    }
    action->setEnabled(enabled);
}

void TfrmObjektRedigering::ZylActionHandler1Execute(QAction* action, QObject*)
{
    if (is<TZylActionCopy>(action))
        CopyToClipboard();
    else if (is<TZylActionPaste>(action))
        PasteFromClipboard();
    else if (is<TZylActionSelectAll>(action))
        grid1->selectAll();
    else if (is<TZylActionCut>(action)) {
        if (ConfirmRemoveFromList()) {
            CopyToClipboard();
            DeleteSelectedRows();
        }
    } else if (is<TZylActionDelete>(action)) {
        if (ConfirmRemoveFromList())
            DeleteSelectedRows();
    } else if (auto* searchList = qobject_cast<TZylListActionSaveInSearchList*>(action)) {
        if (const zyl::Ref<IZylDBList> list = searchList->GetSelectedList())
            list->SetQuery(builder_->SaveToXML());
    } else if (auto* pickList = qobject_cast<TZylListActionSaveInPickList*>(action)) {
        if (const zyl::Ref<IZylDBList> list = pickList->GetSelectedList())
            SaveSelectionInList(list);
    } else if (auto* save = qobject_cast<TZylDirectoryContentObjectSaveAction*>(action)) {
        SaveInStoredList(storedListOf(save->GetContentObject()));
    } else if (auto* inObject = qobject_cast<TZylDirectoryContentObjectSaveInObjectAction*>(action)) {
        SaveInStoredList(storedListOf(inObject->GetContentObject()));
    }
}

void TfrmObjektRedigering::SaveInStoredList(const zyl::Ref<IZylDBList>& list)
{
    if (!list)
        return;
    // A pick list takes the selected rows, a search list the search; an SQL list nothing.
    if (list->GetQueryKind() == 0)
        SaveSelectionInList(list);
    else if (list->GetQueryKind() == 2)
        list->SetQuery(builder_->SaveToXML());
}
