/*
 * Shows stored reports as entries in a list directory and lets the user open, move, delete or drop
 * objects on them. LoadReports builds the entries from a query with Loading switched on, which
 * makes the setters just store what was read. Once Loading is off the same setters act on the
 * database or refuse the change, so the flag decides what an assignment means. Moving and deleting
 * share one routine that accepts exactly one changed row. A drop is first judged by CanAcceptDrop
 * against the report's table, and is then turned into an id list or a select for the report
 * service.
 */
#include "shell/Units/ZYL_ExplorerDBReports.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "platform/Query.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "shell/Units/ZYL_ExplorerDBObjects.h"
#include "shell/Units/ZYL_ListQuery.h"

namespace {

const QString kNotImplemented = QStringLiteral("Funksjonen er ikke implementert");
constexpr int kReportImage = 8;

// Null for a null source or another kind of drag, so callers use the result as the test as well.
TZylTableObjectsDragObject* tableObjectsOf(QObject* source) { return qobject_cast<TZylTableObjectsDragObject*>(source); }

// A missing table gives 0, while a report whose table was not found holds -1, so two unknown
// tables do not compare as equal.
int tableIdOf(TZylMetaData_Table* table) { return table ? table->TableID() : 0; }

// A list itself or a shortcut to one.
bool isListKind(const QString& shortcut) { return shortcut.isEmpty() || shortcut == u"LISTE"; }

// Null unless the drop holds exactly one object and that object is a list row; two dropped lists
// give null, not the first of them.
TZylDBSelectionObject* onlyListRow(const TZylDirectoryContentObjectList* objects) {
    return objects && objects->Count() == 1 ? dynamic_cast<TZylDBSelectionObject*>(objects->GetItem(0)) : nullptr;
}

} // namespace

TZylDBReportObject::TZylDBReportObject() {
    ZylEnsureTwoColumns(Columns);
    Operations->Add(QStringLiteral("ZylDirectoryOperationOpen"), QStringLiteral("Åpne"), true);
    Operations->Add(QString(), QStringLiteral("-"));
    Operations->Add(ZylOpProperties, QStringLiteral("Egenskaper"));
    Operations->Add(QString(), QStringLiteral("-"));
    Operations->Add(QStringLiteral("ZylDirectoryOperationDelete"), QStringLiteral("Slett"));
    ImageIndex = kReportImage;
}

// Found through the parent at each call and not stored, so it follows the entry when its parent
// changes.
TZYL_MetaController* TZylDBReportObject::GetMetaController() {
    auto* parent = dynamic_cast<TZylDBSelectionDirectoryObject*>(GetParent());
    return parent ? parent->GetMetaController() : nullptr;
}

TZylMetaData_Table* TZylDBReportObject::Table() { return ZylExplorerTableOf(GetMetaController(), TableId); }

// Must run before any use of ZylReportService, which is a plain global that may be null. Open and
// ExecuteDropOperation both call it first.
void TZylDBReportObject::CheckReportService() {
    if (!ZylReportService)
        throw Exception(QStringLiteral("Rapporter er ikke tilgjengelig i denne versjonen"));
}

void TZylDBReportObject::Open() {
    CheckReportService();
    // The service is given the report's name and folder, not ReportId, so both fields must match
    // what is stored.
    ZylReportService->OpenReport(ReportName, DirectoryId, Table(), QString(), GetMetaController());
}

void TZylDBReportObject::ShowProperties() { ZylShowMessage(kNotImplemented); }

// Only opening and properties are dispatched here. Other names fall through without effect;
// deletion has its own override, Delete.
void TZylDBReportObject::ExecuteOperation(QObject*, TZylDirectoryOperation* operation) {
    if (operation->GetName() == u"ZylDirectoryOperationOpen")
        Open();
    else if (operation->GetName() == ZylOpProperties)
        ShowProperties();
}

