#pragma once
// One object shown in a list window: the data of its list-view item, with the list row's
// values (owner, group, mode, sort order and position) and the arrangement not yet saved.

#include <QImage>
#include <QString>

// The image of an object whose table is unknown, in the tables' image list.
constexpr int kZylUnknownTableImage = 7;

class TZylDBListViewForm;
class TZylMetaData_Table;

class TZylDBListObject {
public:
    TZylDBListObject(int tableId, int objectId) : tableId_(tableId), objectId_(objectId) {}
    explicit TZylDBListObject(TZylDBListViewForm* form);
    virtual ~TZylDBListObject() = default;

    int ListId() const { return listId_; }
    void SetListId(int id) { listId_ = id; }
    int TableId() const { return tableId_; }
    void SetTableId(int id) { tableId_ = id; }
    int ObjectId() const { return objectId_; }
    void SetObjectId(int id) { objectId_ = id; }
    QString Owner() const { return owner_; }
    void SetOwner(const QString& owner) { owner_ = owner; }
    int GroupId() const { return groupId_; }
    void SetGroupId(int id) { groupId_ = id; }
    int Mode() const { return mode_; }
    void SetMode(int mode) { mode_ = mode; }
    int SortOrder() const { return sortOrder_; }
    // A new order that differs and is not negative marks the object changed and shows.
    void SetSortOrder(int order);
    int XPos() const { return xPos_; }
    void SetXPos(int x) { xPos_ = x; }
    int YPos() const { return yPos_; }
    void SetYPos(int y) { yPos_ = y; }
    bool IsChanged() const { return dirty_; }
    // Sets the order as read from the list, without marking a change.
    void LoadSortOrder(int order) { sortOrder_ = order; }

    // Picture, type and sort order of the object's item, each written only when it differs.
    void UpdateItem();
    // Writes sort order and position (the item's place in the icon styles) when they
    // changed, then commits.
    void SaveOrdering();
    // Takes the object out of the list and commits; its item (and so this object) goes.
    void RemoveFromList();
    // The object's thumbnail; its table icon while the thumbnail is missing (asked for
    // then) or cannot be made.
    QImage GetThumbnail();
    // The key of the object's thumbnail, unique in its window.
    quint64 ThumbKey() const { return thumbKey_; }
    TZylMetaData_Table* Table() const;

private:
    TZylDBListViewForm* form_ = nullptr;
    int listId_ = 0;
    int tableId_ = 0;
    int objectId_ = 0;
    QString owner_;
    int groupId_ = 0;
    int mode_ = 0;
    int sortOrder_ = -1;
    int xPos_ = -1;
    int yPos_ = -1;
    bool dirty_ = false;
    quint64 thumbKey_ = 0;
};
