#pragma once
// References of a dictionary article to other objects of the collection database, as
// (table id, object key, ref id) objects: carried between the table-objects clipboard
// and the reference views (REF_TABELL_ID, REF_OBJEKT, REF_ID) of the sub-editors.

#include "foundation/ZylInterface.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QVariantList>

class IZylLeksOrdbokViewer;
class QWidget;
class TStringList;

namespace platform {
class DataSet;
}

class ILeksBrimlexTableObject : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{280BB65E-6B09-42EE-ACE7-FCDDEC9338F2}")
    virtual QString GetObjectKey() = 0;
    virtual int GetRefId() = 0;
    virtual int GetTableId() = 0;
    virtual void SetObjectKey(const QString& key) = 0;
    virtual void SetTableId(int tableId) = 0;
    virtual void SetRefId(int refId) = 0;
};

// Items in insertion order, each held by a reference while it is in the list. An index
// or capacity out of range raises naming it.
class ILeksBrimlexTableObjectList : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{53AFC2EC-9D68-4A27-BAD5-86989EC0EACD}")
    virtual zyl::Ref<ILeksBrimlexTableObject> Get(int index) = 0;
    virtual int GetCapacity() = 0;
    virtual int GetCount() = 0;
    virtual void Put(int index, const zyl::Ref<ILeksBrimlexTableObject>& item) = 0;
    virtual void SetCapacity(int capacity) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual int IndexOf(const zyl::Ref<ILeksBrimlexTableObject>& item) = 0;
    virtual int Add(const zyl::Ref<ILeksBrimlexTableObject>& item) = 0;
    virtual void Insert(int index, const zyl::Ref<ILeksBrimlexTableObject>& item) = 0;
    // The index the item had, or -1.
    virtual int Remove(const zyl::Ref<ILeksBrimlexTableObject>& item) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Empties tableIds, then adds each item's table id in decimal, once each.
    virtual void GetTableIds(TStringList& tableIds) = 0;
};

class TLeksBrimlexTableObject : public zyl::InterfacedObject, public ILeksBrimlexTableObject {
public:
    TLeksBrimlexTableObject(int tableId, const QString& objectKey) : objectKey_(objectKey), tableId_(tableId) {}

    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<ILeksBrimlexTableObject, zyl::IUnknown>(this, iid, out);
    }

    QString GetObjectKey() override { return objectKey_; }
    int GetRefId() override { return refId_; }
    int GetTableId() override { return tableId_; }
    void SetObjectKey(const QString& key) override { objectKey_ = key; }
    void SetTableId(int tableId) override { tableId_ = tableId; }
    void SetRefId(int refId) override { refId_ = refId; }

private:
    QString objectKey_;
    int tableId_;
    int refId_ = 0;
};

class TLeksBrimlexTableObjectList : public zyl::InterfacedObject, public ILeksBrimlexTableObjectList {
public:
    TLeksBrimlexTableObjectList() = default;
    ~TLeksBrimlexTableObjectList() override;

    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<ILeksBrimlexTableObjectList, zyl::IUnknown>(this, iid, out);
    }

    zyl::Ref<ILeksBrimlexTableObject> Get(int index) override;
    int GetCapacity() override;
    int GetCount() override;
    void Put(int index, const zyl::Ref<ILeksBrimlexTableObject>& item) override;
    void SetCapacity(int capacity) override;
    void Clear() override;
    void Delete(int index) override;
    int IndexOf(const zyl::Ref<ILeksBrimlexTableObject>& item) override;
    int Add(const zyl::Ref<ILeksBrimlexTableObject>& item) override;
    void Insert(int index, const zyl::Ref<ILeksBrimlexTableObject>& item) override;
    int Remove(const zyl::Ref<ILeksBrimlexTableObject>& item) override;
    void Lock() override { mutex_.lock(); }
    void Unlock() override { mutex_.unlock(); }
    void GetTableIds(TStringList& tableIds) override;

private:
    void checkIndex(int index, int limit) const;

    QRecursiveMutex mutex_;
    QList<zyl::Ref<ILeksBrimlexTableObject>> items_;
};

// Appends a row per object to an open dataset with REF_TABELL_ID, REF_OBJEKT and
// REF_ID, sets the pairs (field name, value) of fieldValues and the running order
// number (from firstOrder, when orderField is set), posts it and gives the object the
// REF_ID the dataset holds after the post. With ignoreDuplicates a row the database
// refuses as a duplicate is cancelled and its number taken by the next; any other error
// leaves at once, the failing row current and unposted, the rows before it posted.
// Nothing is committed.
void InsertReferenceObjects(platform::DataSet* dataSet, ILeksBrimlexTableObjectList* objects, const QVariantList& fieldValues,
                            const QString& orderField, int firstOrder, bool ignoreDuplicates);

// Puts the references of a grid's selected rows (in selection order) on the clipboard
// as table objects, with the rows' text beside them. The control must be a TZylGrid
// with a data source and a dataset; the dataset stays on the last selected row.
void CopySelectedReferencesToClipboard(QWidget* control);

// The table objects on the clipboard as references, table line by table line; empty
// when the clipboard holds none.
zyl::Ref<ILeksBrimlexTableObjectList> GetReferenceObjectsFromClipboard();

// GetReferenceObjectsFromClipboard with every key checked to be a whole number
// (ZylStrToInt, whose error names the key) before the caller makes any row: any program
// can write the table-objects format.
zyl::Ref<ILeksBrimlexTableObjectList> GetCheckedReferenceObjectsFromClipboard();

// Whether pasteable tables, as referanse.tabell_stotter gives them ("#1000#1001#"), list
// the table: "#" + id + "#" must occur, so one id is never found inside another.
bool PasteListHoldsTable(const QString& pasteList, int tableId);
// Whether the table objects on the clipboard include one of a listed table; reads the
// cached clipboard table ids, so rules run on every idle pass may ask it.
bool ClipboardHoldsPasteListTable(const QString& pasteList);

// The title button of a reference row: button 0 on a row with REF_OBJEKT shows the
// referenced object (REF_TABELL_ID, REF_OBJEKT as text, no argument) in the editor's
// reference sub-editor; another button or a row without an object does nothing.
void ShowReferencedObjectOfRow(IZylLeksOrdbokViewer* editor, platform::DataSet* dataSet, int button);
