#pragma once
// Stored object lists: TZylDBList reads and changes one lister__liste row on its own
// session through lister__pakke; the keeper that lets a list-view item own a list; the
// directory record of the list dialogs; the drag objects of objects out of lists; the
// iterator over a list's objects. ZylInitializeDBListUnit loads the list drag cursors.

#include "platform/ListView.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_TableObjects.h"
#include "schema/ZYL_TableObjectsDragObject.h"
#include "shell/Units/ZYL_DBListObject.h"
#include "shell/Units/ZylDBListBrowser.h"
#include "shell/Units/ZylDBListDialogs.h"
#include "shell/Units/ZylDBListThumbnails.h"
#include "shell/Units/ZylDBListWindow.h"
#include "shell/Units/ZylDBListWindowQuery.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QStandardItem;
class TStringList;
class TZYL_MetaController;
class TZylListerPakke;
class TZylMetaData_Table;
class IZYLMetaData;

namespace platform {
class Query;
class Session;
} // namespace platform

// Screen cursors of list drags: adding to a list, moving into it; the list dialogs
// start with nothing remembered.
void ZylInitializeDBListUnit();

// What the list window and the list dialogs ask of a stored list beyond IZylDBList.
class IZylDBListInternal : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{8AD75165-7CB1-11D4-90C8-005004558D68}")
    virtual void SetLoading(bool loading) = 0;
    virtual void SetListID(int id) = 0;
    virtual void SetDirectoryID(int id) = 0;
    virtual void SetName(const QString& name) = 0;
    virtual void SetTableID(int id) = 0;
    virtual void SetQuery(const QString& text) = 0;
    virtual void SetComment(const QString& text) = 0;
    virtual void SetOwner(const QString& user) = 0;
    virtual void SetGroupID(int id) = 0;
    virtual void SetMode(int mode) = 0;
    virtual void SetSession(platform::Session* session) = 0;
    virtual void SetListItem(const platform::ListViewItemHandle& item) = 0;
    virtual void SetDirectoryNode(QStandardItem* node) = 0;
    virtual void SetSpareFlag(bool flag) = 0;
    virtual void SetWritable(bool writable) = 0;
    virtual void RefreshListItem() = 0;
    virtual bool IsWritable() = 0;
    virtual bool GetLoading() = 0;
    virtual int GetListID() = 0;
    virtual int GetDirectoryID() = 0;
    virtual QString GetName() = 0;
    virtual int GetTableID() = 0;
    virtual QString GetComment() = 0;
    virtual QString GetOwner() = 0;
    virtual int GetGroupID() = 0;
    virtual int GetMode() = 0;
    virtual platform::Session* GetSession() = 0;
    virtual platform::ListViewItemHandle GetListItem() = 0;
    virtual QStandardItem* GetDirectoryNode() = 0;
    virtual QString GetQuery() = 0;
    virtual int GetQueryKind() = 0;
    virtual void Delete() = 0;
    virtual void Reload() = 0;
    virtual void ShowProperties() = 0;
    virtual void Load(int listId) = 0;
    virtual void CreateNew(int directoryId, int tableId) = 0;
    virtual void AddObjects(int tableId, const QStringList& ids, QStringList* added) = 0;
    virtual void RemoveObjects(int tableId, const QStringList& ids) = 0;
};

// One stored list. Setters of the database values call the package first and keep the
// value only when the call went through, unless Loading (then they just keep it).
class TZylDBList final : public zyl::InterfacedObject, public IZylDBList, public IZylDBListInternal {
public:
    TZylDBList(platform::Session* session, TZYL_MetaController* metaController);
    ~TZylDBList() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    // Both interfaces.
    QString GetComment() override { return comment_; }
    int GetListID() override { return listId_; }
    QString GetName() override { return name_; }
    QString GetQuery() override { return query_; }
    int GetTableID() override { return tableId_; }
    int GetQueryKind() override;
    bool IsWritable() override { return writable_; }
    void SetQuery(const QString& text) override;
    void RemoveObjects(int tableId, const QStringList& ids) override;
    void AddObjects(int tableId, const QStringList& ids, QStringList* added) override;

    // IZylDBList
    zyl::Ref<IZylTableObjectIterator> GetObjectIterator() override;
    QString GetObjectIDsSQLQuery() override;

    // IZylDBListInternal
    void SetLoading(bool loading) override { loading_ = loading; }
    void SetListID(int id) override { listId_ = id; }
    void SetDirectoryID(int id) override { directoryId_ = id; }
    void SetName(const QString& name) override;
    void SetTableID(int id) override;
    void SetComment(const QString& text) override;
    void SetOwner(const QString& user) override;
    void SetGroupID(int id) override;
    void SetMode(int mode) override;
    void SetSession(platform::Session* session) override;
    void SetListItem(const platform::ListViewItemHandle& item) override;
    void SetDirectoryNode(QStandardItem* node) override;
    void SetSpareFlag(bool flag) override { spareFlag_ = flag; }
    void SetWritable(bool writable) override { writable_ = writable; }
    void RefreshListItem() override;
    bool GetLoading() override { return loading_; }
    int GetDirectoryID() override { return directoryId_; }
    QString GetOwner() override { return owner_; }
    int GetGroupID() override { return groupId_; }
    int GetMode() override { return mode_; }
    platform::Session* GetSession() override { return session_; }
    platform::ListViewItemHandle GetListItem() override { return listItem_; }
    QStandardItem* GetDirectoryNode() override { return directoryNode_; }
    void Delete() override;
    void Reload() override;
    void ShowProperties() override;
    void Load(int listId) override;
    void CreateNew(int directoryId, int tableId) override;

private:
    // Calls the package and commits, then keeps the value.
    template <class T>
    bool store(T& field, const T& value, const std::function<void()>& call);

