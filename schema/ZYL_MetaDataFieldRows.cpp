/*
 * Supplies the field rows of one table at a time while querying for many at once. The first table
 * to ask triggers a single read for itself and the other tables not yet loaded; later tables are
 * served from that result. rows_ maps a table id to its range of rows, and reads_ keeps the
 * results those ranges point into.
 */
#include "schema/ZYL_MetaDataFieldRows.h"

#include "foundation/L1TraceBlock.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_MetaDataRead.h"
#include "schema/ZYL_MetaDataTable.h"

#include <QStringList>

TZylMetaDataFieldRows::TZylMetaDataFieldRows(IZYLMetaData* metaData) : metaData_(metaData)
{
    ZYL_ASSERT(metaData_);
}

TZylMetaDataFieldRows::~TZylMetaDataFieldRows() = default;

void TZylMetaDataFieldRows::TakeRowsOfTable(const TZylMetaData_Table* table,
                                            const std::function<void(const TZylMetaDataResultRow&)>& readRow)
{
    if (!rows_.contains(table->TableID()))
        ReadRowsOfTablesNotLoaded(table);
    // Taking the range removes it, so a table's rows are handed out once per read; asking again
    // for the same table runs a new query.
    const RowRange range = rows_.take(table->TableID());
    for (int row = range.first; row < range.first + range.count; ++row)
        readRow(TZylMetaDataResultRow(*range.read, row));
}

void TZylMetaDataFieldRows::ReadRowsOfTablesNotLoaded(const TZylMetaData_Table* asking)
{
    // The asking table counts as loaded already (a failed load is not tried again).
    QList<int> tableIds{asking->TableID()};
    for (int i = 0; i < metaData_->GetTableCount(); ++i) {
        const TZylMetaData_Table* table = metaData_->GetTable(i);
        // Skips tables that are loaded already or whose rows are still waiting from an earlier
        // read.
        if (table != asking && !table->FieldsLoaded() && !rows_.contains(table->TableID()))
            tableIds << table->TableID();
    }
    const TL1TraceBlock trace(QStringLiteral("Leser felt-metadata for %1 tabeller").arg(tableIds.size()));
    QStringList idTexts;
    for (int id : tableIds)
        idTexts << QString::number(id);
    const zyl::Ref<IZylDBServices> services = metaData_->GetDBServices();
    ZYL_ASSERT(services);
    auto read = std::make_unique<TZylMetaDataResult>(ZylReadMetaDataResult(services.get(),
        QStringLiteral("SELECT FELT_ID, TABELL_ID, NAVN, DISPLAY_NAVN, DEFAULT_BREDDE, DATA_TYPE, DATA_LENGDE, "
                       "IGNORER, ER_KONTEKST_FELT, INKLUDER_I_KOPIERING, ER_OBLIGATORISK, BOKSTAV_TYPE, "
                       "DEFAULT_SOEKE_TYPE, MIME_TYPE, POPUP_QUERY, POPUP_TYPE, BESKRIVELSE_KORT, SORTERINGSNR "
                       "FROM SKJEMA__FELT WHERE TABELL_ID = ANY ('{%1}'::integer[]) ORDER BY TABELL_ID")
            .arg(idTexts.join(u','))));
    // Each requested table first gets an empty range, so one without field rows still has an entry
    // to take.
    for (int id : tableIds)
        rows_.insert(id, {read.get(), 0, 0});
    const int rowCount = read->Result().rowCount();
    // ORDER BY TABELL_ID puts a table's rows side by side, so first row and count describe them.
    // For ids 3, 5, 8 and rows 3, 3, 8 the ranges are 3: first 0, count 2; 5: count 0; 8: first 2,
    // count 1.
    for (int row = 0; row < rowCount;) {
        const int tableId = TZylMetaDataResultRow(*read, row).Integer("TABELL_ID");
        int end = row + 1;
        while (end < rowCount && TZylMetaDataResultRow(*read, end).Integer("TABELL_ID") == tableId)
            ++end;
        rows_.insert(tableId, {read.get(), row, end - row});
        row = end;
    }
    // Moving the pointer leaves the result itself in place, so the ranges stored above stay valid.
    reads_.push_back(std::move(read));
}
