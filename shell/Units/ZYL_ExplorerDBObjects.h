#pragma once
// The explorer over the database: the application root with its three directories, the
// list catalogue's directories ("Utvalg" and below) and list rows, and the content
// controller every database directory uses. Directories and rows read lister__katalog and
// lister__liste on the list session the application root hands down, and change them
// through lister__pakke. GUI thread only.

#include "shell/Units/ZYL_Explorer.h"

#include "schema/ZYL_MetaDataInterfaces.h"

#include <QDateTime>

#include <memory>

class TImageList;
class TStringList;
class TZYL_MetaController;
class TZylListerPakke;
class TZylMetaData_Table;
class TZylMetaData_TableCategory;
class TZylDBSelectionObject;

namespace platform {
class Query;
class Session;
} // namespace platform

// Operation names of the database explorer.
inline const QString ZylOpCreateDirectory = QStringLiteral("ZylExplorerMenuCreateDirectory");
inline const QString ZylOpCreateNewList = QStringLiteral("ZylExplorerMenuCreateNewList");
inline const QString ZylOpAddToList = QStringLiteral("ZylExplorerMenuAddToList");
inline const QString ZylOpShortcut = QStringLiteral("ZylDirectoryOperationShortcut");
inline const QString ZylOpMove = QStringLiteral("ZylDirectoryOperationMove");
inline const QString ZylOpProperties = QStringLiteral("ZylDirectoryOperationProperties");
inline const QString ZylOpOpenSQLWindow = QStringLiteral("ZylExplorerOpenSQLWindow");
inline const QString ZylOpSetDBPassword = QStringLiteral("ZylExplorerSetDBPassword");
inline const QString ZylOpBrowseTableObjects = QStringLiteral("ZylExplorerMenuBrowseTableObjects");
// Followed by the operation's name; the operation's id travels in Data.
inline const QString ZylOpMetaDataOperationPrefix = QStringLiteral("ZylExplorerMetaDataOperation_");

// Makes sure an explorer object has the two column texts every viewer reads.
void ZylEnsureTwoColumns(QStringList& columns);
// The metadata table of that id under controller, or none.
TZylMetaData_Table* ZylExplorerTableOf(TZYL_MetaController* controller, int tableId);

class TZylDBDirectoryContentController : public TZylDirectoryContentController {
public:
    // Columns "Navn", "Type" and "Eier".
    TZylDBDirectoryContentController();
    static TZylDirectoryContentController* Create() { return new TZylDBDirectoryContentController; }

    // Built once for a writable list directory: new directory, new shortcut (disabled), a
    // separator and a new list per ordinary table of the metadata.
    TZylDirectoryOperations* GetOperations() override;
    // Whether a list row or list directory may be written; nothing else is renamed.
    void CanRename(TZylDirectoryContentObject* obj, bool& allow) override;
    void ExecuteOperation(QObject* viewer, TZylDirectoryOperation* operation) override;
};

// One lister__katalog row. Setters call the package and commit unless Loading.
class TZylDBSelectionDirectoryObject : public TZylDirectoryObject {
public:
    TZylDBSelectionDirectoryObject();
    ~TZylDBSelectionDirectoryObject() override;

    void SetName(const QString& name) override;
    void ExecuteOperation(QObject* viewer, TZylDirectoryOperation* operation) override;
    void Delete(bool& success) override;
    void ExecuteDropOperation(QWidget* viewer, TZylDirectoryOperation* operation,
                              const TZylDroppedObjects& droppedObjects) override;
    bool CanAcceptDrop(QObject* source, TShiftState shift) override;
    void GetDropOperations(TZylDirectoryOperations* operations, const TZylDroppedObjects& droppedObjects,
                           TShiftState shift) override;
    void LoadSubDirectories(bool& loaded) override;
    void LoadContents(bool& loaded) override;

    // The parent list directory's; the root of the catalogue answers its own.
    virtual TZYL_MetaController* GetMetaController();
    // The parent list directory's ("Unable to get Session" asserted without one).
    virtual platform::Session* GetSession();

    int GetDirectoryId() const { return DirectoryId; }
    void SetDirectoryId(int id) { DirectoryId = id; }
    QString GetDirectoryName() const { return DirectoryName; }
    int GetParentId() const { return ParentId; }
    QString GetOwner() const { return Owner; }
    int GetGroupId() const { return GroupId; }
    int GetMode() const { return Mode; }
    QString GetDirectoryType() const { return DirectoryType; }
    bool GetExpanded() const { return Expanded; }
    void SetExpanded(bool expanded) { Expanded = expanded; }
    QDateTime GetCreated() const { return Created; }
    QDateTime GetChanged() const { return Changed; }
    void SetCreated(const QDateTime& t);
    void SetChanged(const QDateTime& t);