// The row count is the proof of success. If another user has already removed report 42, "where
// item_id = 42" processes 0 rows, and the caller gets its own failure text as an exception instead
// of a silent no-op.
void TZylDBReportObject::ChangeOneRow(const QString& sql, const QString& failure) {
    TZYL_MetaController* controller = GetMetaController();
    ZYL_ASSERT(controller != nullptr);
    const zyl::Ref<IZylDBServices> services = controller->GetDBServices();
    if (services->ExecSQLRowsProcessed(sql) != 1) {
        // A refused or missing row changed nothing; nothing of it may stay pending.
        services->Rollback();
        throw Exception(failure);
    }
    services->Commit();
}

void TZylDBReportObject::Delete(bool& success) {
    // Cleared first, so that an exception from ChangeOneRow leaves the caller with false.
    success = false;
    ChangeOneRow(QStringLiteral("delete from rapporter__rapport where item_id = ") + QString::number(ReportId),
                 QStringLiteral("Kan ikke slette rapport"));
    success = true;
}

// The field is assigned after the database has accepted the move. Going from folder 5 to 7, a
// failed update throws before the assignment and DirectoryId stays 5. Setting 5 again runs no SQL.
void TZylDBReportObject::SetDirectoryId(int id) {
    if (!Loading && id != DirectoryId)
        ChangeOneRow(QStringLiteral("update rapporter__rapport set folder_id = ") + QString::number(id) +
                         QStringLiteral(" where item_id = ") + QString::number(ReportId),
                     QStringLiteral("Kan ikke flytte rapport"));
    DirectoryId = id;
}

// While loading, the name is stored trimmed, so " Salg " becomes "Salg". Later changes are not
// stored.
void TZylDBReportObject::SetReportName(const QString& value) {
    if (Loading)
        ReportName = value.trimmed();
    else if (value != ReportName)
        ZylShowMessage(kNotImplemented);
    // Runs on both paths: it publishes the loaded name, and after a refused rename it puts the
    // stored name back on the entry.
    AssignName(ReportName);
}

void TZylDBReportObject::SetReportId(int id) {
    if (!Loading)
        throw Exception(QStringLiteral("Kan ikke endre rapport-id"));
    ReportId = id;
}

void TZylDBReportObject::SetTableId(int id) {
    if (!Loading)
        throw Exception(QStringLiteral("Kan ikke endre tabelltype"));
    TableId = id;
}

// Accepts rows dragged from a table window, or one list from the explorer, if they belong to the
// report's own table. A TableId of -1 refuses both kinds.
bool TZylDBReportObject::CanAcceptDrop(QObject* source, TShiftState) {
    if (TZylTableObjectsDragObject* drag = tableObjectsOf(source))
        return drag->GetObjectIDs() && drag->GetObjectIDs()->count() > 0 && TableId != -1 &&
               tableIdOf(drag->GetSourceTable()) == TableId;
    auto* explorerDrag = qobject_cast<TZylDirectoryObjectDragObject*>(source);
    if (!explorerDrag || explorerDrag->Objects.Count() != 1)
        return false;
    // The drag carries interfaces, so the object behind the first one is fetched before its class
    // can be tested.
    auto* row = dynamic_cast<TZylDBSelectionObject*>(explorerDrag->Objects.GetItem(0)->GetObject());
    return row && TableId != -1 && row->GetTableId() == TableId && isListKind(row->GetShortcutType());
}

void TZylDBReportObject::GetDropOperations(TZylDirectoryOperations* operations, const TZylDroppedObjects& dropped,
                                           TShiftState) {
    if (!dropped.Objects && !tableObjectsOf(dropped.ForeignSource))
        return;
    operations->Add(QStringLiteral("ZylExplorerReportPrintPreview"), QStringLiteral("Skriv til skjerm"));
    operations->Add(QStringLiteral("ZylExplorerReportPrint"), QStringLiteral("Skriv ..."));
}

