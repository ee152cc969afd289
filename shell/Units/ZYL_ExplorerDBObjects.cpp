/*
 * Shows stored lists and their directories as a tree and writes changes back through
 * TZylListerPakke. Directories query their children and contents when asked, and build each child
 * through the same setters that edits use; the Loading flag decides whether a setter also calls
 * the database. Session and metadata are found by asking up the parent chain, so an object must
 * have its parent before it can write. Drops pass through three steps: may it land, which
 * operations fit, then carry one out. The application root at the end sets up the top branches and
 * hands session and metadata controller to the list branch.
 */
#include "shell/Units/ZYL_ExplorerDBObjects.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylBuiltInImage.h"
#include "foundation/ZylImageList.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylMessage.h"
#include "platform/DatabaseError.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataCategory.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "shell/Units/ZYL_DBList.h"
#include "shell/Units/ZYL_DBListObject.h"
#include "shell/Units/ZYL_ExplorerDBReports.h"
#include "shell/Units/ZYL_ListQuery.h"
#include "shell/Units/ZYL_ListerPakke.h"
#include "shell/Units/ZylShellResources.h"

#include <QGuiApplication>

namespace {

// Ends in "where ", so the caller must append a condition. LoadListRows looks up all these columns
// by name and throws if one is missing, so a column removed here must go there too.
const QString kListColumns = QStringLiteral(
    "select liste_id, katalog_id, namn, usr, gruppe_id, modus, tabell_id, sporring, kommentar, snarvegtype, "
    "snarveg_til_liste_id, snarveg_til_katalog_id, oppretta, endra, brukardata from lister__liste where ");
const QString kUnknownOperation = QStringLiteral("Operasjonen er ukjent på denne objekttypen");
const QString kUnknownObject = QStringLiteral("Ukjent objekttype");
const QString kTimesFixed = QStringLiteral("Kan ikke endre tidspunkt for opprettelse eller endring");

// Sets a Loading flag for as long as it lives, so a failure still clears it.
class LoadingGuard {
public:
    // The destructor sets the flag to false and does not restore an earlier value, so two guards
    // on one object must not be nested: the inner one would end the loading state for both.
    explicit LoadingGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~LoadingGuard() { flag_ = false; }

private:
    bool& flag_;
};

// Gives null for a null pointer as well as for an object of another class, so callers can pass
// GetParent() straight in and test only the result.
TZylDBSelectionDirectoryObject* listDirectoryOf(TZylDirectoryContentObject* obj) {
    return dynamic_cast<TZylDBSelectionDirectoryObject*>(obj);
}

TZylDBSelectionObject* listRowOf(TZylDirectoryContentObject* obj) { return dynamic_cast<TZylDBSelectionObject*>(obj); }

// Dragged explorer objects win: when Objects is set the answer is null, whatever the foreign
// source may be. A non-null answer therefore means that table objects, and no tree objects, are
// being dropped.
TZylTableObjectsDragObject* tableObjectsOf(const TZylDroppedObjects& dropped) {
    return dropped.Objects ? nullptr : qobject_cast<TZylTableObjectsDragObject*>(dropped.ForeignSource);
}

// A null list counts as an empty one, so the callers need no test of their own.
QStringList linesOf(const TStringList* list) {
    QStringList lines;
    if (list)
        for (int i = 0; i < list->count(); ++i)
            lines << list->strings(i);
    return lines;
}

// The table groups of a drag: several for list objects, else the one of its source table.
struct DraggedGroup {
    // 0 when the drag cannot name a table for the group.
    int tableId;
    QStringList ids;
};

// The list drag must be tested first, since it is also a TZylTableObjectsDragObject and would
// otherwise be flattened to one source table. A list drag over tables 3 and 8 gives two groups,
// while a plain drag gives exactly one, even if it has no ids.
QList<DraggedGroup> groupsOf(TZylTableObjectsDragObject* drag) {
    if (auto* listDrag = qobject_cast<TZylDBListObjectsDragObject*>(drag)) {
        QList<DraggedGroup> groups;
        for (int i = 0; i < listDrag->GetTableCount(); ++i)
            groups.append({listDrag->GetTable(i) ? listDrag->GetTable(i)->TableID() : 0, linesOf(listDrag->GetIds(i))});
        return groups;
    }
    TZylMetaData_Table* table = drag->GetSourceTable();
    return {{table ? table->TableID() : 0, linesOf(drag->GetObjectIDs())}};
}

} // namespace

// Pads only and never cuts: no columns become two empty ones, while five stay five. The setters
// for owner and table write Columns[0] and Columns[1] by index, so the constructors must call this
// before a setter runs.
void ZylEnsureTwoColumns(QStringList& columns) {
    while (columns.size() < 2)
        columns.append(QString());
}

// Answers null for a missing controller, missing metadata or table id 0, so callers have a single
// case to handle when no table can be shown.
TZylMetaData_Table* ZylExplorerTableOf(TZYL_MetaController* controller, int tableId) {
    if (!controller || tableId == 0)
        return nullptr;
    const zyl::Ref<IZYLMetaData> metaData = controller->MetaData();
    return metaData ? metaData->FindTableByID(tableId) : nullptr;
}

// ---------------------------------------------------------------- content controller

TZylDBDirectoryContentController::TZylDBDirectoryContentController() {
    // The count test stops at three columns, so nothing is added if the base class has already set
    // up that many. "Type" and "Eier" correspond to Columns[0] and Columns[1] of a list row.
    for (const QString& caption : {QStringLiteral("Navn"), QStringLiteral("Type"), QStringLiteral("Eier")})
        if (Columns.Count() < 3)
            Columns.Add(caption);
}

// Fills the list that the base class returns, but only while it is empty, so repeated calls do not
// add the entries again. A directory that is not writable gets nothing beyond what the base class
// gives.
TZylDirectoryOperations* TZylDBDirectoryContentController::GetOperations() {
    TZylDirectoryOperations* operations = TZylDirectoryContentController::GetOperations();
    TZylDBSelectionDirectoryObject* directory = listDirectoryOf(GetDirectory());
    if (!directory || operations->Count() > 0 || !directory->IsWritable())
        return operations;
    operations->Add(ZylOpCreateDirectory, QStringLiteral("Ny katalog"));
    operations->Add(ZylOpShortcut, QStringLiteral("Ny snarvei"))->SetEnabled(false);
    operations->Add(QStringLiteral("Splitter"), QStringLiteral("-"));
    TZYL_MetaController* controller = directory->GetMetaController();
    const zyl::Ref<IZYLMetaData> metaData = controller ? controller->MetaData() : zyl::Ref<IZYLMetaData>();
    if (!metaData)
        return operations;
    for (int i = 0; i < metaData->GetTableCount(); ++i) {
        TZylMetaData_Table* table = metaData->GetTable(i);
        if (table->TableKind() != 0)
            continue;
        // The table id makes the name unique, so table 12 gives the ZylOpCreateNewList text
        // followed by "_12". ExecuteOperation recognises the entry by the prefix alone and takes
        // the table from Data, so the name is never parsed.
        const QString name = ZylOpCreateNewList + QStringLiteral("_") + QString::number(table->TableID());
        // A table that the metadata lists twice gets one entry only.
        if (operations->IndexOfName(name) >= 0)
            continue;
        TZylDirectoryOperation* op = operations->Add(name, table->DisplayName());
        op->Data = table->TableID();
    }
    return operations;
}

