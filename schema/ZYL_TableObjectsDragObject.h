#pragma once
// The drag objects that carry table objects. A drop target tests the class of the
// dragged object: a TZylTableObjectsDragObject (or a subclass) gives its source
// table and ids; a TZylObjectsDragObject_SingleOrMultiTypeOrNone gives its lists.

#include "foundation/ZylDragControlObject.h"
#include "schema/ZYL_TableObjects.h"

#include <memory>

// Ids of one table; the creator fills GetObjectIDs after construction.
class TZylTableObjectsDragObject : public TZylDragControlObject {
    Q_OBJECT
public:
    TZylTableObjectsDragObject(QWidget* control, TZylMetaData_Table* table);
    ~TZylTableObjectsDragObject() override;

    virtual TStringList* GetObjectIDs();
    virtual TZylMetaData_Table* GetSourceTable();
    virtual void SetSourceTable(TZylMetaData_Table* table);

private:
    TZylMetaData_Table* sourceTable_;
    std::unique_ptr<TStringList> objectIds_;
};

// Over a single-type list, whose table and ids it gives; the source table cannot be
// replaced.
class TZylTableObjectsDragObject_SingleType : public TZylTableObjectsDragObject {
    Q_OBJECT
public:
    TZylTableObjectsDragObject_SingleType(QWidget* control, const zyl::Ref<IZylSingleTypeObjectList>& list);

    TStringList* GetObjectIDs() override;
    TZylMetaData_Table* GetSourceTable() override;
    [[noreturn]] void SetSourceTable(TZylMetaData_Table* table) override;

    const zyl::Ref<IZylSingleTypeObjectList>& SingleTypeList() const { return list_; }
    // The same list as a multi-type list; empty when it is none.
    const zyl::Ref<IZylMultiTypeObjectList>& MultiTypeList() const { return multiTypeList_; }

private:
    zyl::Ref<IZylSingleTypeObjectList> list_;
    zyl::Ref<IZylMultiTypeObjectList> multiTypeList_;
};

// Objects of any number of tables, or none at all.
class TZylObjectsDragObject_SingleOrMultiTypeOrNone : public TZylDragControlObject {
    Q_OBJECT
public:
    // The list may be empty.
    TZylObjectsDragObject_SingleOrMultiTypeOrNone(QWidget* control, const zyl::Ref<IZylMultiTypeObjectList>& list);

    const zyl::Ref<IZylMultiTypeObjectList>& MultiTypeList() const { return multiTypeList_; }
    // The same list while it holds exactly one table (checked at construction); else empty.
    const zyl::Ref<IZylSingleTypeObjectList>& SingleTypeList() const { return singleTypeList_; }

private:
    zyl::Ref<IZylMultiTypeObjectList> multiTypeList_;
    zyl::Ref<IZylSingleTypeObjectList> singleTypeList_;
};
