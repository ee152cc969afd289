/*
 * Moves references between three places: rows of a dataset, an in-memory list and the clipboard.
 * Copying walks a grid's selected rows and writes a clipboard set; pasting turns that set back
 * into a list of objects, which InsertReferenceObjects posts as new rows, storing each new REF_ID
 * in its object. The list guards its items with a recursive mutex, so a caller holding Lock() can
 * still call the other methods from the same thread. The remaining functions test which tables may
 * be pasted and open the object a row refers to.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexReferanser.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/L1ExpressGrid.h"
#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylDataSource.h"
#include "foundation/ZylGrid.h"
#include "foundation/ZylIntegerConversion.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"
#include "schema/Zyl_ClipBrd.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMutexLocker>

#include <algorithm>

namespace {

// The code DatabaseError gives a unique key's refusal (SQLSTATE 23505).
constexpr int DuplicateKeyErrorCode = 1;

} // namespace

TLeksBrimlexTableObjectList::~TLeksBrimlexTableObjectList() {
    L1DebugWindow().Print(QStringLiteral("Lista vert sletta"));
    Clear();
}

// The limit is inclusive: callers pass size - 1 to reach an existing item and size to insert. With
// three items Get accepts 0 to 2 and Insert 0 to 3; in an empty list the limit for Get is -1, so
// every index is refused. Call it with the mutex held, or the size may change before the index is
// used.
void TLeksBrimlexTableObjectList::checkIndex(int index, int limit) const {
    if (index < 0 || index > limit)
        throw platform::Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
}

zyl::Ref<ILeksBrimlexTableObject> TLeksBrimlexTableObjectList::Get(int index) {
    const QMutexLocker lock(&mutex_);
    checkIndex(index, int(items_.size()) - 1);
    return items_.at(index);
}

int TLeksBrimlexTableObjectList::GetCapacity() {
    const QMutexLocker lock(&mutex_);
    return int(items_.capacity());
}

int TLeksBrimlexTableObjectList::GetCount() {
    const QMutexLocker lock(&mutex_);
    return int(items_.size());
}

void TLeksBrimlexTableObjectList::Put(int index, const zyl::Ref<ILeksBrimlexTableObject>& item) {
    const QMutexLocker lock(&mutex_);
    checkIndex(index, int(items_.size()) - 1);
    items_[index] = item;
}

void TLeksBrimlexTableObjectList::SetCapacity(int capacity) {
    const QMutexLocker lock(&mutex_);
    // Refusing a capacity below the count means no item is ever dropped here; it also catches
    // negative values, since the count is at least 0.
    if (capacity < items_.size())
        throw platform::Exception(QStringLiteral("List capacity out of bounds (%1)").arg(capacity));
    items_.reserve(capacity);
}

void TLeksBrimlexTableObjectList::Clear() {
    const QMutexLocker lock(&mutex_);
    items_.clear();
}

void TLeksBrimlexTableObjectList::Delete(int index) {
    const QMutexLocker lock(&mutex_);
    checkIndex(index, int(items_.size()) - 1);
    items_.removeAt(index);
}

int TLeksBrimlexTableObjectList::IndexOf(const zyl::Ref<ILeksBrimlexTableObject>& item) {
    const QMutexLocker lock(&mutex_);
    return int(items_.indexOf(item));
}

int TLeksBrimlexTableObjectList::Add(const zyl::Ref<ILeksBrimlexTableObject>& item) {
    const QMutexLocker lock(&mutex_);
    items_.append(item);
    return int(items_.size()) - 1;
}

void TLeksBrimlexTableObjectList::Insert(int index, const zyl::Ref<ILeksBrimlexTableObject>& item) {
    const QMutexLocker lock(&mutex_);
    checkIndex(index, int(items_.size()));
    items_.insert(index, item);
}

int TLeksBrimlexTableObjectList::Remove(const zyl::Ref<ILeksBrimlexTableObject>& item) {
    const QMutexLocker lock(&mutex_);
    const int index = int(items_.indexOf(item));
    if (index >= 0)
        items_.removeAt(index);
    return index;
}

void TLeksBrimlexTableObjectList::GetTableIds(TStringList& tableIds) {
    const QMutexLocker lock(&mutex_);
    tableIds.clear();
    // Every item is dereferenced, so the list must hold no null references when this runs. Items
    // of tables 1000, 1001 and 1000 give the two entries "1000" and "1001".
    for (const zyl::Ref<ILeksBrimlexTableObject>& item : items_) {
        const QString id = QString::number(item->GetTableId());
        if (tableIds.indexOf(id) < 0)
            tableIds.add(id);
    }
}

// Each object goes through append, fill, post and read-back before the next one starts, so an
// error part way leaves the earlier objects with their new ref ids and the later ones untouched.
void InsertReferenceObjects(platform::DataSet* dataSet, ILeksBrimlexTableObjectList* objects, const QVariantList& fieldValues,
                            const QString& orderField, int firstOrder, bool ignoreDuplicates) {
    if (!objects || objects->GetCount() == 0)
        return;
    const platform::DataSetControlsDisabled controlsDisabled(dataSet);
    int order = firstOrder;
    for (int i = 0; i < objects->GetCount(); ++i) {
        const zyl::Ref<ILeksBrimlexTableObject> object = objects->Get(i);
        dataSet->append();
        try {
            dataSet->fieldByName(QStringLiteral("REF_TABELL_ID"))->setAsInteger(object->GetTableId());
            dataSet->fieldByName(QStringLiteral("REF_OBJEKT"))->setAsString(object->GetObjectKey());
            // Names and values alternate, so the step is two; a trailing name without a value is
            // ignored. The pairs are written after the two reference fields and before the order
            // field, so a pair naming REF_OBJEKT would replace the object's key, while the order
            // number wins over a pair naming its field.
            for (qsizetype p = 0; p + 1 < fieldValues.size(); p += 2)
                dataSet->fieldByName(fieldValues[p].toString())->setValue(fieldValues[p + 1]);
            if (!orderField.isEmpty())
                dataSet->fieldByName(orderField)->setAsInteger(order);
            dataSet->post();
        } catch (const platform::DatabaseError& e) {
            // Only the unique key's refusal can be skipped, and only on request. The cancel
            // discards the pending row before the next append, and the skipped object keeps the
            // ref id it had.
            if (!ignoreDuplicates || e.errorCode() != DuplicateKeyErrorCode)
                throw;
            dataSet->cancel();
            continue;
        }
        // The id is read while the posted row is still current; the next append would move away
        // from it.
        object->SetRefId(int(dataSet->fieldByName(QStringLiteral("REF_ID"))->asInteger()));
        // Reached only after a successful post, so the numbers stay without gaps. From firstOrder
        // 5 with three objects, the second a duplicate, the rows posted get 5 and 6.
        ++order;
    }
}

void CopySelectedReferencesToClipboard(QWidget* control) {
    auto* grid = qobject_cast<TZylGrid*>(control);
    ZYL_ASSERT(grid);
    ZYL_ASSERT(grid->dataSource());
    platform::DataSet* dataSet = grid->dataSource()->dataSet();
    ZYL_ASSERT(dataSet);
    TZylTableObjectsClipboardObject references;
    {
        // Reading a row means moving the dataset to its bookmark, so the controls are disabled for
        // the loop and enabled again at the end of this block, before the grid's text is taken.
        const platform::DataSetControlsDisabled controlsDisabled(dataSet);
        for (int i = 0; i < grid->selectedRowCount(); ++i) {
            dataSet->gotoBookmark(grid->rowBookmark(grid->selectedRow(i)));
            references.AddObject(int(dataSet->fieldByName(QStringLiteral("REF_TABELL_ID"))->asInteger()),
                                 dataSet->fieldByName(QStringLiteral("REF_OBJEKT"))->asString());
        }
    }
    // One clipboard change carries both: the set for our windows, the text for others.
    auto* data = new QMimeData;
    references.SaveToMimeData(*data);
    data->setText(L1ExpressGrid_SelectedRowsAsText(grid));
    // The clipboard takes ownership of the data object, so it must not be deleted here. With no
    // row selected the former clipboard content is still replaced.
    QGuiApplication::clipboard()->setMimeData(data);
}

zyl::Ref<ILeksBrimlexTableObjectList> GetReferenceObjectsFromClipboard() {
    TZylTableObjectsClipboardObject references;
    references.LoadFromClipboard();
    // The result is never null, so callers can test its count directly. The objects are new and
    // have ref id 0 until they are inserted.
    const zyl::Ref<ILeksBrimlexTableObjectList> list(new TLeksBrimlexTableObjectList);
    for (int line = 0; line < references.TableCount(); ++line) {
        const int tableId = references.GetTableId(line);
        // A line with a negative table id names no table and is skipped; the following lines are
        // still read.
        if (tableId < 0)
            continue;
        TStringList ids;
        references.GetObjectIds(tableId, ids);
        for (int i = 0; i < ids.count(); ++i)
            list->Add(zyl::Ref<ILeksBrimlexTableObject>(new TLeksBrimlexTableObject(tableId, ids[i])));
    }
    return list;
}

// The converted numbers are thrown away: the conversion is called for the error it raises. As the
// whole list is walked before returning, the caller gets either every reference or an exception,
// and the keys stay text in the objects.
zyl::Ref<ILeksBrimlexTableObjectList> GetCheckedReferenceObjectsFromClipboard() {
    const zyl::Ref<ILeksBrimlexTableObjectList> objects = GetReferenceObjectsFromClipboard();
    for (int i = 0; i < objects->GetCount(); ++i)
        ZylStrToInt(objects->Get(i)->GetObjectKey());
    return objects;
}

// The list needs a "#" at both ends as well as between ids, or its first or last id would not be
// found. In "#1000#1001#" the id 1001 is found as "#1001#", while 100 is not, because "#100#" does
// not occur.
bool PasteListHoldsTable(const QString& pasteList, int tableId) {
    return pasteList.contains(u'#' + QString::number(tableId) + u'#');
}

// One listed table is enough, even if the clipboard also holds tables that are not listed; an
// empty clipboard set gives false.
bool ClipboardHoldsPasteListTable(const QString& pasteList) {
    const QList<int> tableIds = ZylClipboardTableIds();
    return std::any_of(tableIds.cbegin(), tableIds.cend(), [&](int tableId) { return PasteListHoldsTable(pasteList, tableId); });
}

// The key is passed on as text, so it need not be a number here, unlike in the checked paste.
void ShowReferencedObjectOfRow(IZylLeksOrdbokViewer* editor, platform::DataSet* dataSet, int button) {
    const QString object = dataSet->fieldByName(QStringLiteral("REF_OBJEKT"))->asString();
    if (button != 0 || object.isEmpty())
        return;
    editor->ShowReferencedObject(int(dataSet->fieldByName(QStringLiteral("REF_TABELL_ID"))->asInteger()), object, QString());
}
