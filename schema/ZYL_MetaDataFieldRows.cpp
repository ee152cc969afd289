#include "schema/ZYL_MetaDataFieldRows.h"

#include "foundation/L1TraceBlock.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaDataColumns.h"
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
                                            const std::function<void(platform::DataSet*)>& readRow)
{
    if (!rows_.contains(table->TableID()))
        ReadRowsOfTablesNotLoaded(table);
    // A table's rows lie together (the read is ordered by table): one search for the
    // first, then the next ones in turn, instead of a search through the read per row.
    const QList<RowPlace> places = rows_.take(table->TableID());
    if (places.isEmpty())
        return;
    platform::DataSet* dataset = places.first().first;
    // Tables asked in the read's order find the dataset on their first row already.
    if (dataset->bookmark() != places.first().second)
        dataset->gotoBookmark(places.first().second);
    for (const RowPlace& place : places) {
        ZYL_ASSERT(dataset->bookmark() == place.second);
        readRow(dataset);
        dataset->next();
    }
}

void TZylMetaDataFieldRows::ReadRowsOfTablesNotLoaded(const TZylMetaData_Table* asking)
{
    // The asking table counts as loaded already (a failed load is not tried again).
    QList<int> tableIds{asking->TableID()};
    for (int i = 0; i < metaData_->GetTableCount(); ++i) {
        const TZylMetaData_Table* table = metaData_->GetTable(i);
        if (table != asking && !table->FieldsLoaded() && !rows_.contains(table->TableID()))
            tableIds << table->TableID();
    }
    const TL1TraceBlock trace(QStringLiteral("Leser felt-metadata for %1 tabeller").arg(tableIds.size()));
    QStringList idTexts;
    for (int id : tableIds)
        idTexts << QString::number(id);
    const zyl::Ref<IZylDBServices> services = metaData_->GetDBServices();
    ZYL_ASSERT(services);
    std::unique_ptr<platform::DataSet> dataset = ZylReadMetaDataRows(services.get(),
        QStringLiteral("SELECT FELT_ID, TABELL_ID, NAVN, DISPLAY_NAVN, DEFAULT_BREDDE, DATA_TYPE, DATA_LENGDE, "
                       "IGNORER, ER_KONTEKST_FELT, INKLUDER_I_KOPIERING, ER_OBLIGATORISK, BOKSTAV_TYPE, "
                       "DEFAULT_SOEKE_TYPE, MIME_TYPE, POPUP_QUERY, POPUP_TYPE, BESKRIVELSE_KORT, SORTERINGSNR "
                       "FROM SKJEMA__FELT WHERE TABELL_ID = ANY ('{%1}'::integer[]) ORDER BY TABELL_ID")
            .arg(idTexts.join(u',')));
    for (int id : tableIds)
        rows_.insert(id, {});
    for (dataset->first(); !dataset->eof(); dataset->next())
        rows_[metadatacolumns::integer(dataset.get(), "TABELL_ID")].append({dataset.get(), dataset->bookmark()});
    reads_.push_back(std::move(dataset));
}
