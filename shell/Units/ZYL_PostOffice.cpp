/*
 * Passes news of changed objects on to the mailboxes registered for the object's table.
 * Registering builds one entry for each table, holding its mailboxes and their text filters;
 * posting finds the table's entry and delivers to the mailboxes whose filter accepts the text.
 * ZylPostOfficeAlert feeds this from outside by turning a text message into a post.
 */
#include "shell/Units/ZYL_PostOffice.h"

#include "foundation/L1StringList.h"
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "platform/Exception.h"

// An empty filter lets every text through. The set holds case-folded texts, so RegisterText must
// fold before it inserts: "Abc" is kept as "abc" and then matches "ABC".
bool TZYLPostOfficeMailboxListObject::Accepts(const QString& text) const {
    return NameFilter.isEmpty() || NameFilter.contains(text.toCaseFolded());
}

TZYLPostOfficeTableListObject* TZYLPostOffice::findTable(int tableId) {
    for (const auto& table : tables_)
        if (table->TableId == tableId)
            return table.get();
    return nullptr;
}

// A mailbox has at most one entry for a table, so repeated calls to RegisterText add texts to the
// same filter. A plain Register of a mailbox that has texts leaves its filter as it is.
TZYLPostOfficeMailboxListObject& TZYLPostOffice::registerIn(const zyl::Ref<IZYLMailbox>& mailbox, int tableId) {
    ZYL_ASSERT(mailbox);
    TZYLPostOfficeTableListObject* table = findTable(tableId);
    if (!table) {
        tables_.push_back(std::make_unique<TZYLPostOfficeTableListObject>(tableId));
        table = tables_.back().get();
    }
    for (const auto& entry : table->Mailboxes)
        if (entry->Mailbox.get() == mailbox.get())
            return *entry;
    table->Mailboxes.append(std::make_shared<TZYLPostOfficeMailboxListObject>(mailbox));
    return *table->Mailboxes.last();
}

void TZYLPostOffice::Register(const zyl::Ref<IZYLMailbox>& mailbox, int tableId) { registerIn(mailbox, tableId); }

void TZYLPostOffice::RegisterText(const zyl::Ref<IZYLMailbox>& mailbox, int tableId, const QString& text) {
    registerIn(mailbox, tableId).NameFilter.insert(text.toCaseFolded());
}

void TZYLPostOffice::Unregister(const zyl::Ref<IZYLMailbox>& mailbox) {
    // Walks backwards because tables left empty are erased on the way: erase() returns the
    // position after the gap, and the next step back reaches the table before it.
    for (auto table = tables_.end(); table != tables_.begin();) {
        --table;
        (*table)->Mailboxes.removeIf([&](const std::shared_ptr<TZYLPostOfficeMailboxListObject>& entry) {
            if (entry->Mailbox.get() != mailbox.get())
                return false;
            // A delivery under way has its own copy of the list but shares the entries, so this
            // flag is how it learns that the mailbox is gone.
            entry->Unregistered = true;
            return true;
        });
        if ((*table)->Mailboxes.isEmpty())
            table = tables_.erase(table);
    }
}

void TZYLPostOffice::deliver(int objectId, int tableId, const QString& text, TZylDBOperation operation, bool ex) {
    const TZYLPostOfficeTableListObject* table = findTable(tableId);
    if (!table)
        return;
    // A receiver may (un)register during its delivery: walk a snapshot, keeping the
    // mailboxes alive, and pass by those unregistered meanwhile.
    const TZYLPostOfficeMailboxList snapshot = table->Mailboxes;
    // From here on table is not used, since a receiver that unregisters can cause it to be erased.
    // A mailbox registered during the delivery is not in the snapshot and misses this post.
    for (const auto& entry : snapshot) {
        if (entry->Unregistered || !entry->Accepts(text))
            continue;
        const zyl::Ref<IZYLMailbox> mailbox = entry->Mailbox;
        if (ex)
            mailbox->DeliverEx(mailbox.get(), objectId, tableId, text, operation);
        else
            mailbox->Deliver(mailbox.get(), objectId, tableId, text, operation);
    }
}

void TZYLPostOffice::Post(int objectId, int tableId, const QString& text, TZylDBOperation operation) {
    deliver(objectId, tableId, text, operation, false);
}

void TZYLPostOffice::PostEx(int objectId, int tableId, const QString& text, TZylDBOperation operation) {
    deliver(objectId, tableId, text, operation, true);
}

namespace {

// An empty piece or a number too large for an int raises the error too.
int toInteger(const QString& piece) {
    bool ok = false;
    const int value = piece.toInt(&ok);
    if (!ok)
        throw platform::EConvertError(QStringLiteral("'%1' er ikke et gyldig heltall").arg(piece));
    return value;
}

} // namespace

// Expects "object#operation#table#text": "12#update#7#Abc" posts an update of object 12 in table 7
// with the text "Abc". A message without exactly four pieces is ignored, but a bad number or
// unknown operation among four raises an exception, and nothing is posted.
void ZylPostOfficeAlert(IZYLPostOfficeEx* postOffice, const QString& message) {
    TStringList pieces;
    if (SplitIntoStrings(pieces, message, TCharSet("#")) != 4)
        return;
    const int objectId = toInteger(pieces[0]);
    const QString word = pieces[1].toUpper();
    TZylDBOperation operation;
    if (word == QLatin1String("INSERT"))
        operation = TZylDBOperation::Insert;
    else if (word == QLatin1String("UPDATE"))
        operation = TZylDBOperation::Update;
    else if (word == QLatin1String("DELETE"))
        operation = TZylDBOperation::Delete;
    else
        throw platform::Exception(QStringLiteral("Ukjent databaseoperasjon [%1]").arg(pieces[1]));
    const int tableId = toInteger(pieces[2]);
    postOffice->PostEx(objectId, tableId, pieces[3], operation);
}