// Objects that are neither list rows nor list directories, such as reports, cannot be renamed from
// this view.
void TZylDBDirectoryContentController::CanRename(TZylDirectoryContentObject* obj, bool& allow) {
    if (TZylDBSelectionObject* row = listRowOf(obj))
        allow = row->IsWritable();
    else if (TZylDBSelectionDirectoryObject* directory = listDirectoryOf(obj))
        allow = directory->IsWritable();
    else
        allow = false;
}

// The base class sees the operation first. The write permission is tested again here, so an
// operation that arrives without having come from the menu above is still ignored in a directory
// that is not writable.
void TZylDBDirectoryContentController::ExecuteOperation(QObject* viewer, TZylDirectoryOperation* operation) {
    TZylDirectoryContentController::ExecuteOperation(viewer, operation);
    TZylDBSelectionDirectoryObject* directory = listDirectoryOf(GetDirectory());
    if (!directory || !directory->IsWritable())
        return;
    // Directory creation is matched by the full name and list creation by prefix, because each
    // table has its own suffix. CreateList gets null for the ids, so the new list starts empty.
    if (operation->GetName() == ZylOpCreateDirectory)
        directory->CreateDirectory();
    else if (operation->GetName().startsWith(ZylOpCreateNewList))
        directory->CreateList(operation->Data, nullptr);
}

// ---------------------------------------------------------------- list directory

TZylDBSelectionDirectoryObject::TZylDBSelectionDirectoryObject() {
    SetContentControllerClass(&TZylDBDirectoryContentController::Create);
    ZylEnsureTwoColumns(Columns);
    Operations->Add(QStringLiteral("ZylDirectoryOperationExplore"), QStringLiteral("Åpne"), true);
    Operations->Add(QStringLiteral("ZylDirectoryOperationDelete"), QStringLiteral("Slett"));
    Operations->Add(QString(), QStringLiteral("-"));
    Operations->Add(ZylOpProperties, QStringLiteral("Egenskaper"));
}

TZylDBSelectionDirectoryObject::~TZylDBSelectionDirectoryObject() = default;

// Climbs one list directory at a time. Without a list directory as parent the answer is null,
// which the image and table name lookups accept.
TZYL_MetaController* TZylDBSelectionDirectoryObject::GetMetaController() {
    TZylDBSelectionDirectoryObject* parent = listDirectoryOf(GetParent());
    return parent ? parent->GetMetaController() : nullptr;
}

// Unlike the metadata controller, a missing session is treated as an error. Reading children and
// storing a changed value therefore need a parented directory; filling fields while Loading is set
// does not come here.
platform::Session* TZylDBSelectionDirectoryObject::GetSession() {
    TZylDBSelectionDirectoryObject* parent = listDirectoryOf(GetParent());
    ZYL_ASSERT_MSG(parent != nullptr, QStringLiteral("Unable to get Session"));
    return parent->GetSession();
}

// Made at the first call and bound to the session found then. The methods that create directories,
// lists and shortcuts drop it when they end, so the next call builds a new one.
TZylListerPakke* TZylDBSelectionDirectoryObject::Package() {
    if (!Package_)
        Package_ = std::make_unique<TZylListerPakke>(GetSession());
    return Package_.get();
}

// Returns true only if the value changed, which lets the caller skip updating the display. Outside
// loading, the database call and commit come before the assignment: if either throws, the field
// still holds the old value. Going from mode 3 to 3 does nothing, while 3 to 5 calls the package,
// commits and then sets the field.
template <class T>
bool TZylDBSelectionDirectoryObject::store(T& field, const T& value, const std::function<void()>& call) {
    if (field == value)
        return false;
    if (!Loading) {
        call();
        GetSession()->commit();
    }
    field = value;
    return true;
}

// DirectoryName is the value compared with the database, and AssignName passes a changed name on
// to the base class. The loaders call this directly, with Loading set, so that reading a name does
// not write it back.
void TZylDBSelectionDirectoryObject::StoreName(const QString& name) {
    if (store(DirectoryName, name, [&] { Package()->katalog_namn(DirectoryId, name); }))
        AssignName(name);
}

void TZylDBSelectionDirectoryObject::SetName(const QString& name) { StoreName(name); }

void TZylDBSelectionDirectoryObject::SetOwner(const QString& user) {
    // The column is touched only on a change. An empty owner read into a new directory equals the
    // field's start value, and the column keeps the empty text it was padded with.
    if (store(Owner, user, [&] { Package()->katalog_eigar(DirectoryId, user); }))
        Columns[1] = user;
}

void TZylDBSelectionDirectoryObject::SetGroupId(int id) {
    store(GroupId, id, [&] { Package()->katalog_gruppe(DirectoryId, id); });
}

void TZylDBSelectionDirectoryObject::SetMode(int mode) {
    store(Mode, mode, [&] { Package()->katalog_modus(DirectoryId, mode); });
}

// Changes the stored parent only. The object's place in the tree is moved separately with
// SetParent, as the drop code does right after this call.
void TZylDBSelectionDirectoryObject::SetParentId(int id) {
    store(ParentId, id, [&] { Package()->katalog_forelder(DirectoryId, id); });
}

void TZylDBSelectionDirectoryObject::SetDirectoryType(const QString& type) {
    store(DirectoryType, type, [&] { Package()->katalog_type(DirectoryId, type); });
}

// The loaders may set the times because they set Loading first; anyone else gets an exception, so
// the fields hold only what was read.
void TZylDBSelectionDirectoryObject::SetCreated(const QDateTime& t) {
    if (!Loading)
        throw Exception(kTimesFixed);
    Created = t;
}

void TZylDBSelectionDirectoryObject::SetChanged(const QDateTime& t) {
    if (!Loading)
        throw Exception(kTimesFixed);
    Changed = t;
}

// WritableState has three values: negative for not asked yet, 0 for no and 1 for yes. The database
// is asked once and the answer kept. A temporary package is used, so the question does not leave
// one behind in Package_.
bool TZylDBSelectionDirectoryObject::IsWritable() {
    if (WritableState < 0)
        WritableState = TZylListerPakke(GetSession()).katalog_skrivbar(DirectoryId) ? 1 : 0;
    return WritableState == 1;
}

// Builds a child from the current row of q and does not advance the query. withDates must be false
// when the select lacks oppretta and endra, as the one for the catalogue root does. The caller
// gets a child that already belongs to this directory.
TZylDBSelectionDirectoryObject* TZylDBSelectionDirectoryObject::AddDirectoryFromRow(platform::Query& q, bool withDates) {
    auto* child = new TZylDBSelectionDirectoryObject;
    try {
        // Declared inside the try block so that it ends before the catch clause runs. Placed
        // outside, its destructor would write to the flag of a child that had just been deleted.
        const LoadingGuard loading(child->Loading);
        child->ImageIndex = 0;
        child->SelectedImageIndex = 1;
        child->StoreName(q.field(QStringLiteral("namn")).toString());
        child->SetDirectoryId(q.field(QStringLiteral("katalog_id")).toInt());
        child->SetParentId(q.field(QStringLiteral("forelder_id")).toInt());
        child->SetOwner(q.field(QStringLiteral("usr")).toString());
        child->SetDirectoryType(q.field(QStringLiteral("katalogtype")).toString());
        child->SetGroupId(q.field(QStringLiteral("gruppe_id")).toInt());
        child->SetMode(q.field(QStringLiteral("modus")).toInt());
        if (withDates) {
            child->SetCreated(q.field(QStringLiteral("oppretta")).toDateTime());
            child->SetChanged(q.field(QStringLiteral("endra")).toDateTime());
        }
        // Only "Y" expands the directory; an empty value or another text leaves it closed.
        child->SetExpanded(q.field(QStringLiteral("ekspandert")).toString() == u"Y");
    } catch (...) {
        delete child;
        throw;
    }
    // Joining the tree comes last, so a child that fails halfway has never been seen by the tree
    // and the catch clause can simply delete it.
    child->SetParent(this);
    return child;
}

