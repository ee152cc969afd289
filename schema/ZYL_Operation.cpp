/*
 * Carries one operation from its metadata row to its run. LoadFromDataset fills in names, flags
 * and tables, a handler is attached afterwards, and ConfirmAndRun puts the question to the user
 * before Run wraps the objects in an arguments object and passes it to the handler's Execute. Run
 * asks nothing itself, so a caller that goes straight to it has to do the asking first.
 */
#include "schema/ZYL_Operations.h"

#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataColumns.h"
#include "schema/ZYL_OperationConfirm.h"

namespace col = metadatacolumns;

namespace {

// Ids are never reused in a program run, so a switched-off confirmation never passes
// to an operation of a rebuilt metadata.
int nextOperationId()
{
    // Incremented before it is returned, so the first operation gets 1, the second 2.
    static int lastId = 0;
    return ++lastId;
}

// The flag columns are texts; an empty one (NULL) is no Boolean either.
bool flag(platform::DataSet* dataset, const char* column)
{
    return StrToBoolean(col::text(dataset, column));
}

} // namespace

TZylOperationArguments::TZylOperationArguments(TZylOperationMode mode, const zyl::Ref<IZylTableObjectIterator>& source,
                                               const zyl::Ref<IZylTableObjectIterator>& objects)
    : mode_(mode), source_(source), objects_(objects)
{
}

bool TZylOperationArguments::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylOperationArguments>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

bool TZylOperationBase::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylOperationHandler>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

bool TZylOperationBase::CanExecute(const zyl::Ref<IZylOperationArguments>&)
{
    // This default counts only for operations without a source table in the two row-to modes;
    // elsewhere forEachApplicable decides without calling CanExecute.
    return true;
}

TZylOperation::TZylOperation() : operationId_(nextOperationId()) {}

bool TZylOperation::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylOperation>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

bool TZylOperation::ConfirmAndRun(const zyl::Ref<IZylTableObjectIterator>& objects,
                                  const zyl::Ref<IZylTableObjectIterator>& source, TZylOperationMode mode)
{
    // Tested ahead of the dialog, so the user is not asked about something that cannot run; Run
    // treats the same state as an error.
    if (!handler_)
        return false;
    const bool confirmed = drastic_ ? ConfirmDrasticOperation(this) : ConfirmOperation(this);
    if (confirmed)
        Run(objects, source, mode);
    // True means the user agreed and Execute returned; an error in the handler leaves as an
    // exception, not as false.
    return confirmed;
}

void TZylOperation::Run(const zyl::Ref<IZylTableObjectIterator>& objects,
                        const zyl::Ref<IZylTableObjectIterator>& source, TZylOperationMode mode)
{
    if (!handler_)
        throw Exception(QStringLiteral("No Operation Handler"));
    const zyl::Ref<IZylOperationArguments> arguments(new TZylOperationArguments(mode, source, objects));
    // Lets a handler that is registered for several operations tell which one was chosen.
    arguments->SetOperation(this);
    // The handler may be let go while it runs (a package unloading); keep it alive.
    const zyl::Ref<IZylOperationHandler> handler = handler_;
    handler->Execute(arguments);
}

bool TZylOperation::ConfirmDrastic()
{
    // Test IsDrastic first: an ordinary operation is refused here. This only asks; on true the
    // caller still has to call Run.
    ZYL_ASSERT(drastic_);
    return ConfirmDrasticOperation(this);
}

bool TZylOperation::AppliesToMode(TZylOperationMode mode)
{
    switch (mode) {
    case ZylModeRowToRow:
        return rowToRow_;
    case ZylModeRowToTable:
        return rowToTable_;
    case ZylModeOperationOnRow:
        return operationOnRow_;
    }
    // Reached only by a value outside the three modes. No return follows, so this relies on the
    // call not coming back.
    ZylAssertionFailed(QStringLiteral("Ukjent operasjonstype (Supports)"), __FILE__, __LINE__);
}

void TZylOperation::LoadFromDataset(platform::DataSet* dataset, IZYLMetaData* metaData)
{
    ZYL_ASSERT(dataset);
    ZYL_ASSERT(metaData);
    const int tableId = col::integer(dataset, "TABELL_ID");
    // Read before the table lookup, because the error message below names the operation.
    name_ = col::text(dataset, "NAVN");
    title_ = col::text(dataset, "TITTEL");
    rowToRow_ = flag(dataset, "RAD_MOT_RAD");
    rowToTable_ = flag(dataset, "RAD_MOT_TABELL");
    operationOnRow_ = flag(dataset, "OPERASJON_PAA_RAD");
    allRowsInResultSet_ = flag(dataset, "ALLE_RADER_I_RESULTATSETT");
    drastic_ = flag(dataset, "ER_DRASTISK");
    table_ = metaData->FindTableByID(tableId);
    if (!table_)
        throw Exception(QStringLiteral("Klarte ikke finne tabell for tableID=") + QString::number(tableId)
                        + QStringLiteral(" som burde være assosiert med tabell i forbindelse med operasjon: ")
                        + name_);
    // Taken from the table found, not from the row, so Find compares with the names the metadata
    // uses.
    schema_ = table_->Schema();
    tableName_ = table_->Name();
    // Null leaves the choice of objects to the handler's CanExecute. The column is tested for
    // empty before it is read as a number.
    sourceTable_ = col::isEmpty(dataset, "KILDE_TABELL_ID")
                       ? nullptr
                       : metaData->FindTableByID(col::integer(dataset, "KILDE_TABELL_ID"));
}
