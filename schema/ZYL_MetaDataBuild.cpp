// Reading the metadata of one application from the metadata tables.

#include "schema/ZYL_MetaData.h"

#include "foundation/L1DBBasis.h"
#include "foundation/L1TraceBlock.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "platform/DataSet.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_MetaDataColumns.h"
#include "schema/ZYL_MetaDataRead.h"
#include "schema/ZYL_OperationSystem.h"
#include "schema/ZYL_Reports.h"
#include "schema/ZYL_TreeViewSystem.h"

#include <QSet>

namespace col = metadatacolumns;

namespace {

// Runs sql through the query dataset and hands each row to readRow.
template <class ReadRow>
void forEachRow(IL1QueryDataset* query, const QString& sql, ReadRow readRow)
{
    // The build steps share one query dataset, so it is opened for this statement and closed again
    // after the last row. readRow must not run another statement through the same dataset while
    // its rows are still being walked.
    ZylOpenMetaDataQuery(query, sql);
    for (platform::DataSet* dataset = query->GetDataset(); !dataset->eof(); dataset->next())
        readRow(dataset);
    query->Close();
}

} // namespace

// The steps run in the order of what they look up: fields are added to tables found by id,
// categories receive tables, and picture records are attached to fields. The operation system and
// the symbol loader are handed this object, so they run once tables, fields, keys and categories
// are in place.
void TZYLMetaData::BuildFromDatabaseConnection(const zyl::Ref<IZYLDatabaseConnection>& connection, int applicationId)
{
    ZYL_ASSERT(connection);
    const TL1TraceBlock trace(QStringLiteral("TZYLMetaData.BuildFromDatabaseConnection"));
    applicationId_ = applicationId;
    connection_ = connection;
    // The tables go before the row source is replaced, because fieldRows_ supplies their field
    // attributes and has to outlive them.
    tables_.clear();
    fieldRows_ = std::make_unique<TZylMetaDataFieldRows>(this);
    foreignKeys_.clear();
    categories_.clear();

    const zyl::Ref<IL1QueryDataset> query = connection->CreateQueryDataset();
    CreateTablesFromDataset(query.get());
    CreateMinimalFields();
    CreateForeignKeysFromDataset(query.get());
    CreateTableCategoriesFromDataset(query.get());
    BuildCategoryHierarchy();
    LinkForeignKeysToTables();

    ZYL_ASSERT(operationSystem_);
    operationSystem_->LoadFromDB(connection, this, applicationId_);
    ReadImageInfo(query.get());
    ReadGraphicSymbols();

    const zyl::Ref<IZylTreeViewSystem> treeViewSystem = zyl::queryInterface<IZylTreeViewSystem>(treeViewSystem_);
    ZYL_ASSERT(treeViewSystem);
    treeViewSystem->Load(GetDBServices());
    ZYL_ASSERT(reports_);
    reports_->Connect(GetDBServices());
}

void TZYLMetaData::CreateTablesFromDataset(IL1QueryDataset* query)
{
    const TL1TraceBlock trace(QStringLiteral("CreateTablesFromDataset"));
    // AddTable files the table under its name and LoadFromDataset then fills it from the same row.
    // Since tables_ keeps equal names in insertion order, ORDER BY TABELL_ID makes tables of the
    // same name stand in ascending id.
    forEachRow(query,
               QStringLiteral("SELECT TABELL_ID, NAVN, DISPLAY_NAVN, TABELL_TYPE, PRIMAER_NOKKEL_FELT, NORMALISERING, "
                              "DEFAULT_FELT_OPPSETT_ID, KATEGORI_ID, LISTE_QUERY, SKJEMA, SEKVENS, "
                              "DEFAULT_SOEKE_OPPSETT_ID,  SORTERINGSNR, OBJEKTVISER_FLAPP_TITTEL, BESKRIVELSE_KORT, "
                              "PRIMAER_SOEKE_FELT FROM MA_SKJEMA__TABELL WHERE TABELL_ID IN (SELECT TABELL_ID FROM "
                              "MA_SKJEMA__TABELL_FOR_APPL WHERE APPLIKASJON_ID = %1) ORDER BY TABELL_ID")
                   .arg(applicationId_),
               [this](platform::DataSet* dataset) { AddTable(col::text(dataset, "NAVN"))->LoadFromDataset(dataset); });
}