// A DatabaseError is shown to the user and reported through loaded, while other exceptions pass on
// to the caller.
void TZylDBSelectionDirectoryObject::LoadSubDirectories(bool& loaded) {
    platform::Query q;
    q.setSession(GetSession());
    q.setSql(QStringLiteral("select katalog_id, forelder_id, namn, usr, gruppe_id, modus, ekspandert, katalogtype, "
                            "oppretta, endra from lister__katalog where forelder_id = %1 order by forelder_id desc")
                 .arg(DirectoryId));
    try {
        q.execute();
        for (; !q.eof(); q.next())
            AddDirectoryFromRow(q, true);
    } catch (const platform::DatabaseError& e) {
        ZylShowError(e.message());
        loaded = false;
        return;
    }
    loaded = true;
}

void TZylDBSelectionDirectoryObject::LoadContents(bool& loaded) {
    // Both loads finish before their results are combined. Writing the two calls directly on each
    // side of || would skip the reports whenever the directory had a list.
    const bool lists =
        LoadListRows(kListColumns + QStringLiteral("katalog_id = %1 order by liste_id desc").arg(DirectoryId)) != nullptr;
    // The aliases rename the report columns to the ones the list queries use, such as katalog_id
    // and namn.
    const bool reports =
        LoadReports(this, QStringLiteral("select item_id rapport_id, folder_id katalog_id, item_name namn, skjema_navn, "
                                         "tabell_navn, usr, modus, gruppe_id from rapporter__rapport where folder_id = ") +
                              QString::number(DirectoryId) + QStringLiteral(" order by item_name desc")) != nullptr;
    loaded = lists || reports;
}

// Adds a row object to this directory for each record and returns the first one, or null if there
// were none. LoadContents uses this for a whole directory and LoadListRow for a single list, so
// the returned pointer serves both as a test and as the row itself.
TZylDBSelectionObject* TZylDBSelectionDirectoryObject::LoadListRows(const QString& sql) {
    platform::Query q;
    q.setSession(GetSession());
    q.setSql(sql);
    q.execute();
    // The columns by position, looked up once.
    enum Column { ListId, DirId, Name, Usr, Group, Mode, Table, Query, Comment, Type, ToList, ToDir, Made, Changed, Data };
    // Must stay in the same order as the Column enum, whose values index this table. The order of
    // the select itself is free, since the position of each field is found by name.
    static const char* const names[] = {"liste_id", "katalog_id", "namn", "usr", "gruppe_id", "modus", "tabell_id",
                                        "sporring", "kommentar", "snarvegtype", "snarveg_til_liste_id",
                                        "snarveg_til_katalog_id", "oppretta", "endra", "brukardata"};
    int at[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i) {
        // A missing column is found here, before the first row object is made, so a wrong select
        // leaves the directory without half-filled rows.
        at[i] = q.fieldIndex(QString::fromLatin1(names[i]));
        if (at[i] < 0)
            throw Exception(QStringLiteral("Feltet %1 finnes ikke").arg(QString::fromLatin1(names[i])));
    }
    const auto text = [&](Column c) { return q.field(at[c]).toString(); };
    const auto integer = [&](Column c) { return q.field(at[c]).toInt(); };
    TZylDBSelectionObject* first = nullptr;
    for (; !q.eof(); q.next()) {
        auto* row = new TZylDBSelectionObject;
        // The parent first: the "Type" text needs its metadata.
        row->SetParent(this);
        {
            // With the flag set, the setters only fill fields. Without it, SetListId would throw
            // at once and the others would write the values back to the database.
            const LoadingGuard loading(row->Loading);
            row->SetListId(integer(ListId));
            row->SetDirectoryId(integer(DirId));
            row->StoreName(text(Name));
            row->SetOwner(text(Usr));
            row->SetGroupId(integer(Group));
            row->SetMode(integer(Mode));
            row->SetTableId(integer(Table));
            row->SetQuery(text(Query));
            row->SetComment(text(Comment));
            row->SetShortcutType(text(Type));
            row->SetShortcutToListId(integer(ToList));
            row->SetShortcutToDirectoryId(integer(ToDir));
            row->SetCreated(q.field(at[Made]).toDateTime());
            row->SetChanged(q.field(at[Changed]).toDateTime());
            row->SetUserData(text(Data));
        }
        // The image follows the table, and the overlay follows the kind of row. A list on a table
        // with image 9 gets 9 and overlay 1, and a "LISTE" shortcut on that table gets 9 and
        // overlay 2. A "KATALOG" shortcut drops the table image and takes image 0, the one
        // AddDirectoryFromRow gives a closed directory.
        TZylMetaData_Table* table = ZylExplorerTableOf(GetMetaController(), row->GetTableId());
        int image = table ? table->ImageIndex() : kZylUnknownTableImage;
        const QString shortcut = row->GetShortcutType();
        int overlay = 1;
        if (shortcut == u"SOKJESKJEMA")
            overlay = 0;
        else if (shortcut == u"LISTE")
            overlay = 2;
        else if (shortcut == u"KATALOG") {
            overlay = 0;
            image = 0;
        }
        row->SetImageIndex(image);
        row->SetOverlayIndex(overlay);
        if (!first)
            first = row;
    }
    return first;
}

