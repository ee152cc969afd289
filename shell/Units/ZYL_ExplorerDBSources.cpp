// "Datakilder" and "Verktøy": the search forms of the metadata's tables by category, and
// the fixed tool entries the main window carries out.
#include "shell/Units/ZYL_ExplorerDBObjects.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_BrowseTableArguments.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataCategory.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_OperationSystem.h"
#include "schema/ZYL_TableObjectIterators.h"
#include "schema/ZYL_TableObjectsDragObject.h"

namespace {

const QString kOpen = QStringLiteral("ZylDirectoryOperationOpen");
const QString kExplore = QStringLiteral("ZylDirectoryOperationExplore");

// Walks from controller to metadata to operation system, and a missing link anywhere gives an
// empty reference. Callers therefore test only the final result.
zyl::Ref<IZylOperations> operationsOf(TZYL_MetaController* controller) {
    const zyl::Ref<IZYLMetaData> metaData = controller ? controller->MetaData() : zyl::Ref<IZYLMetaData>();
    const zyl::Ref<IZylOperationSystem> system = metaData ? metaData->GetOperationSystem() : zyl::Ref<IZylOperationSystem>();
    return system ? system->GetOperations() : zyl::Ref<IZylOperations>();
}

// Each call wraps the drag in a new iterator, so one use does not continue where another stopped.
zyl::Ref<IZylTableObjectIterator> iteratorOf(TZylTableObjectsDragObject* drag) {
    return zyl::Ref<IZylTableObjectIterator>(new TZylTableObjectIterator_DragObjectWrapper(drag));
}

// Gives 0 when the drag names no source table.
int sourceTableId(TZylTableObjectsDragObject* drag) {
    TZylMetaData_Table* table = drag->GetSourceTable();
    return table ? table->TableID() : 0;
}

} // namespace

// ---------------------------------------------------------------- search-form directories

TZylDBSearchSystemDirectoryObject::TZylDBSearchSystemDirectoryObject() {
    SetContentControllerClass(&TZylDBDirectoryContentController::Create);
    ZylEnsureTwoColumns(Columns);
    Operations->Add(kExplore, QStringLiteral("Åpne"), true);
}

// The directory's own controller wins; otherwise the question goes up through parents of this same
// class. Children made in LoadSubDirectories get no controller of their own, so it is enough that
// the topmost directory has one. A parent of another class ends the search with null.
TZYL_MetaController* TZylDBSearchSystemDirectoryObject::GetMetaController() {
    if (MetaController)
        return MetaController;
    auto* parent = dynamic_cast<TZylDBSearchSystemDirectoryObject*>(GetParent());
    return parent ? parent->GetMetaController() : nullptr;
}

// A null category is stored but leaves the name as it was. The load methods treat it as nothing to
// load.
void TZylDBSearchSystemDirectoryObject::SetCategory(TZylMetaData_TableCategory* category) {
    Category = category;
    if (category)
        AssignName(category->Name());
}

// The flag becomes true only when at least one child was made, so a category whose subcategories
// all lack tables reports false.
void TZylDBSearchSystemDirectoryObject::LoadSubDirectories(bool& loaded) {
    loaded = false;
    if (!Category || !Category->HasTables())
        return;
    TZYL_MetaController* controller = GetMetaController();
    for (int i = 0; i < Category->GetSubCategoryCount(); ++i) {
        TZylMetaData_TableCategory* sub = Category->GetSubCategory(i);
        if (!sub->HasTables())
            continue;
        auto* child = new TZylDBSearchSystemDirectoryObject;
        child->SetCategory(sub);
        // Images are optional: without a controller the child gets null lists and is still
        // created.
        child->SetSmallImages(controller ? controller->GetSmallImages() : nullptr);
        child->SetLargeImages(controller ? controller->GetLargeImages() : nullptr);
        child->ImageIndex = 0;
        child->SelectedImageIndex = 1;
        child->SetParent(this);
        loaded = true;
    }
}