// Gives each field only its id and name, enough to find it by either; the remaining attributes
// wait until one of them is asked for. The sort number and display name in the ORDER BY decide the
// order in which AddField is called for a table.
void TZYLMetaData::CreateMinimalFields()
{
    const TL1TraceBlock trace(QStringLiteral("CreateMinimalFields"));
    const std::unique_ptr<platform::DataSet> dataset = ZylReadMetaDataRows(GetDBServices().get(),
        QStringLiteral("SELECT f.FELT_ID, f.TABELL_ID, f.NAVN  FROM SKJEMA__FELT f WHERE f.tabell_id IN (SELECT "
                       "tabell_id FROM MA_SKJEMA__TABELL_FOR_APPL a WHERE a.applikasjon_id=%1) ORDER BY "
                       "f.tabell_id, f.SORTERINGSNR, f.DISPLAY_NAVN")
            .arg(applicationId_));
    TZylMetaData_Table* table = nullptr;
    for (; !dataset->eof(); dataset->next()) {
        const int tableId = col::integer(dataset.get(), "TABELL_ID");
        // Rows arrive grouped by table, so the table is looked up only when the id changes: ids 3,
        // 3, 3, 7 cost two lookups, not four.
        if (!table || table->TableID() != tableId) {
            table = FindTableByID(tableId);
            if (!table)
                ZylInternalError(QStringLiteral("Skulle ha funnet meta-tabell med ID: ") + QString::number(tableId));
        }
        table->AddField(col::text(dataset.get(), "NAVN"))->SetFieldID(col::integer(dataset.get(), "FELT_ID"));
    }
}

void TZYLMetaData::CreateForeignKeysFromDataset(IL1QueryDataset* query)
{
    const TL1TraceBlock trace(QStringLiteral("CreateForeignKeysFromDataset"));
    const QString applicationTables =
        QStringLiteral("(select TABELL_ID from MA_SKJEMA__TABELL_FOR_APPL where APPLIKASJON_ID=%1)").arg(applicationId_);
    // The explicit null test keeps keys with no IGNORER value, since in SQL a comparison of NULL
    // with '1' is not true and would drop them. Both ends must be tables of this application, as
    // LinkForeignKeysToTables needs both table objects.
    const QString sql = QStringLiteral("SELECT * FROM SKJEMA__FREMMED_NOKKEL WHERE ((%1<>'1' or %1 is null) and "
                                       "FRA_TABELL_ID in %2  AND TIL_TABELL_ID IN %2)")
                            .arg(QStringLiteral("IGNORER"), applicationTables);
    forEachRow(query, sql, [this](platform::DataSet* dataset) {
        auto key = std::make_unique<TZylMetaData_ForeignKey>(this, col::text(dataset, "NAVN"));
        try {
            key->LoadFromDataset(dataset);
        } catch (const Exception& e) {
            // A key that cannot be read is dropped; the rest of the metadata is still usable.
            ZylShowMessage(QStringLiteral("Fremmednøkkel fra metadatabasen ignorert pga. problem under innlesing:\r\n\r\n")
                           + e.message());
            // Leaves only this row's call: the partly read key is destroyed here without reaching
            // foreignKeys_, and the loop goes on with the next row.
            return;
        }
        addForeignKey(std::move(key));
    });
}

void TZYLMetaData::CreateTableCategoriesFromDataset(IL1QueryDataset* query)
{
    ZYL_ASSERT(categories_.empty());
    forEachRow(query, QStringLiteral("SELECT * FROM MA_SKJEMA__TABELL_KATEGORI"), [this](platform::DataSet* dataset) {
        categories_.push_back(std::make_unique<TZylMetaData_TableCategory>());
        categories_.back()->LoadFromDataset(dataset);
    });
    // Parents are resolved in a second pass because the query has no ORDER BY, so a category may
    // be read before the one it lies under. The parent links must be set before
    // BuildCategoryHierarchy, whose cycle check walks them.
    for (const auto& category : categories_)
        if (category->SuperCategoryID() != 0)
            category->SetParent(CategoryByID(category->SuperCategoryID(),
                                             QStringLiteral("TZYLMetaData.CreateTableCategoriesFromDataset")));
}