// Returns the id of the new directory, not the object, because a child is made only if the
// subdirectories are already in memory. Callers that need the object look it up by id, as
// FindOrMakeSpecial does.
int TZylDBSelectionDirectoryObject::CreateDirectory() {
    // Drops the package on each way out, including the early return and an exception. CreateList
    // and CreateShortcut use the same device.
    struct Release {
        std::unique_ptr<TZylListerPakke>& package;
        ~Release() { package.reset(); }
    } release{Package_};
    const int id = Package()->katalog_ny(QStringLiteral("Ny katalog"), DirectoryId);
    // The later load reads the new record along with the others. A child added now would then
    // appear twice.
    if (!SubDirectoriesLoaded)
        return id;
    platform::Query q;
    q.setSession(GetSession());
    // The strict select into variables fails unless exactly one record matches, so a directory
    // that cannot be read back gives an error and not a child with empty fields.
    q.setSql(QStringLiteral("begin select namn, forelder_id, usr, gruppe_id, modus, ekspandert, katalogtype "
                            "into strict :namn, :forelder_id, :usr, :gruppe_id, :modus, :ekspandert, :katalogtype "
                            "from lister__katalog where katalog_id = :katalog_id; end;"));
    // Each bind name in the block must be declared in one of these two loops, the outputs as well
    // as katalog_id. A column added to the select needs an entry here too.
    for (const char* name : {"katalog_id", "forelder_id", "gruppe_id", "modus"})
        q.declareVariable(QString::fromLatin1(name), platform::otInteger);
    for (const char* name : {"namn", "usr", "ekspandert", "katalogtype"})
        q.declareVariable(QString::fromLatin1(name), platform::otString);
    q.setVariable(QStringLiteral("katalog_id"), id);
    q.execute();
    GetSession()->commit();
    auto* child = new TZylDBSelectionDirectoryObject;
    {
        const LoadingGuard loading(child->Loading);
        child->ImageIndex = 0;
        child->SelectedImageIndex = 1;
        child->StoreName(q.getVariable(QStringLiteral("namn")).toString());
        // The id comes from katalog_ny, since the block takes katalog_id as input and does not
        // return it.
        child->SetDirectoryId(id);
        child->SetParentId(q.getVariable(QStringLiteral("forelder_id")).toInt());
        child->SetOwner(q.getVariable(QStringLiteral("usr")).toString());
        child->SetDirectoryType(q.getVariable(QStringLiteral("katalogtype")).toString());
        child->SetGroupId(q.getVariable(QStringLiteral("gruppe_id")).toInt());
        child->SetMode(q.getVariable(QStringLiteral("modus")).toInt());
        child->SetExpanded(q.getVariable(QStringLiteral("ekspandert")).toString() == u"Y");
    }
    child->SetParent(this);
    return id;
}

// The row joins this directory whatever katalog_id the record holds, so ask only for lists that
// belong here. Gives null if the id is not found.
TZylDBSelectionObject* TZylDBSelectionDirectoryObject::LoadListRow(int listId) {
    return LoadListRows(kListColumns + QStringLiteral("liste_id = %1 order by liste_id desc").arg(listId));
}

// Makes a list, adds it to this directory and fills it with ids. A null or empty ids gives an
// empty list.
TZylDBSelectionObject* TZylDBSelectionDirectoryObject::CreateList(int tableId, const TStringList* ids) {
    struct Release {
        std::unique_ptr<TZylListerPakke>& package;
        ~Release() { package.reset(); }
    } release{Package_};
    // The contents must be read before the list is inserted. Read afterwards they would already
    // include it, and LoadListRow would then add a second object for the same list.
    EnsureContentsLoaded();
    const int id = Package()->liste_ny(DirectoryId, tableId);   // below 1: several tables
    // Reads the list back through the same session, which sees the insert before the commit
    // further down. The row then shows what the database stored, such as owner and mode.
    TZylDBSelectionObject* row = LoadListRow(id);
    ZYL_ASSERT(row != nullptr);
    if (ids && ids->count() > 0) {
        QStringList added;
        // Uses the table id read back from the record, not the parameter, so the objects match
        // what was stored. The ids reported as added are not needed here.
        row->AddObjects(row->GetTableId(), linesOf(ids), &added);
    }
    // AddObjects commits its own work, so this one is needed for a list created without ids.
    GetSession()->commit();
    return row;
}

// The meaning of target follows type: a list id for "LISTE", a directory id for "KATALOG" and a
// table id for "SOKJESKJEMA". Contents are loaded before the insert for the same reason as in
// CreateList. The result is null if the new record cannot be read back.
TZylDBSelectionObject* TZylDBSelectionDirectoryObject::CreateShortcut(const QString& type, int target,
                                                                      const QString& name) {
    struct Release {
        std::unique_ptr<TZylListerPakke>& package;
        ~Release() { package.reset(); }
    } release{Package_};
    EnsureContentsLoaded();
    const int id = Package()->liste_ny_snarveg(DirectoryId, type, target, name);
    TZylDBSelectionObject* row = LoadListRow(id);
    GetSession()->commit();
    return row;
}

TZylDBSelectionObject* TZylDBSelectionDirectoryObject::CreateDirectoryShortcut(int target, const QString& name) {
    return CreateShortcut(QStringLiteral("KATALOG"), target, name);
}

TZylDBSelectionObject* TZylDBSelectionDirectoryObject::CreateListShortcut(int target, const QString& name) {
    return CreateShortcut(QStringLiteral("LISTE"), target, name);
}

TZylDBSelectionObject* TZylDBSelectionDirectoryObject::CreateSearchFormShortcut(int tableId, const QString& name) {
    return CreateShortcut(QStringLiteral("SOKJESKJEMA"), tableId, name);
}

// success is cleared first and set last, so an exception from the package or the commit leaves it
// false. The object is not taken out of the tree here.
void TZylDBSelectionDirectoryObject::Delete(bool& success) {
    success = false;
    Package()->katalog_slett(DirectoryId);
    GetSession()->commit();
    success = true;
}

void TZylDBSelectionDirectoryObject::ExecuteOperation(QObject*, TZylDirectoryOperation* operation) {
    if (operation->GetName() == ZylOpProperties)
        ShowProperties();
}

// One unsuitable object refuses the whole drag. Table objects are accepted whatever their tables,
// because a drop makes a new list for them.
bool TZylDBSelectionDirectoryObject::CanAcceptDrop(QObject* source, TShiftState) {
    if (!IsWritable())
        return false;
    if (auto* drag = qobject_cast<TZylDirectoryObjectDragObject*>(source)) {
        for (int i = 0; i < drag->Objects.Count(); ++i) {
            TZylDirectoryContentObject* obj = drag->Objects.GetItem(i)->GetObject();
            // The object already lies directly in this directory, so a drop would not move it
            // anywhere.
            if (obj->GetParent() == this)
                return false;
            if (!listDirectoryOf(obj) && !listRowOf(obj) && !dynamic_cast<TZylDBReportObject*>(obj) &&
                !dynamic_cast<TZylDBSearchSystemDirectoryContentObject*>(obj))
                return false;
            // A directory cannot be dropped into itself or into something below it, as that would
            // cut the branch loose from the tree.
            if (obj->IsDirectory() && IsWithin(obj))
                return false;
        }
        return true;
    }
    return qobject_cast<TZylTableObjectsDragObject*>(source) != nullptr;
}

