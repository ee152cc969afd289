/*
 * Fills one list of operations from the database and ties handlers to them by name. LoadFromDB has
 * to run before RegisterHandler, since a handler can only be attached to an operation already in
 * the list.
 */
#include "schema/ZYL_Operations.h"

#include "foundation/L1DBBasis.h"
#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "schema/ZYL_MetaDataRead.h"

TZylOperationSystem::TZylOperationSystem() : operations_(new TZylOperations) {}

bool TZylOperationSystem::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylOperationSystem>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

bool TZylOperationSystem::RegisterHandler(const QString& schema, const QString& tableName,
                                          const QString& operationName, const zyl::Ref<IZylOperationHandler>& handler)
{
    ZYL_ASSERT(handler);
    const zyl::Ref<IZylOperation> operation = operations_->Find(schema, tableName, operationName);
    if (!operation) {
        L1DebugWindow().Warning(QStringLiteral("Fant ikke Operasjon med navn: ") + operationName
                                + QStringLiteral(" (og riktig skjema og tabellnavn)"));
        return false;
    }
    // Replaces a handler set earlier. Only the first operation with these names gets it; a later
    // one with the same names stays without a handler and is therefore not offered by
    // GetApplicable.
    operation->SetHandler(handler);
    return true;
}

void TZylOperationSystem::LoadFromDB(const zyl::Ref<IZYLDatabaseConnection>& connection, IZYLMetaData* metaData,
                                     int applicationId)
{
    ZYL_ASSERT(connection);
    ZYL_ASSERT(metaData);
    const zyl::Ref<IL1QueryDataset> query = connection->CreateQueryDataset();
    // Ordered, so that the first of several operations with the same names is the same
    // one on every load.
    ZylOpenMetaDataQuery(query.get(),
                         QStringLiteral("SELECT * FROM SKJEMA__OPERASJON WHERE TABELL_ID IN (SELECT TABELL_ID FROM "
                                        "MA_SKJEMA__TABELL_FOR_APPL WHERE APPLIKASJON_ID = ")
                             + QString::number(applicationId) + QStringLiteral(") ORDER BY OPERASJON_ID"));
    // A row that raises ends the load at once, and the operations of the rows before it stay in
    // the list.
    for (platform::DataSet* dataset = query->GetDataset(); !dataset->eof(); dataset->next()) {
        const zyl::Ref<IZylOperation> operation(new TZylOperation);
        // Loaded before it is added, so an operation whose row raises never enters the list half
        // filled.
        operation->LoadFromDataset(dataset, metaData);
        operations_->Add(operation);
    }
    query->Close();
}

zyl::Ref<IZylOperationSystem> CreateOperationSystem()
{
    return zyl::Ref<IZylOperationSystem>(new TZylOperationSystem);
}
