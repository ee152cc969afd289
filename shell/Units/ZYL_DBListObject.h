#pragma once
// One object shown in a list window: the data of its list-view item. The list window
// builds on this; list drags read the table and object ids from it.

class TZylDBListObject {
public:
    TZylDBListObject(int tableId, int objectId) : tableId_(tableId), objectId_(objectId) {}
    virtual ~TZylDBListObject() = default;

    int TableId() const { return tableId_; }
    int ObjectId() const { return objectId_; }

private:
    int tableId_;
    int objectId_;
};