void TZylDBSearchSystemDirectoryObject::LoadContents(bool& loaded) {
    loaded = false;
    if (!Category)
        return;
    // Runs from the last table to the first, so tables A, B and C are attached in the order C, B,
    // A.
    for (int i = Category->GetTableCount() - 1; i >= 0; --i) {
        TZylMetaData_Table* table = Category->GetTable(i);
        auto* entry = new TZylDBSearchSystemDirectoryContentObject;
        entry->SetParent(this);
        entry->SetTableId(table->TableID());
        entry->ImageIndex = table->ImageIndex();
        entry->AssignName(table->DisplayName());
        loaded = true;
    }
}

// ---------------------------------------------------------------- search-form entries

TZylDBSearchSystemDirectoryContentObject::TZylDBSearchSystemDirectoryContentObject() {
    ZylEnsureTwoColumns(Columns);
    Operations->Add(kOpen, QStringLiteral("Åpne"), true);
    Operations->Add(QStringLiteral("ZylDirectoryOperationOpenNew"), QStringLiteral("Åpne ny"));
}

void TZylDBSearchSystemDirectoryContentObject::SetTableId(int id) {
    TableId = id;
    // Relies on the constructor's ZylEnsureTwoColumns call, which makes sure that index 0 exists.
    Columns[0] = QStringLiteral("Datakilder");
}

// An entry keeps no controller itself. Outside a search-form directory the result is null, and the
// drop methods handle that.
TZYL_MetaController* TZylDBSearchSystemDirectoryContentObject::GetMetaController() {
    auto* parent = dynamic_cast<TZylDBSearchSystemDirectoryObject*>(GetParent());
    return parent ? parent->GetMetaController() : nullptr;
}

// There are two ways to be accepted. Objects from the entry's own table can be shown in its search
// form; for an entry with table 7, a drag of at least one id from table 7 is enough. Any other
// drag needs a metadata operation that applies from those rows to this table.
bool TZylDBSearchSystemDirectoryContentObject::CanAcceptDrop(QObject* source, TShiftState) {
    auto* drag = qobject_cast<TZylTableObjectsDragObject*>(source);
    if (!drag)
        return false;
    if (drag->GetObjectIDs() && drag->GetObjectIDs()->count() > 0 && sourceTableId(drag) == TableId)
        return true;
    const zyl::Ref<IZylOperations> operations = operationsOf(GetMetaController());
    TZylMetaData_Table* table = ZylExplorerTableOf(GetMetaController(), TableId);
    // The order of the tests matters: the operations and the table are checked for null before
    // AnyApplicable uses them.
    return operations && table && operations->AnyApplicable(iteratorOf(drag), ZylModeRowToTable, table);
}

void TZylDBSearchSystemDirectoryContentObject::GetDropOperations(TZylDirectoryOperations* operations,
                                                                 const TZylDroppedObjects& dropped, TShiftState) {
    // When Objects is set the drop comes from the explorer itself, and nothing is offered for it
    // here.
    auto* drag = dropped.Objects ? nullptr : qobject_cast<TZylTableObjectsDragObject*>(dropped.ForeignSource);
    if (!drag)
        return;
    operations->Add(ZylOpBrowseTableObjects, QStringLiteral("Vis objekter i søkeskjema"));
    const zyl::Ref<IZylOperations> all = operationsOf(GetMetaController());
    TZylMetaData_Table* table = ZylExplorerTableOf(GetMetaController(), TableId);
    if (!all || !table)
        return;
    // The mode and target table are the same as in CanAcceptDrop, so the menu lists the operations
    // which that check only asked about.
    const zyl::Ref<IZylOperations> applicable = all->GetApplicable(iteratorOf(drag), {}, table, ZylModeRowToTable);
    ZYL_ASSERT(applicable);
    for (int i = 0; i < applicable->GetCount(); ++i) {
        const zyl::Ref<IZylOperation> op = applicable->GetItem(i);
        // The prefix tells ExecuteDropOperation that this is a metadata operation, and Data
        // carries the id used to find it again. The rest of the name is not parsed.
        operations->Add(ZylOpMetaDataOperationPrefix + op->GetName(), op->GetTitle())->Data = op->GetOperationID();
    }
}