// Offers only what all the dropped objects have in common. A movable list allows move and shortcut
// and a report allows move alone, so together they give move. Adding an entry from the search
// system, which allows only a shortcut, leaves nothing.
void TZylDBSelectionDirectoryObject::GetDropOperations(TZylDirectoryOperations* operations,
                                                       const TZylDroppedObjects& dropped, TShiftState) {
    if (TZylTableObjectsDragObject* drag = tableObjectsOf(dropped)) {
        TZylMetaData_Table* table = drag->GetSourceTable();
        TZylDirectoryOperation* op = operations->Add(ZylOpCreateNewList, QStringLiteral("Ny liste"), true);
        op->Data = table ? table->TableID() : 0;
        return;
    }
    if (!dropped.Objects || !IsWritable())
        return;
    for (int i = 0; i < dropped.Objects->Count(); ++i) {
        TZylDirectoryContentObject* obj = dropped.Objects->GetItem(i);
        TZylDirectoryOperations candidates;
        // A move also changes the directory the object leaves, so both the object and its present
        // parent must be writable. A shortcut leaves the original as it is and is offered
        // regardless.
        const auto movable = [&](bool writable) {
            TZylDBSelectionDirectoryObject* parent = listDirectoryOf(obj->GetParent());
            if (writable && parent && parent->IsWritable())
                candidates.Add(ZylOpMove, QStringLiteral("Flytt"));
            candidates.Add(ZylOpShortcut, QStringLiteral("Lag snarvei"));
        };
        // Comes before the other tests, since this object is a directory too and would otherwise
        // be offered a move into its own branch.
        if (obj->IsDirectory() && IsWithin(obj))
            candidates.Add(ZylOpShortcut, QStringLiteral("Lag snarvei"));
        else if (TZylDBSelectionDirectoryObject* directory = listDirectoryOf(obj))
            movable(directory->IsWritable());
        else if (TZylDBSelectionObject* row = listRowOf(obj))
            movable(row->IsWritable());
        else if (dynamic_cast<TZylDBReportObject*>(obj))
            candidates.Add(ZylOpMove, QStringLiteral("Flytt"));
        else if (dynamic_cast<TZylDBSearchSystemDirectoryContentObject*>(obj))
            candidates.Add(ZylOpShortcut, QStringLiteral("Lag snarvei"));
        // The first object must be copied in. Intersecting with the list while it is still empty
        // would give nothing for every drag.
        if (i == 0)
            operations->Assign(candidates);
        else
            operations->Intersect(candidates);
    }
}

// Carries out the chosen operation for all the dropped objects. A directory that is not writable
// ignores the drop, while an unknown operation or object throws.
void TZylDBSelectionDirectoryObject::ExecuteDropOperation(QWidget*, TZylDirectoryOperation* operation,
                                                          const TZylDroppedObjects& dropped) {
    if (!IsWritable())
        return;
    const QString name = operation->GetName();
    if (name == ZylOpCreateNewList) {
        TZylTableObjectsDragObject* drag = tableObjectsOf(dropped);
        if (!drag)
            throw Exception(kUnknownOperation);
        // Objects of several tables make a list of several tables, each group with its own table.
        const QList<DraggedGroup> groups = groupsOf(drag);
        // With a single group the new list is tied to its table. The ids are copied into a
        // TStringList because that is what CreateList takes.
        if (groups.size() == 1) {
            TStringList ids;
            for (const QString& id : groups.first().ids)
                ids.add(id);
            CreateList(groups.first().tableId, &ids);
            return;
        }
        // Groups (3: 10, 11) and (8: 42) give one list with table id 0, followed by one AddObjects
        // call for table 3 and one for table 8. Each of those calls commits on its own.
        TZylDBSelectionObject* row = CreateList(0, nullptr);
        QStringList added;
        for (const DraggedGroup& group : groups)
            row->AddObjects(group.tableId, group.ids, &added);
        return;
    }
    if (!dropped.Objects)
        throw Exception(kUnknownOperation);
    if (name == ZylOpShortcut) {
        // Each shortcut is committed as it is made, so an unknown object throws after the ones
        // before it have been stored. A dropped list row that is itself a shortcut is linked by
        // its own id, not by that of its target.
        for (TZylDirectoryContentObject* obj : dropped.Objects->Items()) {
            if (TZylDBSelectionObject* row = listRowOf(obj))
                CreateListShortcut(row->GetListId(), QString());
            else if (TZylDBSelectionDirectoryObject* directory = listDirectoryOf(obj))
                CreateDirectoryShortcut(directory->GetDirectoryId(), QString());
            else if (auto* entry = dynamic_cast<TZylDBSearchSystemDirectoryContentObject*>(obj))
                CreateSearchFormShortcut(entry->GetTableId(), QString());
            else
                throw Exception(kUnknownObject);
        }
        return;
    }
    if (name == ZylOpMove) {
        for (TZylDirectoryContentObject* obj : dropped.Objects->Items()) {
            if (TZylDBSelectionObject* row = listRowOf(obj)) {
                // Committed like a moved directory: it shows in its new place at once.
                row->SetDirectoryId(DirectoryId);
                GetSession()->commit();
            } else if (TZylDBSelectionDirectoryObject* directory = listDirectoryOf(obj)) {
                // Needs no commit here, because the directory's setter commits by itself.
                directory->SetParentId(DirectoryId);
            } else if (auto* report = dynamic_cast<TZylDBReportObject*>(obj)) {
                report->SetDirectoryId(DirectoryId);
            } else {
                throw Exception(kUnknownObject);
            }
            // The tree is changed after the database, so an object whose update throws stays in
            // its old place on screen.
            obj->SetParent(this);
        }
        return;
    }
    throw Exception(kUnknownOperation);
}

// ---------------------------------------------------------------- catalogue root

TZylDBSelectionRootDirectoryObject::TZylDBSelectionRootDirectoryObject() : Query(std::make_unique<platform::Query>()) {
    Name = QStringLiteral("Utvalg");
}

TZylDBSelectionRootDirectoryObject::~TZylDBSelectionRootDirectoryObject() = default;

// Must be called before directories are loaded or searched for. With a null session there is no
// RootPackage, and FindDirectory and FindList then answer null without asking the database.
void TZylDBSelectionRootDirectoryObject::SetSession(platform::Session* session) {
    Session = session;
    Query->setSession(session);
    RootPackage = session ? std::make_unique<TZylListerPakke>(session) : nullptr;
}

// Reads the top directories from their own source, not by parent id. No error is caught here, so
// unlike in an ordinary directory a database failure reaches the caller.
void TZylDBSelectionRootDirectoryObject::LoadSubDirectories(bool& loaded) {
    Query->close();
    Query->setSql(QStringLiteral("select katalog_id, forelder_id, namn, usr, gruppe_id, modus, ekspandert, katalogtype "
                                 "from lister__rotkatalogar order by forelder_id desc"));
    Query->execute();
    TImageList* small = MetaController ? MetaController->GetSmallImages() : nullptr;
    TImageList* large = MetaController ? MetaController->GetLargeImages() : nullptr;
    for (; !Query->eof(); Query->next()) {
        TZylDBSelectionDirectoryObject* child = AddDirectoryFromRow(*Query, false);
        // Replaces the ordinary directory images that AddDirectoryFromRow has just set.
        child->ImageIndex = 7;
        child->SelectedImageIndex = 6;
        child->SetSmallImages(small);
        child->SetLargeImages(large);
    }
    loaded = true;
}

// Returns the first column of each record in the order the query gives them. It uses a query of
// its own, so it can run without disturbing the one that loads the top directories.
QList<int> TZylDBSelectionRootDirectoryObject::Ids(const QString& sql) {
    platform::Query q;
    q.setSession(Session);
    q.setSql(sql);
    q.execute();
    QList<int> ids;
    for (; !q.eof(); q.next())
        ids.append(q.field(0).toInt());
    return ids;
}

