// The main window's answer to operations on explorer objects.
#include "shell/Forms/ZYLF_FMain.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_InterfacedMetaController.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Forms/ZYLF_FSQL.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"

#include <QMdiArea>

namespace {

// Null when there is no metadata or no such table; OpenContentObject then reports that nothing was
// opened.
TZylMetaData_Table* tableWithId(int tableId) {
    const zyl::Ref<IZYLMetaData> metaData = ZYLFdmMain->TheMetaController->MetaData();
    return metaData ? metaData->FindTableByID(tableId) : nullptr;
}

} // namespace

// Picks the action by the operation's name. The two open operations report whether something was
// opened, and a delete counts as handled even if the parent has no controller. The password and
// SQL operations, like unknown names, leave handled false.
void TFormMain::ObjectOperation(QObject*, TZylDirectoryContentObject* object, TZylDirectoryOperation* operation,
                                bool& handled) {
    handled = false;
    // Read before the operation runs, since opening a window changes the answer that
    // settleChildren needs.
    const bool wasEmpty = MdiArea->subWindowList().isEmpty();
    const QString name = operation->GetName();
    if (name == u"ZylDirectoryOperationOpen") {
        handled = OpenContentObject(object, true);
    } else if (name == u"ZylDirectoryOperationOpenNew") {
        handled = OpenContentObject(object, false);
    } else if (name == u"ZylDirectoryOperationDelete") {
        TZylDirectoryObject* parent = object->GetParent();
        if (parent && parent->GetDirectoryController())
            parent->GetDirectoryController()->DeleteObject(object);
        handled = true;
    } else if (name == ZylOpSetDBPassword) {
        ZYLFdmMain->GetDBServices()->ShowLogonDialog();
    } else if (name == ZylOpOpenSQLWindow) {
        ZylOpenSQLWindow();
    }
    settleChildren(wasEmpty);
}

// Follows an object to what it stands for: a search system entry or a search form shortcut leads
// to a table's search form, a row without a shortcut type is itself a list, and a list shortcut
// leads to its target. Other objects give false.
bool TFormMain::OpenContentObject(TZylDirectoryContentObject* object, bool reuse) {
    if (auto* entry = dynamic_cast<TZylDBSearchSystemDirectoryContentObject*>(object)) {
        TZylMetaData_Table* table = tableWithId(entry->GetTableId());
        return table && OpenSearchForm(table, reuse);
    }
    auto* row = dynamic_cast<TZylDBSelectionObject*>(object);
    if (!row)
        return false;
    const QString shortcut = row->GetShortcutType();
    if (shortcut.isEmpty()) {
        const zyl::Ref<IZylDBList> list = zyl::queryInterface<IZylDBList>(row->GetInterface());
        return list && OpenList(list, reuse);
    }
    if (shortcut == u"LISTE") {
        auto* root = row->FindAncestorOfClass<TZylDBSelectionRootDirectoryObject>();
        TZylDBSelectionObject* target = root ? root->FindList(row->GetShortcutToListId()) : nullptr;
        // Goes through this method again with the target, so it opens by its own kind and with the
        // same reuse choice. A shortcut whose list is not found gives false.
        return target && OpenContentObject(target, reuse);
    }
    if (shortcut == u"SOKJESKJEMA") {
        TZylMetaData_Table* table = tableWithId(row->GetTableId());
        return table && OpenSearchForm(table, reuse);
    }
    return false;
}