void TZylDBSearchSystemDirectoryContentObject::ExecuteDropOperation(QWidget*, TZylDirectoryOperation* operation,
                                                                    const TZylDroppedObjects& dropped) {
    auto* drag = dropped.Objects ? nullptr : qobject_cast<TZylTableObjectsDragObject*>(dropped.ForeignSource);
    if (!drag)
        return;
    TZYL_MetaController* controller = GetMetaController();
    if (operation->GetName() == ZylOpBrowseTableObjects) {
        // Object ids have meaning only within their own table, so ids from another table are not
        // sent to this search form.
        if (sourceTableId(drag) != TableId || !controller)
            return;
        const zyl::Ref<IZylBrowseTableArguments> arguments(
            new TZylBrowseTableArguments(drag->GetSourceTable(), zyl::Ref<IZylDBServices>()));
        // Has to come before GetBrowser, since the browser is handed back through the same
        // arguments object. If none comes back, the ids are not shown anywhere.
        controller->BrowseTable(arguments);
        if (const zyl::Ref<IZYLObjectViewerBrowser> browser = arguments->GetBrowser())
            browser->BrowseObjects(drag->GetObjectIDs()->toStringList());
        return;
    }
    // Names without the prefix are not metadata operations and are ignored.
    if (!operation->GetName().startsWith(ZylOpMetaDataOperationPrefix))
        return;
    // Looked up afresh by id, because only the number was kept with the menu entry. A missing
    // operation system and an unknown id end in the same internal error, which reports the number.
    const zyl::Ref<IZylOperations> all = operationsOf(controller);
    const zyl::Ref<IZylOperation> op = all ? all->FindByID(operation->Data) : zyl::Ref<IZylOperation>();
    if (!op)
        ZylInternalError(QStringLiteral("Klarte ikke finne operasjon med intern-ID=") + QString::number(operation->Data),
                         QStringLiteral("TZylDBSearchSystemDirectoryContentObject.HandleOperationPopupMenuClick"));
    // Run as it was offered: the dropped objects on this table, no source.
    op->ConfirmAndRun(zyl::Ref<IZylTableObjectIterator>(TZylSimpleTableObjectIterator::CreateFromIterator(
                          iteratorOf(drag).get()).get()),
                      {}, ZylModeRowToTable);
}

// ---------------------------------------------------------------- tools

TZylDBToolsDirectoryObject::TZylDBToolsDirectoryObject() {
    SetContentControllerClass(&TZylDBDirectoryContentController::Create);
    Name = QStringLiteral("Verktøy");
    ImageIndex = 10;
    ZylEnsureTwoColumns(Columns);
    Operations->Add(kExplore, QStringLiteral("Åpne"), true);
}

void TZylDBToolsDirectoryObject::LoadContents(bool& loaded) {
    (new TZylDBToolsExplorer)->SetParent(this);
    (new TZylDBToolsPassword)->SetParent(this);
    (new TZylDBToolsSQLWindow)->SetParent(this);
    // The entries are fixed and depend on neither metadata nor a category, so loading always
    // succeeds.
    loaded = true;
}

TZylDBToolsObject::TZylDBToolsObject() { ZylEnsureTwoColumns(Columns); }

// Called from the constructors of the concrete tools. It adds the tool's operation to the list
// each time, so it should be called just once per object.
void TZylDBToolsObject::Define(const QString& name, int image, const QString& operation) {
    Name = name;
    ImageIndex = image;
    Operations->Add(operation, QStringLiteral("Åpne"), true);
}

// Uses the same operation name as the directories' "Åpne", so whoever handles that name must look
// at the object to tell them apart.
TZylDBToolsExplorer::TZylDBToolsExplorer() { Define(QStringLiteral("Utforsker"), 8, kExplore); }

TZylDBToolsPassword::TZylDBToolsPassword() { Define(QStringLiteral("Endre passord"), 9, ZylOpSetDBPassword); }

TZylDBToolsSQLWindow::TZylDBToolsSQLWindow() { Define(QStringLiteral("SQL-vindu"), 10, ZylOpOpenSQLWindow); }