// Walks down the path's elements from index from to 0; an element without a matching
// sub-directory is skipped.
TZylDBSelectionDirectoryObject* TZylDBSelectionRootDirectoryObject::Walk(const QStringList& path, int from) {
    TZylDBSelectionDirectoryObject* directory = this;
    // The path has the wanted directory first and the root last, so counting down to 0 goes deeper
    // into the tree. Because unmatched elements are skipped, the result may be a directory higher
    // up, and the caller must compare its id.
    for (int k = from; k >= 0; --k) {
        // Only the levels along the path are read, not the whole tree.
        directory->EnsureSubDirectoriesLoaded();
        const int wanted = path[k].toInt();
        for (int i = 0; i < directory->GetSubDirectoryCount(); ++i) {
            auto* sub = listDirectoryOf(directory->GetSubDirectory(i));
            if (sub && sub->GetDirectoryId() == wanted) {
                directory = sub;
                break;
            }
        }
    }
    return directory;
}

// Finds a directory by its stored path, loading the branches on the way. Gives null if the path is
// empty, does not end in this root, or leads to something that is not in the tree.
TZylDBSelectionDirectoryObject* TZylDBSelectionRootDirectoryObject::FindDirectory(int id) {
    const QString path = RootPackage ? RootPackage->katalog_sti(id) : QString();
    const QStringList elements = path.isEmpty() ? QStringList() : path.split(u'#');
    const int n = int(elements.size());
    if (n == 0 || elements.last().toInt() != GetDirectoryId())
        return nullptr;
    // The first try leaves out the element just below the root, since a top directory shown here
    // may have a stored parent that is not shown. With root 0 and path "42#17#5#0" it looks for 17
    // and then 42. If that does not reach 42, the second try starts at 5 and looks for 17 and 42
    // after it.
    TZylDBSelectionDirectoryObject* found = n > 2 ? Walk(elements, n - 3) : this;
    if (found->GetDirectoryId() != id)
        found = n > 1 ? Walk(elements, n - 2) : this;
    return found->GetDirectoryId() == id ? found : nullptr;
}

// In the SQL, user is the database user of the session. Null means that this user has no top
// directory or that it could not be reached in the tree.
TZylDBSelectionDirectoryObject* TZylDBSelectionRootDirectoryObject::GetUserRootDirectory() {
    const QList<int> ids = Ids(QStringLiteral("select katalog_id from lister__rotkatalogar where usr = user"));
    return ids.isEmpty() ? nullptr : FindDirectory(ids.last());
}

// Finds the current user's directory of a given type or makes one. The parent callback runs only
// when a directory must be made, so looking up an existing one never creates its parent. made
// tells the caller which of the two happened.
TZylDBSelectionDirectoryObject* TZylDBSelectionRootDirectoryObject::FindOrMakeSpecial(
    const QString& type, const QString& name, const std::function<TZylDBSelectionDirectoryObject*()>& parent,
    const QString& several, const QString& place, bool* made) {
    const QList<int> ids =
        Ids(QStringLiteral("select katalog_id from lister__katalog where katalogtype = '%1' and usr = user").arg(type));
    // An id that exists in the database but cannot be reached in the tree counts as not found, and
    // a new directory is then made.
    TZylDBSelectionDirectoryObject* found = ids.isEmpty() ? nullptr : FindDirectory(ids.first());
    *made = !found;
    if (found) {
        if (ids.size() > 1)
            ZylShowMessage(several);
        return found;
    }
    TZylDBSelectionDirectoryObject* under = parent();
    const int id = under->CreateDirectory();
    // CreateDirectory gives only an id, and this lookup loads what is needed to reach the object
    // itself.
    found = FindDirectory(id);
    if (!found)
        ZylInternalError(QStringLiteral("Fant ikke katalog ") + QString::number(id), place);
    // The directory was created under a general name, and these two setters each store and commit
    // their value. The type is what the query above searches for, so without it the next call
    // would make yet another directory.
    found->StoreName(name);
    found->SetDirectoryType(type);
    return found;
}

TZylDBSelectionDirectoryObject* TZylDBSelectionRootDirectoryObject::GetNavigatorDirectory() {
    bool made = false;
    TZylDBSelectionDirectoryObject* navigator = FindOrMakeSpecial(
        QStringLiteral("NAVIGATOR"), QStringLiteral("Navigator"),
        [this] {
            TZylDBSelectionDirectoryObject* root = GetUserRootDirectory();
            if (!root)
                throw Exception(QStringLiteral("Kan ikke finne bruker sin rotkatalog"));
            return root;
        },
        QStringLiteral("Flere kataloger er definert som navigator-katalog. Har valgt den første"),
        QStringLiteral("TZylDBSelectionRootDirectoryObject.GetNavigatorDirectory"), &made);
    // Runs on each request and not only for a new directory; made tells it which case it is.
    navigator->SynchronizeNavigator(made);
    return navigator;
}

// The navigator directory is the parent, and it is fetched, and if need be created and
// synchronised, only when this directory does not exist yet.
TZylDBSelectionDirectoryObject* TZylDBSelectionRootDirectoryObject::GetLastUsedDirectory() {
    bool made = false;
    return FindOrMakeSpecial(QStringLiteral("SIST_AKSESSERT"), QStringLiteral("Sist brukt"),
                             [this] { return GetNavigatorDirectory(); },
                             QStringLiteral("Flere kataloger er definert som sist-aksessert-katalog. Har valgt den første"),
                             QStringLiteral("TZylDBSelectionRootDirectoryObject.GetLastUsedDirectory"), &made);
}

// Asks the database which directory holds the list, finds that directory in the tree and searches
// its loaded contents. An id of 0 or less, which includes the -1 used without a package, means
// that there is none.
TZylDBSelectionObject* TZylDBSelectionRootDirectoryObject::FindList(int listId) {
    const int directoryId = RootPackage ? RootPackage->liste_katalog(listId) : -1;
    if (directoryId <= 0)
        return nullptr;
    TZylDBSelectionDirectoryObject* directory = FindDirectory(directoryId);
    if (!directory)
        return nullptr;
    directory->EnsureContentsLoaded();
    // The contents also hold reports, for which listRowOf gives null, so they are passed over.
    for (TZylDirectoryContentObject* obj : directory->ContentList().Items())
        if (TZylDBSelectionObject* row = listRowOf(obj); row && row->GetListId() == listId)
            return row;
    return nullptr;
}

// ---------------------------------------------------------------- list row

TZylDBSelectionObject::TZylDBSelectionObject() {
    ZylEnsureTwoColumns(Columns);
    Operations->Add(QStringLiteral("ZylDirectoryOperationOpen"), QStringLiteral("Åpne"), true);
    Operations->Add(QStringLiteral("ZylDirectoryOperationOpenNew"), QStringLiteral("Åpne ny"));
    Operations->Add(QString(), QStringLiteral("-"));
    Operations->Add(QStringLiteral("ZylDirectoryOperationDelete"), QStringLiteral("Slett"));
    Operations->Add(QString(), QStringLiteral("-"));
    Operations->Add(ZylOpShortcut, QStringLiteral("Lag snarvei"));
    Operations->Add(QString(), QStringLiteral("-"));
    Operations->Add(ZylOpProperties, QStringLiteral("Egenskaper"));
}

TZylDBSelectionObject::~TZylDBSelectionObject() = default;

// Gives a handle that offers IZylDBList in addition to the general interfaces of a tree object.
zyl::Ref<IZylDirectoryContentObject> TZylDBSelectionObject::CreateHandle() {
    return zyl::Ref<IZylDirectoryContentObject>(new TZylDBSelectionObjectImp(this));
}

