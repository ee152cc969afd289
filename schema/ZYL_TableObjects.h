#pragma once
// How selected objects travel between grids, trees, lists, viewers, operations and
// the clipboard: as (metadata table, object id) pairs, the id always as text. The
// iterators are in ZYL_TableObjectIterators.h, the object list in
// ZYL_TableObjectList.h, the drag objects in ZYL_TableObjectsDragObject.h and
// ZYL_QueryDragObject.h.

#include "foundation/ZylInterface.h"

#include <QString>

class TStringList;
class TZylMetaData_Table;

// A cursor over (table, object id) entries. Reading the current entry past the end
// is an assertion.
class IZylTableObjectIterator : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{11333212-A679-11D4-87FC-00500440EA8A}")
    // The table of the current entry.
    virtual TZylMetaData_Table* GetTable() = 0;
    // The table every entry shares, or none.
    virtual TZylMetaData_Table* GetSingleTable() = 0;
    virtual QString GetObjectID() = 0;
    // Moves to the first entry; true when there is one.
    virtual bool First() = 0;
    // Moves on; true while not past the end.
    virtual bool Next() = 0;
    virtual bool Eof() = 0;
};

class IZylSimpleTableObjectIterator : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{3CB48441-A8CE-11D4-87FD-00500440EA8A}")
    // Appends the entry; its index.
    virtual int Add(TZylMetaData_Table* table, const QString& objectId) = 0;
};

// Anything that can hand out an iterator over its objects.
class IZylTableObjectIteratorProvider : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{EF0717C3-56BE-481E-A9F1-96D4CEE8B027}")
    // Every row of the result, or only the selected ones.
    virtual zyl::Ref<IZylTableObjectIterator> GetTableObjectIterator(bool allRows) = 0;
};

// Object ids of one table. The id list stays owned by the list.
class IZylSingleTypeObjectList : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{65245637-B82C-4429-A2F8-CD4527B5EE85}")
    virtual TStringList* GetObjectIDs() = 0;
    virtual TZylMetaData_Table* GetTable() = 0;
};

// Object ids grouped by table, tables in the order first added. The id lists stay
// owned by the list.
class IZylMultiTypeObjectList : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{F360E939-1448-4091-8141-D968A9A2D86E}")
    virtual int GetTableCount() = 0;
    virtual TZylMetaData_Table* GetTable(int index) = 0;
    // Appends the id to its table's ids (no duplicate check); its index there.
    virtual int Add(TZylMetaData_Table* table, const QString& objectId) = 0;
    // The table's ids; none for a table not in the list, or with mustExist the
    // internal error.
    virtual TStringList* FindObjectIDsFor(TZylMetaData_Table* table, bool mustExist) = 0;
};