    int listId_ = 0;
    int directoryId_ = 0;
    QString name_;
    int tableId_ = 0;
    QString query_;
    QString comment_;
    QString owner_;
    int groupId_ = 0;
    int mode_ = 0;
    std::unique_ptr<platform::Query> oracleQuery_;
    std::unique_ptr<TZylListerPakke> pakke_;
    platform::Session* session_;
    platform::ListViewItemHandle listItem_;
    QStandardItem* directoryNode_ = nullptr;
    bool loading_ = false;
    TZYL_MetaController* metaController_;
    bool spareFlag_ = false;
    bool writable_ = false;
};

// Lets a list-view item own a list: the item's owned data.
class TZylDBListInterfaceKeeper {
public:
    explicit TZylDBListInterfaceKeeper(const zyl::Ref<IZylDBList>& list);
    zyl::Ref<IZylDBList> GetList() const { return list_; }

private:
    zyl::Ref<IZylDBList> list_;
};

// One lister__katalog row for the list dialogs. Owner, group, mode and parent node are
// shown, never written from here.
class TZylDBDirectory {
public:
    // Reads the row (a missing or unreadable one raises the no-data error); with a parent
    // node, adds a child node for it whose Qt::UserRole data is this object.
    TZylDBDirectory(platform::Session* session, QStandardItem* parentNode, int dirId);
    ~TZylDBDirectory();

    int DirId() const { return dirId_; }
    bool Writeable() const { return writeable_; }
    QString Name() const { return name_; }
    // Renames the directory and commits.
    void SetName(const QString& name);
    QString Owner() const { return owner_; }
    int GroupId() const { return groupId_; }
    int ProtMode() const { return protMode_; }
    int ParentId() const { return parentId_; }
    QString Expanded() const { return expanded_; }
    platform::Session* Session() const { return session_; }
    QStandardItem* Node() const { return node_; }
    QStandardItem* ParentNode() const;

    // The directory a node made by this class stands for; null for other nodes.
    static TZylDBDirectory* OfNode(QStandardItem* node);

private:
    platform::Session* session_;
    int dirId_;
    int parentId_ = 0;
    QString name_;
    QString owner_;
    int groupId_ = 0;
    int protMode_ = 0;
    QString expanded_;
    bool writeable_ = false;
    QStandardItem* node_ = nullptr;
    std::unique_ptr<platform::Query> query_;
    std::unique_ptr<TZylListerPakke> pakke_;
};

// Objects dragged out of a list, grouped by table in the order the tables first came.
// Targets that know one table only get ids and a source table while there is exactly
// one group; otherwise no ids and an empty table.
class TZylDBListObjectsDragObject : public TZylTableObjectsDragObject {
    Q_OBJECT
public:
    TZylDBListObjectsDragObject(QWidget* control, int sourceListId);
    ~TZylDBListObjectsDragObject() override;

    TStringList* GetObjectIDs() override;
    TZylMetaData_Table* GetSourceTable() override;
    void SetSourceTable(TZylMetaData_Table* table) override;

    void AddObject(TZylMetaData_Table* table, const QString& id);
    int GetTableCount() const { return int(tables_.size()); }
    // Null out of range.
    TZylMetaData_Table* GetTable(int index) const;
    TStringList* GetIds(int index) const;
    int SourceListId() const { return sourceListId_; }
    TZylMetaData_Table* EmptyTable() const { return emptyTable_.get(); }

private:
    TZylDBListObjectsDragObject(QWidget* control, int sourceListId, std::unique_ptr<TZylMetaData_Table> emptyTable);

    std::vector<TZylMetaData_Table*> tables_;
    std::vector<std::unique_ptr<TStringList>> idLists_;
    std::unique_ptr<TZylMetaData_Table> emptyTable_;
    int sourceListId_;
};

// A drag that starts on items of a list window; the items' data are that window's list
// objects.
class TZylDBListViewItemsDragObject : public TZylDBListObjectsDragObject {
    Q_OBJECT
public:
    TZylDBListViewItemsDragObject(QWidget* control, int sourceListId);

    // Adds the item and its list object's table and id. Needs the list window's list object.
    void AddItem(const platform::ListViewItemHandle& item);
    int GetItemCount() const { return int(items_.size()); }
    platform::ListViewItemHandle GetItem(int index) const { return items_.at(size_t(index)); }

    QPixmap GetDragImages() const { return dragImages_; }
    void SetDragImages(const QPixmap& images) { dragImages_ = images; }

    platform::ListViewItemHandle ReferenceItem;
    int GrabX = 0;
    int GrabY = 0;
    // Set by the drop target when the objects are to be moved.
    bool MoveFlag = false;

private:
    std::vector<platform::ListViewItemHandle> items_;
    QPixmap dragImages_;
};

// The objects of a stored list, in the order its statement gives them. A new iterator
// stands on the first row.
class TZylDBListObjectIterator final : public zyl::InterfacedObject, public IZylTableObjectIterator {
public:
    TZylDBListObjectIterator(const zyl::Ref<IZylDBList>& list, platform::Session* session,
                             const zyl::Ref<IZYLMetaData>& metaData);
    ~TZylDBListObjectIterator() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override;

    TZylMetaData_Table* GetTable() override;
    TZylMetaData_Table* GetSingleTable() override;
    QString GetObjectID() override;
    bool First() override;
    bool Next() override;
    bool Eof() override;

private:
    void checkNotAtEnd();

    zyl::Ref<IZylDBList> list_;
    zyl::Ref<IZYLMetaData> metaData_;
    std::unique_ptr<platform::Query> query_;
    bool picked_;
};