TZYL_MetaController* TZylDBSelectionObject::GetMetaController() {
    TZylDBSelectionDirectoryObject* parent = listDirectoryOf(GetParent());
    return parent ? parent->GetMetaController() : nullptr;
}

// Gives null where a directory would assert, so that a row without a list directory as parent can
// still be asked whether it is writable.
platform::Session* TZylDBSelectionObject::GetSession() {
    TZylDBSelectionDirectoryObject* parent = listDirectoryOf(GetParent());
    return parent ? parent->GetSession() : nullptr;
}

// Here a missing session is an error, since whoever asks for the package is about to use the
// database.
TZylListerPakke* TZylDBSelectionObject::Package() {
    if (!Package_) {
        platform::Session* session = GetSession();
        ZYL_ASSERT_MSG(session != nullptr, QStringLiteral("Unable to get Session"));
        Package_ = std::make_unique<TZylListerPakke>(session);
    }
    return Package_.get();
}

// While loading, the value is assigned without comparison. Otherwise an equal value is skipped and
// the package call precedes the assignment, so a failure keeps the old value. In contrast to the
// directory's version nothing is committed here: that is left to the caller, as the handle's
// SetQuery and the move operation show.
template <class T>
void TZylDBSelectionObject::store(T& field, const T& value, const std::function<void()>& call) {
    if (!Loading) {
        if (field == value)
            return;
        call();
    }
    field = value;
}

// Each package call for this row is keyed on the id, so it is fixed once the row has been read.
void TZylDBSelectionObject::SetListId(int id) {
    if (!Loading)
        throw Exception(QStringLiteral("Kan ikke endre id-nummeret på lista"));
    ListId = id;
}

void TZylDBSelectionObject::StoreName(const QString& name) {
    store(ListName, name, [&] { Package()->liste_namn(ListId, name); });
    AssignName(ListName);
}

void TZylDBSelectionObject::SetComment(const QString& text) {
    store(Comment, text, [&] { Package()->liste_kommentar(ListId, text); });
}

// With two arguments liste_katalog stores the directory. FindList uses the form with one argument,
// which reads it.
void TZylDBSelectionObject::SetDirectoryId(int id) {
    store(DirectoryId, id, [&] { Package()->liste_katalog(ListId, id); });
}

void TZylDBSelectionObject::SetGroupId(int id) {
    store(GroupId, id, [&] { Package()->liste_gruppe(ListId, id); });
}

void TZylDBSelectionObject::SetMode(int mode) {
    store(Mode, mode, [&] { Package()->liste_modus(ListId, mode); });
}

void TZylDBSelectionObject::SetOwner(const QString& user) {
    store(Owner, user, [&] { Package()->liste_eigar(ListId, user); });
    Columns[1] = Owner;
}

// QueryKind is derived from the text and worked out again at each call, also during loading, so
// the two cannot drift apart as long as changes go through here.
void TZylDBSelectionObject::SetQuery(const QString& text) {
    store(QueryText, text, [&] { Package()->liste_sporring(ListId, text); });
    QueryKind = ZylListQueryKind(QueryText);
}

// The name in the first column comes from metadata reached through the parent. A row must
// therefore be parented before this is called, or it will show as an unknown table type.
void TZylDBSelectionObject::SetTableId(int id) {
    store(TableId, id, [&] { Package()->liste_tabell(ListId, id); });
    ShowTableName();
}

// The fallback text covers a missing parent, missing metadata, an unknown id and table id 0, so a
// list of several tables shows it too.
void TZylDBSelectionObject::ShowTableName() {
    TZylMetaData_Table* table = ZylExplorerTableOf(GetMetaController(), TableId);
    Columns[0] = table ? table->DisplayName() : QStringLiteral("Ukjent tabelltype");
}

// There is no comparison with the old value, so each call outside loading writes to the database,
// even for the same text.
void TZylDBSelectionObject::SetUserData(const QString& text) {
    if (!Loading)
        Package()->liste_brukardata(ListId, text);
    UserData = text;
}

// What a shortcut points to is decided when CreateShortcut makes it. The three shortcut setters
// therefore work only while the row is being read.
void TZylDBSelectionObject::SetShortcutType(const QString& type) {
    if (!Loading)
        throw Exception(QStringLiteral("Kan ikke endre snarveiinformasjon"));
    ShortcutType = type;
}

void TZylDBSelectionObject::SetShortcutToListId(int id) {
    if (!Loading)
        throw Exception(QStringLiteral("Kan ikke endre snarveiinformasjon"));
    ShortcutToListId = id;
}

void TZylDBSelectionObject::SetShortcutToDirectoryId(int id) {
    if (!Loading)
        throw Exception(QStringLiteral("Kan ikke endre snarveiinformasjon"));
    ShortcutToDirectoryId = id;
}

void TZylDBSelectionObject::SetCreated(const QDateTime& t) {
    if (!Loading)
        throw Exception(kTimesFixed);
    Created = t;
}

void TZylDBSelectionObject::SetChanged(const QDateTime& t) {
    if (!Loading)
        throw Exception(kTimesFixed);
    Changed = t;
}

// The first answer is kept, and a missing session counts as no. Ask only after the row has its
// parent, since an earlier question would settle the answer as not writable.
bool TZylDBSelectionObject::IsWritable() {
    if (WritableState < 0) {
        platform::Session* session = GetSession();
        WritableState = session && TZylListerPakke(session).liste_skrivbar(ListId) ? 1 : 0;
    }
    return WritableState == 1;
}

// Inserts the objects and commits. added receives only the ids that liste_sett_inn returns: if it
// returns 11 for 10 and 11, "11" is appended. The list is not cleared first, so one list can
// collect the results of several groups, and it may be null.
void TZylDBSelectionObject::AddObjects(int tableId, const QStringList& ids, QStringList* added) {
    QList<int> objectIds;
    for (const QString& id : ids)
        objectIds.append(ZylStrToInt(id));
    // With no ids there is neither a package call nor a commit.
    if (objectIds.isEmpty())
        return;
    const QList<int> reallyAdded = Package()->liste_sett_inn(ListId, tableId, objectIds);
    GetSession()->commit();
    if (added)
        for (int id : reallyAdded)
            added->append(QString::number(id));
}

// Converts all the ids before the first one is removed, then makes one call for each. It does not
// commit, unlike AddObjects, so that is up to the caller.
void TZylDBSelectionObject::RemoveObjects(int tableId, const QStringList& ids) {
    QList<int> objectIds;
    for (const QString& id : ids)
        objectIds.append(ZylStrToInt(id));
    for (int id : objectIds)
        Package()->liste_ta_ut(ListId, tableId, id);
}

// Delete is enabled only for a row that has a session and is writable. The index is tested because
// the entry may not be in the list.
void TZylDBSelectionObject::UpdateOperations() {
    const int index = Operations->IndexOfName(QStringLiteral("ZylDirectoryOperationDelete"));
    if (index >= 0)
        Operations->GetItem(index)->SetEnabled(GetSession() != nullptr && IsWritable());
}