void TZYLMetaData::raiseIfCategoryCycle()
{
    // Every walk up the parents ends at the top unless it meets a category twice; that
    // category lies under itself, and walking the tree would never end.
    for (const auto& category : categories_) {
        // Each start gets its own set, since separate walks may share ancestors. With 4 under 7
        // and 7 under 4, the walk from 4 meets 4, 7 and 4 again, and raises naming 4.
        QSet<const TZylMetaData_TableCategory*> seen;
        for (const TZylMetaData_TableCategory* walk = category.get(); walk; walk = walk->Parent()) {
            if (seen.contains(walk))
                ZylInternalError(QStringLiteral("Syklisk kategorihierarki: kategori med ID %1 ligger under seg selv")
                                     .arg(walk->CategoryID()),
                                 QStringLiteral("TZYLMetaData.BuildCategoryHierarchy"));
            seen.insert(walk);
        }
    }
}

void TZYLMetaData::BuildCategoryHierarchy()
{
    ZYL_ASSERT(rootCategory_.GetSubCategoryCount() == 0);
    // Has to come before the tree is used: HasTables recurses through the subcategories and would
    // not return from a loop.
    raiseIfCategoryCycle();
    for (const auto& category : categories_) {
        if (category->SuperCategoryID() <= 0) {
            // A category with super id 0 hangs under the root but keeps a null Parent(), so a walk
            // upwards ends at it and does not reach rootCategory_.
            rootCategory_.AddSubCategory(category.get());
            continue;
        }
        TZylMetaData_TableCategory* parent =
            CategoryByID(category->SuperCategoryID(), QStringLiteral("TZYLMetaData.BuildCategoryHierarchy"));
        category->SetParent(parent);
        parent->AddSubCategory(category.get());
    }
    for (const auto& table : tables_) {
        // A table without a category stays out of the tree but remains in tables_. A category id
        // that is set but unknown stops the build instead.
        if (table->CategoryID() == 0)
            continue;
        TZylMetaData_TableCategory* category = FindCategoryByID(table->CategoryID());
        if (!category)
            ZylInternalError(QStringLiteral("Udefinert kategory (id=%1) for tabellen \"%2\"")
                                 .arg(table->CategoryID())
                                 .arg(table->Name()));
        category->AddTable(table.get());
    }
    // Sorting waits until every table has been added, because AddTable on a category merely
    // appends.
    for (const auto& category : categories_)
        category->SortTables();
}

// Registers each key with both of its tables, each time passing the table at the other end. A key
// from A to B is linked to A with B as partner and to B with A; for a key from a table to itself
// the two calls are the same.
void TZYLMetaData::LinkForeignKeysToTables()
{
    for (const auto& key : foreignKeys_) {
        ZYL_ASSERT(key->FromTable() && key->ToTable());
        key->FromTable()->LinkForeignKey(key.get(), key->ToTable());
        key->ToTable()->LinkForeignKey(key.get(), key->FromTable());
    }
}

void TZYLMetaData::ReadImageInfo(IL1QueryDataset* query)
{
    forEachRow(query,
               QStringLiteral("SELECT SKJEMA__BILDE_FELT.* FROM SKJEMA__BILDE_FELT,SKJEMA__FELT,"
                              "MA_SKJEMA__TABELL_FOR_APPL WHERE MA_SKJEMA__TABELL_FOR_APPL.APPLIKASJON_ID=%1 AND "
                              "MA_SKJEMA__TABELL_FOR_APPL.TABELL_ID=SKJEMA__FELT.TABELL_ID AND SKJEMA__FELT.FELT_ID = "
                              "SKJEMA__BILDE_FELT.FELT_ID")
                   .arg(applicationId_),
               [this](platform::DataSet* dataset) {
                   // Attaching the picture record does not load the field's other attributes, and
                   // their later load leaves the record alone. If a field has several rows, the
                   // last one read stays, since CreateImageInfo replaces the record. A row whose
                   // field is not found is reported and skipped.
                   const int fieldId = col::integer(dataset, "FELT_ID");
                   if (TZylMetaData_Field* field = FindFieldByID(fieldId))
                       field->CreateImageInfo()->LoadFromDataset(dataset);
                   else
                       ZylShowMessage(QStringLiteral("Feil oppstått under lesing av BildeFelt info fra "
                                                     "metadatabasen. Fant ikke felt med ID=")
                                      + QString::number(fieldId));
               });
}

void TZYLMetaData::ReadGraphicSymbols()
{
    const TL1TraceBlock trace(QStringLiteral("ReadGraphicSymbols"));
    const zyl::Ref<IZylGraphicSymbolProviderLoader> loader =
        zyl::queryInterface<IZylGraphicSymbolProviderLoader>(symbolProvider_);
    ZYL_ASSERT(loader);
    loader->Load(GetDBServices(), this);
}