    void StoreName(const QString& name);
    void SetOwner(const QString& user);
    void SetGroupId(int id);
    void SetMode(int mode);
    void SetParentId(int id);
    // An empty type is stored as NULL.
    void SetDirectoryType(const QString& type);

    // katalog_skrivbar, asked once.
    bool IsWritable();
    // Makes "Ny katalog" below; shown at once when the sub-directories are loaded. The new id.
    int CreateDirectory();
    // A new list of the table (below 1: of several tables), with the ids when given.
    TZylDBSelectionObject* CreateList(int tableId, const TStringList* ids);
    TZylDBSelectionObject* CreateDirectoryShortcut(int targetDirectoryId, const QString& name);
    TZylDBSelectionObject* CreateListShortcut(int targetListId, const QString& name);
    TZylDBSelectionObject* CreateSearchFormShortcut(int tableId, const QString& name);
    // List rows from a select of lister__liste's columns; the first built, or none.
    TZylDBSelectionObject* LoadListRows(const QString& sql);
    // The "Egenskaper" dialog of the directory (ZYL_ExplorerDBProperties.cpp).
    void ShowProperties();
    // Copies the shortcuts of the standard navigators that this navigator directory lacks:
    // all of them the first time, later only those changed since this directory's change
    // time or of a group the user was not in at the last synchronisation
    // (ZYL_ExplorerDBNavigator.cpp).
    void SynchronizeNavigator(bool firstTime);

    bool Loading = false;

protected:
    TZylListerPakke* Package();
    // Builds a child directory from a lister__katalog row read by query.
    TZylDBSelectionDirectoryObject* AddDirectoryFromRow(platform::Query& query, bool withDates);

private:
    template <class T>
    bool store(T& field, const T& value, const std::function<void()>& call);
    TZylDBSelectionObject* CreateShortcut(const QString& type, int target, const QString& name);
    TZylDBSelectionObject* LoadListRow(int listId);

    int DirectoryId = 0;
    QString DirectoryName;
    int ParentId = 0;
    QString Owner;
    int GroupId = 0;
    int Mode = 0;
    QString DirectoryType;
    bool Expanded = false;
    int WritableState = -1;
    QDateTime Created;
    QDateTime Changed;
    std::unique_ptr<TZylListerPakke> Package_;
};

// "Utvalg": the catalogue's root (directory 0) and the lookups of the main window.
class TZylDBSelectionRootDirectoryObject : public TZylDBSelectionDirectoryObject {
public:
    TZylDBSelectionRootDirectoryObject();
    ~TZylDBSelectionRootDirectoryObject() override;

    void Delete(bool& success) override { success = false; }
    void LoadSubDirectories(bool& loaded) override;
    TZYL_MetaController* GetMetaController() override { return MetaController; }
    platform::Session* GetSession() override { return Session; }
    void SetMetaController(TZYL_MetaController* controller) { MetaController = controller; }
    void SetSession(platform::Session* session);

    // The readable directory with that id reached from here; none otherwise.
    TZylDBSelectionDirectoryObject* FindDirectory(int id);
    TZylDBSelectionDirectoryObject* GetUserRootDirectory();
    TZylDBSelectionDirectoryObject* GetLastUsedDirectory();
    TZylDBSelectionDirectoryObject* GetNavigatorDirectory();
    TZylDBSelectionObject* FindList(int listId);

private:
    // The ids a query gives, in order.
    QList<int> Ids(const QString& sql);
    TZylDBSelectionDirectoryObject* Walk(const QStringList& path, int from);
    // The special directory of that type, made below parent when the user has none.
    TZylDBSelectionDirectoryObject* FindOrMakeSpecial(const QString& type, const QString& name,
                                                      const std::function<TZylDBSelectionDirectoryObject*()>& parent,
                                                      const QString& several, const QString& place, bool* made);

    TZYL_MetaController* MetaController = nullptr;
    platform::Session* Session = nullptr;
    std::unique_ptr<platform::Query> Query;
    std::unique_ptr<TZylListerPakke> RootPackage;
};