// The shortcut is placed in the same directory as the list, so the row must have a list directory
// as parent. The empty name is passed on to the database procedure as it is.
void TZylDBSelectionObject::ExecuteOperation(QObject*, TZylDirectoryOperation* operation) {
    if (operation->GetName() == ZylOpShortcut) {
        TZylDBSelectionDirectoryObject* parent = listDirectoryOf(GetParent());
        ZYL_ASSERT(parent != nullptr);
        parent->CreateListShortcut(ListId, QString());
    } else if (operation->GetName() == ZylOpProperties) {
        ShowProperties();
    }
}

void TZylDBSelectionObject::Delete(bool& success) {
    success = false;
    Package()->liste_slett(ListId);
    GetSession()->commit();
    success = true;
}

// A list with table id 0 takes objects of all tables. Otherwise one non-empty group of the list's
// own table is enough: a list on table 3 accepts a drag with 3: 10 and 8: 42, but not one with
// only 8: 42.
bool TZylDBSelectionObject::CanAcceptDrop(QObject* source, TShiftState) {
    auto* drag = qobject_cast<TZylTableObjectsDragObject*>(source);
    if (!drag || !IsWritable())
        return false;
    if (TableId == 0)
        return true;
    for (const DraggedGroup& group : groupsOf(drag))
        if (group.tableId == TableId && !group.ids.isEmpty())
            return true;
    return false;
}

// Dragged tree objects get no operation here, since a list row takes in table objects only.
void TZylDBSelectionObject::GetDropOperations(TZylDirectoryOperations* operations, const TZylDroppedObjects& dropped,
                                              TShiftState) {
    if (tableObjectsOf(dropped))
        operations->Add(ZylOpAddToList, QStringLiteral("Legg til liste"), true);
}

void TZylDBSelectionObject::ExecuteDropOperation(QWidget*, TZylDirectoryOperation* operation,
                                                 const TZylDroppedObjects& dropped) {
    TZylTableObjectsDragObject* drag = tableObjectsOf(dropped);
    if (!drag || operation->GetName() != ZylOpAddToList || !IsWritable())
        return;
    // Each group of a drag of several tables goes in with its own table.
    QStringList added;
    for (const DraggedGroup& group : groupsOf(drag))
        AddObjects(group.tableId, group.ids, &added);
}

// Finds the list whose contents this row stands for. An ordinary row is its own list, a "LISTE"
// shortcut is looked up from the catalogue root, and other shortcuts have no list and give null.
// Only one step is followed, and the row found is returned as it is.
TZylDBSelectionObject* TZylDBSelectionObject::StoredList() {
    if (ShortcutType.isEmpty())
        return this;
    if (ShortcutType != u"LISTE")
        return nullptr;
    // The row must be in the tree below a catalogue root for this to succeed.
    auto* root = FindAncestorOfClass<TZylDBSelectionRootDirectoryObject>();
    return root ? root->FindList(ShortcutToListId) : nullptr;
}

// ---------------------------------------------------------------- list row handle

TZylDBSelectionObjectImp::TZylDBSelectionObjectImp(TZylDBSelectionObject* row) : TZylDirectoryContentObjectImp(row) {}

// Only IZylDBList is answered here; other interface ids go on to the base class.
bool TZylDBSelectionObjectImp::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylDBList>(this, iid, out) || TZylDirectoryContentObjectImp::queryInterface(iid, out);
}

// The cast needs no check, because the constructor accepts nothing but a list row.
TZylDBSelectionObject* TZylDBSelectionObjectImp::Row() { return static_cast<TZylDBSelectionObject*>(GetObject()); }

zyl::Ref<IZylTableObjectIterator> TZylDBSelectionObjectImp::GetObjectIterator() {
    Row();
    throw Exception(QStringLiteral("Ikkje implementert"));
}

// The row's setter does not commit, so it is done here for callers who hold only the interface.
void TZylDBSelectionObjectImp::SetQuery(const QString& text) {
    Row()->SetQuery(text);
    Row()->GetSession()->commit();
}

QString TZylDBSelectionObjectImp::GetObjectIDsSQLQuery() {
    QString sql;
    GetListObjectIdsSQL(Row(), sql);
    return sql;
}

// ---------------------------------------------------------------- application root

TZylDBRootDirectoryObject::TZylDBRootDirectoryObject()
    : SmallImageList(std::make_unique<TImageList>(16, 16)), LargeImageList(std::make_unique<TImageList>(32, 32)) {
    SetContentControllerClass(&TZylDBDirectoryContentController::Create);
    ZylEnsureTwoColumns(Columns);
    Name = QGuiApplication::applicationDisplayName();
    // Must come before the two image reads below, which take their data from the shell's
    // resources.
    ZylInitShellResources();
    SmallImageList->AddStrip(ZylReadBuiltInImage(QStringLiteral(":/shell/images/TZYLSMALLEXPLORERROOT"), "png"),
                             QColor(255, 0, 255));
    LargeImageList->AddStrip(ZylReadBuiltInImage(QStringLiteral(":/shell/images/TZYLLARGEEXPLORERROOT"), "png"),
                             QColor(255, 0, 255));
    // The tree object gets plain pointers, while the unique_ptr members keep ownership. This is
    // why the destructor has to remove the children before the members go.
    SetSmallImages(SmallImageList.get());
    SetLargeImages(LargeImageList.get());
    ImageIndex = 2;
}

// The children go first: they may show the image lists.
TZylDBRootDirectoryObject::~TZylDBRootDirectoryObject() {
    // Takes the last child each time and counts anew, so the loop is not upset by the list
    // shrinking. The image lists are members and live until this body has finished.
    while (SubDirectoryList().Count() > 0)
        RemoveChild(SubDirectoryList().GetItem(SubDirectoryList().Count() - 1), true);
}

// Makes the three fixed branches and runs no list query itself; the catalogue root does that when
// its own subdirectories are loaded. Without a controller the image lists are null and the data
// sources get no category.
void TZylDBRootDirectoryObject::LoadSubDirectories(bool& loaded) {
    TImageList* small = MetaController ? MetaController->GetSmallImages() : nullptr;
    TImageList* large = MetaController ? MetaController->GetLargeImages() : nullptr;

    auto* sources = new TZylDBSearchSystemDirectoryObject;
    sources->SetMetaController(MetaController);
    const zyl::Ref<IZYLMetaData> metaData = MetaController ? MetaController->MetaData() : zyl::Ref<IZYLMetaData>();
    if (metaData)
        sources->SetCategory(metaData->GetRootCategory());
    sources->SetSmallImages(small);
    sources->SetLargeImages(large);
    sources->ImageIndex = 4;
    sources->SelectedImageIndex = 4;
    sources->OverlayIndex = 1;
    sources->Name = QStringLiteral("Datakilder");
    // The branch joins the tree only when controller, category, images and name are in place, so
    // it is complete from the moment it can be shown.
    sources->SetParent(this);

    auto* lists = new TZylDBSelectionRootDirectoryObject;
    lists->SetMetaController(MetaController);
    // The session is handed over before the branch joins the tree, because its queries and package
    // depend on it.
    lists->SetSession(Session);
    lists->ImageIndex = 5;
    lists->SelectedImageIndex = 5;
    lists->OverlayIndex = 0;
    lists->SetParent(this);

    auto* tools = new TZylDBToolsDirectoryObject;
    tools->SetMetaController(MetaController);
    tools->ImageIndex = 5;
    tools->SelectedImageIndex = 5;
    tools->SetParent(this);
    loaded = true;
}
