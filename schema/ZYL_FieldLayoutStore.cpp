/*
 * Turns layout rows into info objects and back by building SQL text for SKJEMA__FELT_OPPSETT. Load
 * and ListForTable read, Save chooses between update and insert, and Delete insists that the row
 * is there. Both writers ask exists first and then hand one finished statement to
 * executeCommitted, so each change is a transaction of its own. Text values go through
 * ZylQuotedSQLText and ids through QString::number.
 */
#include "schema/ZYL_FieldLayoutStore.h"

#include "foundation/L1DBBasis.h"
#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylWait.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_SQLText.h"

namespace {

// The flag is stored as quoted text, not as a bare number, matching the text comparison with "0"
// in Load.
QString flagText(bool flag)
{
    return ZylQuotedSQLText(flag ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

bool TZylMetaData_FieldLayoutInfo::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylMetaData_FieldLayoutInfo>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

// Only keeps the pointer; the methods use the controller's services and metadata when they are
// called.
TZylMetaData_OracleFieldLayoutManager::TZylMetaData_OracleFieldLayoutManager(TZYL_MetaController* metaController)
    : metaController_(metaController)
{
}

bool TZylMetaData_OracleFieldLayoutManager::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylMetaData_FieldLayoutManager>(this, iid, out)
        || InterfacedObject::queryInterface(iid, out);
}

// Does not report a missing row: the caller then gets an info with the requested id and the
// defaults of its class, which are table id 0, no name or XML, show-all on and sort order ".PK.".
zyl::Ref<IZylMetaData_FieldLayoutInfo> TZylMetaData_OracleFieldLayoutManager::Load(int layoutId)
{
    // The metadata is needed too, because this query is created from its connection and not from
    // the controller's services.
    ZYL_ASSERT(metaController_ && metaController_->MetaData());
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    const zyl::Ref<IL1QueryDataset> query = metaController_->MetaData()->GetConnection()->CreateQueryDataset();
    query->SetSQL(QStringLiteral("SELECT * FROM SKJEMA__FELT_OPPSETT WHERE FELT_OPPSETT_ID=") + QString::number(layoutId));
    query->Open();
    const zyl::Ref<IZylMetaData_FieldLayoutInfo> info(new TZylMetaData_FieldLayoutInfo);
    info->SetID(layoutId);
    platform::DataSet* row = query->GetDataset();
    if (!row->eof()) {
        info->SetTableID(int(row->fieldByName(QStringLiteral("TABELL_ID"))->asInteger()));
        info->SetName(row->fieldByName(QStringLiteral("NAVN"))->asString());
        info->SetXML(row->fieldByName(QStringLiteral("FELT_OPPSETT_INNHOLD"))->asString());
        const platform::Field* showAll = row->fieldByName(QStringLiteral("VIS_ALLE"));
        // Only a stored "0" turns the flag off; null and other text mean show all.
        info->SetShowAll(showAll->isNull() || showAll->asString() != QStringLiteral("0"));
        const platform::Field* sortOrder = row->fieldByName(QStringLiteral("SORTERING"));
        // Null leaves the default ".PK." in place, whereas a text that is not null replaces it,
        // even an empty one.
        if (!sortOrder->isNull())
            info->SetSortOrder(sortOrder->asString());
    }
    query->Close();
    return info;
}

bool TZylMetaData_OracleFieldLayoutManager::exists(int layoutId)
{
    // The count is compared as text, so an answer other than "0" means the row is there.
    return metaController_->GetDBServices()->SelectString(
               QStringLiteral("select Count(*) from SKJEMA__FELT_OPPSETT WHERE FELT_OPPSETT_ID=")
                   + QString::number(layoutId),
               QStringLiteral("0"))
           != QStringLiteral("0");
}

void TZylMetaData_OracleFieldLayoutManager::executeCommitted(const QString& sql)
{
    // A fresh clone for each call. If the statement throws, Commit is not reached.
    const zyl::Ref<IZylDBServices> clone = metaController_->GetDBServices()->CloneConnection();
    clone->ExecSQL(sql, true);
    clone->Commit();
}

// Three cases. An id with a row updates that row; an id without one, say 7 after its row was
// deleted, inserts a row under the same id 7; id 0 first takes a number from the sequence and then
// inserts.
void TZylMetaData_OracleFieldLayoutManager::Save(IZylMetaData_FieldLayoutInfo* info)
{
    ZYL_ASSERT(metaController_ && info);
    const zyl::Ref<IZylDBServices> services = metaController_->GetDBServices();
    ZYL_ASSERT(services);
    // Id 0 means not yet stored, so the database is not asked about it.
    if (info->GetID() != 0 && exists(info->GetID())) {
        executeCommitted(QStringLiteral("UPDATE SKJEMA__FELT_OPPSETT SET NAVN=") + ZylQuotedSQLText(info->GetName())
                         + QStringLiteral(", TABELL_ID=") + QString::number(info->GetTableID())
                         + QStringLiteral(", VIS_ALLE=") + flagText(info->GetShowAll())
                         + QStringLiteral(", SORTERING=") + ZylQuotedSQLText(info->GetSortOrder())
                         + QStringLiteral(", FELT_OPPSETT_INNHOLD=") + ZylQuotedSQLText(info->GetXML())
                         + QStringLiteral(" WHERE felt_oppsett_ID=") + QString::number(info->GetID()));
        return;
    }
    if (info->GetID() == 0) {
        const zyl::Ref<IZylOracleDBServices> sequences = zyl::queryInterface<IZylOracleDBServices>(services);
        ZYL_ASSERT(sequences);
        // The number is put into the caller's object, so saving that object again updates the row
        // instead of adding a second one. If the insert fails the object keeps the number, and the
        // next try inserts under it.
        info->SetID(sequences->GetNextSequenceValue(QStringLiteral("SKJEMA__FELT_OPPSETT_SEQ")));
    }
    // The flag and the sort order are written at once, or a new layout would lose them.
    executeCommitted(
        QStringLiteral("INSERT INTO SKJEMA__FELT_OPPSETT (FELT_OPPSETT_ID, NAVN, TABELL_ID, FELT_OPPSETT_INNHOLD, "
                       "VIS_ALLE, SORTERING) VALUES(")
        + QString::number(info->GetID()) + QStringLiteral(", ") + ZylQuotedSQLText(info->GetName())
        + QStringLiteral(", ") + QString::number(info->GetTableID()) + QStringLiteral(", ")
        + ZylQuotedSQLText(info->GetXML()) + QStringLiteral(", ") + flagText(info->GetShowAll())
        + QStringLiteral(", ") + ZylQuotedSQLText(info->GetSortOrder()) + u')');
}

// Appends to the list without clearing it and returns only the number of rows added now. The query
// names no order, so callers must not count on one.
int TZylMetaData_OracleFieldLayoutManager::ListForTable(int tableId, TStringList* strings)
{
    ZYL_ASSERT(tableId != 0 && strings);
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    const std::unique_ptr<platform::DataSet> rows = metaController_->GetDBServices()->OpenDataSet(
        QStringLiteral("SELECT FELT_OPPSETT_ID, NAVN FROM SKJEMA__FELT_OPPSETT WHERE TABELL_ID=")
        + QString::number(tableId));
    int count = 0;
    // The layout id travels as the object beside each name, so a picked line leads back to its row
    // even when two layouts share a name.
    for (; !rows->eof(); rows->next(), ++count)
        strings->addObject(rows->fieldByName(QStringLiteral("NAVN"))->asString(),
                           rows->fieldByName(QStringLiteral("FELT_OPPSETT_ID"))->asInteger());
    return count;
}

void TZylMetaData_OracleFieldLayoutManager::Delete(int layoutId)
{
    ZYL_ASSERT(metaController_ && metaController_->GetDBServices());
    // A DELETE that matches no row is no error in SQL, so without this test the user would not
    // learn that nothing was deleted.
    if (!exists(layoutId))
        throw Exception(QStringLiteral("Ble bedt om å slette layout med ID=%1, men ingen slik layout finnes i "
                                       "databasen. Derfor ingenting slettet.")
                            .arg(layoutId));
    executeCommitted(QStringLiteral("DELETE FROM SKJEMA__FELT_OPPSETT WHERE FELT_OPPSETT_ID=")
                     + QString::number(layoutId));
}