// The variable ids ends up in one of two forms: a comma-separated list such as "12,15,20" for
// dragged rows, or a select statement for a dropped list. RunReport receives either one in the
// same argument.
void TZylDBReportObject::ExecuteDropOperation(QWidget*, TZylDirectoryOperation*, const TZylDroppedObjects& dropped) {
    CheckReportService();
    TZylMetaData_Table* table = Table();
    QString ids;
    if (TZylTableObjectsDragObject* drag = dropped.Objects ? nullptr : tableObjectsOf(dropped.ForeignSource)) {
        ids = drag->GetObjectIDs()->toStringList().join(u',');
    } else if (TZylDBSelectionObject* row = onlyListRow(dropped.Objects); row && row->GetTableId() == TableId) {
        // An empty shortcut type means the row is the list itself, so its own query is used.
        if (row->GetShortcutType().isEmpty()) {
            GetListObjectIdsSQL(row, ids);
        } else if (row->GetShortcutType() == u"LISTE") {
            // A shortcut has only the target's list id, so the real list is searched for from the
            // root directory. If it is not found, ids stays empty and no report is run.
            auto* root = FindAncestorOfClass<TZylDBSelectionRootDirectoryObject>();
            ZYL_ASSERT_MSG(root != nullptr, QStringLiteral("Kan ikke finne rotkatalog"));
            if (TZylDBSelectionObject* target = root->FindList(row->GetShortcutToListId()))
                GetListObjectIdsSQL(target, ids);
        }
    }
    if (!ids.isEmpty())
        ZylReportService->RunReport(ReportName, DirectoryId, table, ids, GetMetaController());
}

TZylDBReportObject* LoadReports(TZylDBSelectionDirectoryObject* directory, const QString& sql) {
    platform::Query q;
    q.setSession(directory->GetSession());
    q.setSql(sql);
    q.execute();
    const zyl::Ref<IZYLMetaData> metaData =
        directory->GetMetaController() ? directory->GetMetaController()->MetaData() : zyl::Ref<IZYLMetaData>();
    TZylDBReportObject* first = nullptr;
    for (; !q.eof(); q.next()) {
        auto* report = new TZylDBReportObject;
        // Must be set before the first setter: otherwise SetReportId would throw and
        // SetDirectoryId would run an update for the row just read.
        report->Loading = true;
        report->SetParent(directory);
        report->SetReportId(q.field(QStringLiteral("rapport_id")).toInt());
        report->SetDirectoryId(q.field(QStringLiteral("katalog_id")).toInt());
        report->SetReportName(q.field(QStringLiteral("namn")).toString());
        TZylMetaData_Table* table =
            metaData ? metaData->FindTableByName(q.field(QStringLiteral("tabell_navn")).toString(),
                                                 q.field(QStringLiteral("skjema_navn")).toString())
                     : nullptr;
        // An unknown table, or a directory without metadata, gives -1. The report is still listed,
        // but CanAcceptDrop then refuses every drop.
        report->SetTableId(table ? table->TableID() : -1);
        report->SetImageIndex(kReportImage);
        // Only after the last setter; from here on an assignment is a user's change.
        report->Loading = false;
        if (!first)
            first = report;
    }
    return first;
}

void GetListObjectIdsSQL(TZylDBSelectionObject* listRow, QString& sql) {
    // Stored SQL comes back as the checked sub-query: the service may run it as it is.
    zyl::Ref<IZylQueryBuilder> builder;
    // Only a query stored as XML needs a builder with the metadata and the list's table. For the
    // other kinds the builder passed on is null. The reference lives in the outer scope so that
    // the builder outlasts the call below.
    if (listRow->GetQueryKind() == lqkQueryXml) {
        TZYL_MetaController* controller = listRow->GetMetaController();
        ZYL_ASSERT(controller != nullptr);
        builder = zyl::Ref<IZylQueryBuilder>(
            new TZylQueryBuilder(controller->MetaData(), ZylExplorerTableOf(controller, listRow->GetTableId())));
    }
    sql = ZylListObjectIdSql(listRow->GetListId(), listRow->GetQuery(), builder.get());
}