// One lister__liste row: a list or a shortcut. Setters call the package unless Loading;
// none commits.
class TZylDBSelectionObject : public TZylDirectoryContentObject {
public:
    TZylDBSelectionObject();
    ~TZylDBSelectionObject() override;

    void SetName(const QString& name) override { StoreName(name); }
    void UpdateOperations() override;
    void ExecuteOperation(QObject* viewer, TZylDirectoryOperation* operation) override;
    void Delete(bool& success) override;
    void ExecuteDropOperation(QWidget* viewer, TZylDirectoryOperation* operation,
                              const TZylDroppedObjects& droppedObjects) override;
    bool CanAcceptDrop(QObject* source, TShiftState shift) override;
    void GetDropOperations(TZylDirectoryOperations* operations, const TZylDroppedObjects& droppedObjects,
                           TShiftState shift) override;

    TZYL_MetaController* GetMetaController();
    platform::Session* GetSession();

    int GetListId() const { return ListId; }
    void SetListId(int id);
    int GetDirectoryId() const { return DirectoryId; }
    QString GetListName() const { return ListName; }
    int GetTableId() const { return TableId; }
    QString GetQuery() const { return QueryText; }
    int GetQueryKind() const { return QueryKind; }
    QString GetComment() const { return Comment; }
    QString GetOwner() const { return Owner; }
    int GetGroupId() const { return GroupId; }
    int GetMode() const { return Mode; }
    QString GetShortcutType() const { return ShortcutType; }
    int GetShortcutToListId() const { return ShortcutToListId; }
    int GetShortcutToDirectoryId() const { return ShortcutToDirectoryId; }
    QString GetUserData() const { return UserData; }
    QDateTime GetCreated() const { return Created; }
    QDateTime GetChanged() const { return Changed; }

    void StoreName(const QString& name);
    void SetComment(const QString& text);
    // Moves the list (liste_katalog).
    void SetDirectoryId(int id);
    void SetGroupId(int id);
    void SetMode(int mode);
    void SetOwner(const QString& user);
    void SetQuery(const QString& text);
    void SetTableId(int id);
    void SetUserData(const QString& text);
    void SetShortcutType(const QString& type);
    void SetShortcutToListId(int id);
    void SetShortcutToDirectoryId(int id);
    void SetCreated(const QDateTime& t);
    void SetChanged(const QDateTime& t);

    // liste_skrivbar, asked once.
    bool IsWritable();
    void AddObjects(int tableId, const QStringList& ids, QStringList* added);
    void RemoveObjects(int tableId, const QStringList& ids);
    // The "Egenskaper" dialog of the list row (ZYL_ExplorerDBProperties.cpp).
    void ShowProperties();
    // Moves the list's change time to now and reads it back; commits nothing.
    void TouchChanged();
    // The stored list this row stands for: itself without a shortcut type, the target of
    // a "LISTE" shortcut; none for other shortcuts or a target out of reach.
    TZylDBSelectionObject* StoredList();

    bool Loading = false;

protected:
    zyl::Ref<IZylDirectoryContentObject> CreateHandle() override;

private:
    TZylListerPakke* Package();
    // Calls the package unless Loading or unchanged, then keeps the value.
    template <class T>
    void store(T& field, const T& value, const std::function<void()>& call);
    void ShowTableName();

    int ListId = 0;
    int DirectoryId = 0;
    QString ListName;
    int TableId = 0;
    QString QueryText;
    int QueryKind = 0;
    QString Comment;
    QString Owner;
    int GroupId = 0;
    int Mode = 0;
    QString ShortcutType;
    int ShortcutToListId = 0;
    int ShortcutToDirectoryId = 0;
    QString UserData;
    QDateTime Created;
    QDateTime Changed;
    int WritableState = -1;
    std::unique_ptr<TZylListerPakke> Package_;
};

// The handle of a list row, which is also the row as a stored list.
class TZylDBSelectionObjectImp final : public TZylDirectoryContentObjectImp, public IZylDBList {
public:
    explicit TZylDBSelectionObjectImp(TZylDBSelectionObject* row);
    bool queryInterface(const zyl::Guid& iid, void** out) override;

