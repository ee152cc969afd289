/*
 * Decides which content objects a dialog lists, through callbacks that write their verdict into
 * accept. Each constructor sets a caption and an OnFilter callback, which finds the object's kind
 * by dynamic cast and then, where a table matters, looks its id up in the metadata of the object's
 * own controller. The lookup is repeated for every object and nothing is cached. Only the save
 * filter has state of its own, read at each call, so a changed table or list kind applies from the
 * next object on.
 */
#include "shell/Units/ZYL_ExplorerDBFilters.h"

#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"

namespace {

// A missing controller or missing metadata counts as an unknown table, so the object is hidden and
// no error is raised.
bool knownTable(TZYL_MetaController* controller, int tableId) {
    if (!controller)
        return false;
    const zyl::Ref<IZYLMetaData> metaData = controller->MetaData();
    return metaData && metaData->FindTableByID(tableId) != nullptr;
}

// Null for any other kind of object, which the filters take as a rejection or as a cue to try the
// other kind.
TZylDBSelectionObject* listRowOf(TZylDirectoryContentObject* obj) { return dynamic_cast<TZylDBSelectionObject*>(obj); }

TZylDBSearchSystemDirectoryContentObject* searchFormOf(TZylDirectoryContentObject* obj) {
    return dynamic_cast<TZylDBSearchSystemDirectoryContentObject*>(obj);
}

bool knownRow(TZylDBSelectionObject* row) { return knownTable(row->GetMetaController(), row->GetTableId()); }

bool knownSearchForm(TZylDBSearchSystemDirectoryContentObject* entry) {
    return knownTable(entry->GetMetaController(), entry->GetTableId());
}

// A list itself or a shortcut to one.
bool isListKind(const QString& shortcut) { return shortcut.isEmpty() || shortcut == u"LISTE"; }

} // namespace

TZylDirectoryFilterDisplayAllObjects::TZylDirectoryFilterDisplayAllObjects() {
    Caption = QStringLiteral("All objekter");
    OnFilter = [](QObject*, TZylDirectoryContentObject*, bool& accept) { accept = true; };
}

TZylDirectoryFilterDisplayKnownLists::TZylDirectoryFilterDisplayKnownLists() {
    Caption = QStringLiteral("Kjente listetyper");
    OnFilter = [](QObject*, TZylDirectoryContentObject* obj, bool& accept) {
        TZylDBSelectionObject* row = listRowOf(obj);
        // Directory shortcuts are accepted before the table lookup, as they may have no table. A
        // LISTE row of an unknown table is rejected, and so is a SOKJESKJEMA row of a known one.
        accept = row && (row->GetShortcutType() == u"KATALOG" || (isListKind(row->GetShortcutType()) && knownRow(row)));
    };
}

TZylDirectoryFilterDisplayAllSearchObjects::TZylDirectoryFilterDisplayAllSearchObjects() {
    Caption = QStringLiteral("Kjente søkeskjema");
    OnFilter = [](QObject*, TZylDirectoryContentObject* obj, bool& accept) {
        // Search-form entries are settled by their table alone; only other objects go on to the
        // shortcut test.
        if (TZylDBSearchSystemDirectoryContentObject* entry = searchFormOf(obj)) {
            accept = knownSearchForm(entry);
            return;
        }
        TZylDBSelectionObject* row = listRowOf(obj);
        accept = row && (row->GetShortcutType() == u"KATALOG" ||
                         (row->GetShortcutType() == u"SOKJESKJEMA" && knownRow(row)));
    };
}

TZylDirectoryFilterDisplayKnownObjects::TZylDirectoryFilterDisplayKnownObjects() {
    Caption = QStringLiteral("Kjente objekter");
    OnFilter = [](QObject*, TZylDirectoryContentObject* obj, bool& accept) {
        if (TZylDBSearchSystemDirectoryContentObject* entry = searchFormOf(obj)) {
            accept = knownSearchForm(entry);
            return;
        }
        TZylDBSelectionObject* row = listRowOf(obj);
        if (!row) {
            accept = false;
            return;
        }
        const QString shortcut = row->GetShortcutType();
        // A row with any other shortcut type is rejected even when its table is known.
        accept = shortcut == u"KATALOG" || ((isListKind(shortcut) || shortcut == u"SOKJESKJEMA") && knownRow(row));
    };
}

TZylDirectoryFilterSaveInListOfTableType::TZylDirectoryFilterSaveInListOfTableType() {
    SetListKind(0);
    // The callback captures this, so it must not be called once the filter is gone.
    OnFilter = [this](QObject*, TZylDirectoryContentObject* obj, bool& accept) {
        TZylDBSelectionObject* row = listRowOf(obj);
        // With TableId 12 and ListKind 2, a list of table 12 with query kind 0 is rejected, while
        // a directory shortcut passes whatever its table.
        accept = row && (row->GetShortcutType() == u"KATALOG" ||
                         (isListKind(row->GetShortcutType()) && row->GetTableId() == TableId &&
                          row->GetQueryKind() == ListKind));
    };
}

void TZylDirectoryFilterSaveInListOfTableType::SetListKind(int kind) {
    ListKind = kind;
    if (kind == 0)
        Caption = QStringLiteral("Plukkliste");
    else if (kind == 2)
        Caption = QStringLiteral("Søkeliste");
}
