/*
 * Holds the tables, foreign keys and categories that describe a database and answers lookups by
 * id, name and relation. The object owns these parts and hands out plain pointers, which are good
 * only while it lives. Tables and foreign keys are kept in name order, so an index is a place in
 * that order and not an id. Methods named Find return null when nothing matches, while
 * TableByName, FieldByID and CategoryByID build on them and raise an internal error instead.
 * Constructing an object also makes it the process's current metadata.
 */
#include "schema/ZYL_MetaData.h"

#include "foundation/L1DBBasis.h"
#include "foundation/L1DebugWindow.h"
#include "foundation/L1TraceBlock.h"
#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_OperationSystem.h"
#include "schema/ZYL_Reports.h"
#include "schema/ZYL_TreeViewSystem.h"

#include <algorithm>

namespace {

zyl::Ref<IZYLMetaData>& currentMetaData()
{
    static zyl::Ref<IZYLMetaData> metaData;
    return metaData;
}

// Names that differ only in case count as equal, so they end up next to each other in the sorted
// lists.
bool nameLess(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Inserts after every element of an equal name, as a stable re-sort after appending would.
template <class T>
T* insertSortedByName(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> item)
{
    // upper_bound gives the first element whose name is greater, and needs the list sorted
    // already. Adding Kunde to Adresse, kunde, Vare finds Vare and gives Adresse, kunde, Kunde,
    // Vare. The elements are unique_ptrs, so a pointer returned earlier stays valid when the
    // vector moves them, but indexes after the new element shift by one.
    const auto position = std::upper_bound(list.begin(), list.end(), item,
                                           [](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
                                               return nameLess(a->Name(), b->Name());
                                           });
    return list.insert(position, std::move(item))->get();
}

} // namespace

zyl::Ref<IZylReportService> ZylReportService;

zyl::Ref<IZYLMetaData> ZylCurrentMetaData()
{
    return currentMetaData();
}

// The registration is a counted reference: the metadata stays alive until another object replaces
// it or an empty reference is set.
void ZylSetCurrentMetaData(const zyl::Ref<IZYLMetaData>& metaData)
{
    currentMetaData() = metaData;
}

// The object must be created on the heap and held by reference, since it gives out a counted
// reference to itself here. Registration comes after the members are created, so whoever asks for
// the current metadata finds these services in place; the connection and the tables come later.
TZYLMetaData::TZYLMetaData() : fieldRows_(std::make_unique<TZylMetaDataFieldRows>(this))
{
    symbolProvider_ = CreateGraphicSymbolProvider();
    ZylSetGraphicSymbolProvider(symbolProvider_);
    operationSystem_ = CreateOperationSystem();
    treeViewSystem_ = CreateTreeViewSystem(this);
    reports_ = CreateReports();
    ZylSetCurrentMetaData(zyl::Ref<IZYLMetaData>(this));
    L1DebugWindow().Print(QStringLiteral("++TZylMetadata.Create++"));
}

TZYLMetaData::~TZYLMetaData()
{
    const TL1TraceBlock trace(QStringLiteral("TZylMetadata.Destroy"));
    // Clearing by hand fixes the order of destruction, tables before foreign keys before
    // categories, whatever order the members are declared in. The operation and tree view systems
    // are let go only after the model is empty.
    tables_.clear();
    foreignKeys_.clear();
    categories_.clear();
    operationSystem_.reset();
    treeViewSystem_.reset();
}

bool TZYLMetaData::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZYLMetaData>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

zyl::Ref<IZylReports> TZYLMetaData::GetReports()
{
    return reports_;
}

zyl::Ref<IZylGraphicSymbolProvider> TZYLMetaData::GetGraphicSymbolProvider()
{
    return symbolProvider_;
}

zyl::Ref<IZylOperationSystem> TZYLMetaData::GetOperationSystem()
{
    return operationSystem_;
}

zyl::Ref<zyl::IUnknown> TZYLMetaData::GetTreeViewSystem()
{
    return treeViewSystem_;
}

zyl::Ref<IZYLDatabaseConnection> TZYLMetaData::GetConnection()
{
    return connection_;
}

zyl::Ref<IZylDBServices> TZYLMetaData::GetDBServices()
{
    // The services are a second interface of the connection object, so both share one session and
    // no separate member has to be kept in step.
    return zyl::queryInterface<IZylDBServices>(connection_);
}

TZylMetaData_Table* TZYLMetaData::AddTable(const QString& name)
{
    return insertSortedByName(tables_, std::make_unique<TZylMetaData_Table>(this, name, fieldRows_.get()));
}

void TZYLMetaData::addForeignKey(std::unique_ptr<TZylMetaData_ForeignKey> key)
{
    insertSortedByName(foreignKeys_, std::move(key));
}

TZylMetaData_Table* TZYLMetaData::GetTable(int index)
{
    ZYL_ASSERT(index >= 0 && index < GetTableCount());
    return tables_[size_t(index)].get();
}

TZylMetaData_ForeignKey* TZYLMetaData::GetForeignKey(int index)
{
    ZYL_ASSERT(index >= 0 && index < GetForeignKeyCount());
    return foreignKeys_[size_t(index)].get();
}

TZylMetaData_TableCategory* TZYLMetaData::GetCategory(int index)
{
    ZYL_ASSERT(index >= 0 && index < GetCategoryCount());
    return categories_[size_t(index)].get();
}

TZylMetaData_Table* TZYLMetaData::FindTableByID(int tableId)
{
    for (const auto& table : tables_)
        if (table->TableID() == tableId)
            return table.get();
    return nullptr;
}

// The search is linear although the list is sorted, because the order knows only names and
// SameName also takes the schema. The start index lets a caller go on after a hit.
int TZYLMetaData::indexOfTableNamed(const QString& name, const QString& schema, int from) const
{
    for (int i = from; i < int(tables_.size()); ++i)
        if (tables_[size_t(i)]->SameName(name, schema))
            return i;
    return -1;
}

TZylMetaData_Table* TZYLMetaData::FindTableByName(const QString& name, const QString& schema)
{
    // Without a schema SameName compares the stored names, so both forms are one search.
    const int first = indexOfTableNamed(name, schema, 0);
    // No match gives null, but an ambiguous name is an error. If the first hit is at index 3, the
    // second search starts at 4, and a hit there means the name is not unique.
    // FindFirstTableByName leaves out this second search.
    if (first < 0)
        return nullptr;
    if (indexOfTableNamed(name, schema, first + 1) >= 0)
        ZylInternalError(QStringLiteral("Tabellnavnet [%1] er ikke unikt.")
                             .arg(schema.isEmpty() ? name : schema + u'.' + name),
                         QStringLiteral("TZylMetaData.FindTableByName"));
    return tables_[size_t(first)].get();
}

TZylMetaData_Table* TZYLMetaData::TableByName(const QString& name, const QString& schema)
{
    TZylMetaData_Table* table = FindTableByName(name, schema);
    if (!table)
        ZylInternalError(QStringLiteral("Meta-tabellen %1 ikke funnet.")
                             .arg(schema.isEmpty() ? name : schema + u'.' + name),
                         QStringLiteral("TZylMetaData.TableByName"));
    return table;
}

TZylMetaData_Table* TZYLMetaData::FindFirstTableByName(const QString& name, const QString& schema)
{
    const int first = indexOfTableNamed(name, schema, 0);
    return first < 0 ? nullptr : tables_[size_t(first)].get();
}

// The first table in name order that knows the id wins, just as in FindFieldByID, so the two agree
// on which table a field belongs to.
TZylMetaData_Table* TZYLMetaData::FindTableOfField(int fieldId)
{
    for (const auto& table : tables_)
        if (table->FindFieldByID(fieldId))
            return table.get();
    return nullptr;
}

TZylMetaData_Field* TZYLMetaData::FindFieldByID(int fieldId)
{
    for (const auto& table : tables_)
        if (TZylMetaData_Field* field = table->FindFieldByID(fieldId))
            return field;
    return nullptr;
}

// The caller passes its own name as place, so the error points to the code that asked for the
// field.
TZylMetaData_Field* TZYLMetaData::FieldByID(int fieldId, const QString& place)
{
    TZylMetaData_Field* field = FindFieldByID(fieldId);
    if (!field)
        ZylInternalError(QStringLiteral("Unable to find field with ID: ") + QString::number(fieldId), place);
    return field;
}

TZylMetaData_TableCategory* TZYLMetaData::FindCategoryByID(int categoryId)
{
    for (const auto& category : categories_)
        if (category->CategoryID() == categoryId)
            return category.get();
    return nullptr;
}

TZylMetaData_TableCategory* TZYLMetaData::CategoryByID(int categoryId, const QString& place)
{
    TZylMetaData_TableCategory* category = FindCategoryByID(categoryId);
    if (!category)
        ZylInternalError(QStringLiteral("Unable to find category with ID: ") + QString::number(categoryId), place);
    return category;
}

int TZYLMetaData::GetTables(TStringList* strings)
{
    ZYL_ASSERT(strings);
    // The list is not emptied first, and the return value counts the tables, not the list: with 2
    // strings already there and 5 tables, the result is 5. Each entry's object wraps a plain
    // pointer to a table owned here, so the entries must not be used after the metadata has gone.
    for (const auto& table : tables_)
        strings->addObject(table->Name(), std::make_shared<TZylMetaDataTableObject>(table.get()));
    return GetTableCount();
}

// Keys are added after what the list already holds, in name order, and the result counts only
// those added by this call. With onlyInverse set, keys whose UseInverse is false are left out.
int TZYLMetaData::GetForeignKeysToTable(int tableId, QList<TZylMetaData_ForeignKey*>* list, bool onlyInverse)
{
    ZYL_ASSERT(list);
    int appended = 0;
    for (const auto& key : foreignKeys_) {
        if (key->ToTable()->TableID() == tableId && (!onlyInverse || key->UseInverse())) {
            list->append(key.get());
            ++appended;
        }
    }
    return appended;
}

TZylMetaData_ForeignKey* TZYLMetaData::MustFindSingleForeignKeyRelatingTables(int fromTableId, int toTableId,
                                                                              const QString& place)
{
    TZylMetaData_ForeignKey* found = nullptr;
    int count = 0;
    // The loop does not stop at a hit, because a second key is as much an error as none and the
    // message reports the exact number. Direction matters: a key from the second table to the
    // first is not counted.
    for (const auto& key : foreignKeys_) {
        if (key->FromTable()->TableID() == fromTableId && key->ToTable()->TableID() == toTableId) {
            found = key.get();
            ++count;
        }
    }
    if (count != 1)
        ZylInternalError(QStringLiteral("Systemet forventet å finne nøyaktig én fremmednøkkel mellom tabellene med ID "
                                        "%1 og %2, men istedet ble %3 nøkler funnet")
                             .arg(fromTableId)
                             .arg(toTableId)
                             .arg(count),
                         place.isEmpty() ? QStringLiteral("TZYLMetaData.MustFindSingleForeignKeyRelatingTables") : place);
    return found;
}

namespace {

// A key of two or more field pairs does not qualify, even when the field is one of them. The count
// is tested before GetItem(0), so a key without pairs is never indexed.
bool isSingularKeyOfField(TZylMetaData_ForeignKey* key, TZylMetaData_Field* field)
{
    return key->FromTable() == field->Table() && key->GetFieldPairCount() == 1
        && key->FieldPairs()->GetItem(0)->GetFromField() == field;
}

} // namespace

// Searches twice, through the table's own keys and through all keys, and asserts that both give
// the same key or both give none. A key entered in only one of the two lists is caught this way.
// If a field has two such keys, both lists must also hold the same one first.
TZylMetaData_ForeignKey* TZYLMetaData::FindSingularForeignKeyForField(TZylMetaData_Field* field)
{
    ZYL_ASSERT(field);
    TZylMetaData_ForeignKey* found = nullptr;
    const zyl::Ref<IZylMetaData_ForeignKeys> tableKeys = field->Table()->ForeignKeys();
    for (int i = 0; i < tableKeys->GetCount() && !found; ++i)
        if (isSingularKeyOfField(tableKeys->GetItem(i), field))
            found = tableKeys->GetItem(i);

    TZylMetaData_ForeignKey* foundAmongAll = nullptr;
    for (const auto& key : foreignKeys_) {
        if (isSingularKeyOfField(key.get(), field)) {
            foundAmongAll = key.get();
            break;
        }
    }
    ZYL_ASSERT(found == foundAmongAll);
    return found;
}
