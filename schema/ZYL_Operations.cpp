/*
 * Keeps operations in order, looks them up, and works out which of them fit the objects at hand.
 * AnyApplicable and GetApplicable share the walk in forEachApplicable and differ only in their
 * callback: one stops at the first hit, the other collects them all. A collected list can fill a
 * menu, whose items carry operation ids that FindByID turns back into operations.
 */
#include "schema/ZYL_Operations.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_TableObjects.h"

#include <QAction>
#include <QMenu>

bool TZylOperations::queryInterface(const zyl::Guid& iid, void** out)
{
    return zyl::answerInterfaces<IZylOperations>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
}

int TZylOperations::Add(const zyl::Ref<IZylOperation>& operation)
{
    ZYL_ASSERT(operation);
    items_.append(operation);
    // The index of the new entry: 0 for the first one added. Duplicates are not refused.
    return int(items_.size()) - 1;
}

zyl::Ref<IZylOperation> TZylOperations::GetItem(int index)
{
    ZYL_ASSERT(index >= 0 && index < items_.size());
    return items_.at(index);
}

zyl::Ref<IZylOperation> TZylOperations::Find(const QString& schema, const QString& tableName,
                                             const QString& operationName)
{
    for (const zyl::Ref<IZylOperation>& operation : std::as_const(items_))
        if (operation->GetSchema().compare(schema, Qt::CaseInsensitive) == 0
            && operation->GetTableName().compare(tableName, Qt::CaseInsensitive) == 0
            && operation->GetName().compare(operationName, Qt::CaseInsensitive) == 0)
            return operation;
    return {};
}

zyl::Ref<IZylOperation> TZylOperations::FindForTable(TZylMetaData_Table* table, const QString& operationName)
{
    ZYL_ASSERT(table);
    // Tables are compared by address, so the table must come from the same metadata as the
    // operations; an equally named table of a rebuilt metadata does not match.
    for (const zyl::Ref<IZylOperation>& operation : std::as_const(items_))
        if (operation->GetTable() == table && operation->GetName().compare(operationName, Qt::CaseInsensitive) == 0)
            return operation;
    return {};
}

zyl::Ref<IZylOperation> TZylOperations::FindByID(int operationId)
{
    // An id kept from before a metadata rebuild finds nothing among the new operations.
    for (const zyl::Ref<IZylOperation>& operation : std::as_const(items_))
        if (operation->GetOperationID() == operationId)
            return operation;
    return {};
}

template <class Take>
void TZylOperations::forEachApplicable(const zyl::Ref<IZylTableObjectIterator>& objects,
                                       const zyl::Ref<IZylTableObjectIterator>& source, TZylMetaData_Table* table,
                                       TZylOperationMode mode, Take take)
{
    ZYL_ASSERT(table);
    // The handler test also protects the CanExecute call further down, which uses the handler
    // without testing it again.
    const auto ownsHandlerAndApplies = [&](IZylOperation* operation) {
        return operation->GetTable() == table && operation->GetHandler() && operation->AppliesToMode(mode);
    };
    // On rows as such, no objects are looked at: neither source table nor handler decides.
    if (mode == ZylModeOperationOnRow) {
        for (const zyl::Ref<IZylOperation>& operation : std::as_const(items_))
            if (ownsHandlerAndApplies(operation.get()) && !take(operation))
                return;
        return;
    }
    // Objects are required only from here on; in ZylModeOperationOnRow the caller may pass none.
    ZYL_ASSERT(objects);
    // One arguments object serves the whole loop and gets a new operation each turn, so a handler
    // should read it during CanExecute and not keep it for later.
    const zyl::Ref<IZylOperationArguments> arguments(new TZylOperationArguments(mode, source, objects));
    TZylMetaData_Table* objectsTable = objects->GetSingleTable();
    for (const zyl::Ref<IZylOperation>& operation : std::as_const(items_)) {
        arguments->SetOperation(operation);
        if (!ownsHandlerAndApplies(operation.get()))
            continue;
        TZylMetaData_Table* sourceTable = operation->GetSourceTable();
        // A fixed source table decides alone: if it is table A, objects whose single table is A
        // are taken and others refused, and the handler is not asked. CanExecute is called only
        // when there is no such table.
        const bool takesObjects =
            sourceTable ? sourceTable == objectsTable : operation->GetHandler()->CanExecute(arguments);
        // Leaves the loop but not the function, so that the operation is still released from the
        // arguments below.
        if (takesObjects && !take(operation))
            break;
    }
    // The arguments must not keep the last operation alive past the question.
    arguments->SetOperation({});
}

bool TZylOperations::AnyApplicable(const zyl::Ref<IZylTableObjectIterator>& objects, TZylOperationMode mode,
                                   TZylMetaData_Table* table)
{
    bool any = false;
    // No source is passed, so CanExecute must cope with GetSource giving none.
    forEachApplicable(objects, {}, table, mode, [&any](const zyl::Ref<IZylOperation>&) {
        any = true;
        // The first hit settles the answer, so the walk ends here and later handlers are not
        // asked.
        return false;
    });
    return any;
}

zyl::Ref<IZylOperations> TZylOperations::GetApplicable(const zyl::Ref<IZylTableObjectIterator>& objects,
                                                       const zyl::Ref<IZylTableObjectIterator>& source,
                                                       TZylMetaData_Table* table, TZylOperationMode mode)
{
    // The new list refers to the same operations, not to copies; a title or handler changed
    // through one list shows in the other.
    const zyl::Ref<IZylOperations> applicable(new TZylOperations);
    forEachApplicable(objects, source, table, mode, [&applicable](const zyl::Ref<IZylOperation>& operation) {
        applicable->Add(operation);
        return true;
    });
    return applicable;
}

void TZylOperations::FillMenu(QMenu* popupMenu, bool clearFirst, const TZylNotifyEvent& onClick, bool splitAllRows)
{
    ZYL_ASSERT(popupMenu);
    // Without clearing, the new items follow those already in the menu.
    if (clearFirst)
        popupMenu->clear();
    const auto addItem = [&](IZylOperation* operation, const QString& caption) {
        auto* item = new QAction(caption, popupMenu);
        item->setData(operation->GetOperationID());
        // The item is also the context of the connection, so the connection goes when the item
        // does and the captured pointer cannot outlive it. An empty onClick is not connected, as
        // calling an empty std::function throws.
        if (onClick)
            QObject::connect(item, &QAction::triggered, item, [onClick, item] { onClick(item); });
        popupMenu->addAction(item);
    };
    for (const zyl::Ref<IZylOperation>& operation : std::as_const(items_)) {
        // With splitting on, an all-rows operation titled "Slett" gives "Slett  (Markerte rader)"
        // and then "Slett  (Alle rader)". Both items carry the same id, so the data alone does not
        // tell them apart.
        const bool split = splitAllRows && operation->GetAllRowsInResultSet();
        addItem(operation.get(), split ? operation->GetTitle() + QStringLiteral("  (Markerte rader)")
                                       : operation->GetTitle());
        if (split)
            addItem(operation.get(), operation->GetTitle() + QStringLiteral("  (Alle rader)"));
    }
}