    QString GetComment() override { return Row()->GetComment(); }
    int GetListID() override { return Row()->GetListId(); }
    QString GetName() override { return Row()->GetListName(); }
    QString GetQuery() override { return Row()->GetQuery(); }
    int GetTableID() override { return Row()->GetTableId(); }
    int GetQueryKind() override { return Row()->GetQueryKind(); }
    bool IsWritable() override { return Row()->IsWritable(); }
    zyl::Ref<IZylTableObjectIterator> GetObjectIterator() override;
    QString GetObjectIDsSQLQuery() override;
    // As a stored list's other writes, kept at once.
    void SetQuery(const QString& text) override;
    void RemoveObjects(int tableId, const QStringList& ids) override { Row()->RemoveObjects(tableId, ids); }
    void AddObjects(int tableId, const QStringList& ids, QStringList* added) override {
        Row()->AddObjects(tableId, ids, added);
    }

private:
    TZylDBSelectionObject* Row();
};

// The search forms of the metadata ("Datakilder"): one directory per table category that
// holds tables somewhere below it, one entry per table.
class TZylDBSearchSystemDirectoryObject : public TZylDirectoryObject {
public:
    TZylDBSearchSystemDirectoryObject();

    void Delete(bool& success) override { success = false; }
    void LoadSubDirectories(bool& loaded) override;
    void LoadContents(bool& loaded) override;

    TZYL_MetaController* GetMetaController();
    void SetMetaController(TZYL_MetaController* controller) { MetaController = controller; }
    TZylMetaData_TableCategory* GetCategory() const { return Category; }
    // Stores it and takes its name.
    void SetCategory(TZylMetaData_TableCategory* category);

private:
    TZYL_MetaController* MetaController = nullptr;
    TZylMetaData_TableCategory* Category = nullptr;
};

// The search form of one table. Table objects dropped on it are shown in that form or
// handed to an operation of the metadata that applies to them.
class TZylDBSearchSystemDirectoryContentObject : public TZylDirectoryContentObject {
public:
    TZylDBSearchSystemDirectoryContentObject();

    void Delete(bool& success) override { success = false; }
    void ExecuteDropOperation(QWidget* viewer, TZylDirectoryOperation* operation,
                              const TZylDroppedObjects& droppedObjects) override;
    bool CanAcceptDrop(QObject* source, TShiftState shift) override;
    void GetDropOperations(TZylDirectoryOperations* operations, const TZylDroppedObjects& droppedObjects,
                           TShiftState shift) override;

    int GetTableId() const { return TableId; }
    // Stores it and shows "Datakilder" as its type.
    void SetTableId(int id);
    // The parent search-form directory's; none elsewhere.
    TZYL_MetaController* GetMetaController();

private:
    int TableId = 0;
};

// "Verktøy": the explorer, the password and the SQL window.
class TZylDBToolsDirectoryObject : public TZylDirectoryObject {
public:
    TZylDBToolsDirectoryObject();

    void LoadSubDirectories(bool& loaded) override { loaded = true; }
    void LoadContents(bool& loaded) override;
    TZYL_MetaController* GetMetaController() const { return MetaController; }
    void SetMetaController(TZYL_MetaController* controller) { MetaController = controller; }

private:
    TZYL_MetaController* MetaController = nullptr;
};

// An entry of "Verktøy"; the main window carries out its one operation.
class TZylDBToolsObject : public TZylDirectoryContentObject {
public:
    TZylDBToolsObject();

protected:
    // Name, image and the default "Åpne" operation of that name.
    void Define(const QString& name, int image, const QString& operation);
};

class TZylDBToolsExplorer : public TZylDBToolsObject {
public:
    TZylDBToolsExplorer();
};

class TZylDBToolsPassword : public TZylDBToolsObject {
public:
    TZylDBToolsPassword();
};

class TZylDBToolsSQLWindow : public TZylDBToolsObject {
public:
    TZylDBToolsSQLWindow();
};

// The application root: "Datakilder", "Utvalg" and "Verktøy".
class TZylDBRootDirectoryObject : public TZylDirectoryObject {
public:
    TZylDBRootDirectoryObject();
    ~TZylDBRootDirectoryObject() override;

    void Delete(bool& success) override { success = false; }
    void LoadSubDirectories(bool& loaded) override;

    TZYL_MetaController* GetMetaController() const { return MetaController; }
    void SetMetaController(TZYL_MetaController* controller) { MetaController = controller; }
    platform::Session* GetSession() const { return Session; }
    void SetSession(platform::Session* session) { Session = session; }

private:
    TZYL_MetaController* MetaController = nullptr;
    platform::Session* Session = nullptr;
    std::unique_ptr<TImageList> SmallImageList;
    std::unique_ptr<TImageList> LargeImageList;
};
