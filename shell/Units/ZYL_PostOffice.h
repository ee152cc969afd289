#pragma once
// The in-process notice board for changes to database objects: windows register a
// mailbox for a table id, and a notice posted for the table (object id, text, kind of
// change) reaches each of its mailboxes, optionally filtered by the text.

#include "foundation/ZylInterface.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

enum class TZylDBOperation : unsigned char { Insert = 0, Update = 1, Delete = 2 };

class IZYLMailbox : public virtual zyl::IUnknown {
public:
    virtual void Deliver(IZYLMailbox* mailbox, int objectId, int tableId, const QString& text,
                         TZylDBOperation operation) = 0;
    virtual void DeliverEx(IZYLMailbox* mailbox, int objectId, int tableId, const QString& text,
                           TZylDBOperation operation) = 0;
};

class IZYLPostOffice : public virtual zyl::IUnknown {
public:
    // A nil mailbox fails an assertion.
    virtual void Register(const zyl::Ref<IZYLMailbox>& mailbox, int tableId) = 0;
    // As Register, and the mailbox then gets only notices whose text is one it was
    // registered with for the table (case ignored).
    virtual void RegisterText(const zyl::Ref<IZYLMailbox>& mailbox, int tableId, const QString& text) = 0;
    virtual void Unregister(const zyl::Ref<IZYLMailbox>& mailbox) = 0;
    virtual void ReservedOperation() = 0;
    // Delivers through Deliver.
    virtual void Post(int objectId, int tableId, const QString& text, TZylDBOperation operation) = 0;
};

class IZYLPostOfficeEx : public IZYLPostOffice {
public:
    // Delivers through DeliverEx.
    virtual void PostEx(int objectId, int tableId, const QString& text, TZylDBOperation operation) = 0;
};

// One mailbox of a table and its text filter (case-folded; empty accepts every text).
class TZYLPostOfficeMailboxListObject {
public:
    explicit TZYLPostOfficeMailboxListObject(zyl::Ref<IZYLMailbox> mailbox) : Mailbox(std::move(mailbox)) {}
    bool Accepts(const QString& text) const;

    zyl::Ref<IZYLMailbox> Mailbox;
    QSet<QString> NameFilter;
    // Set when unregistered, so that a delivery already under way passes it by.
    bool Unregistered = false;
};

// The mailboxes of one table in registration order, each once. Entries are shared so
// that a delivery walks a snapshot while mailboxes (un)register during it.
using TZYLPostOfficeMailboxList = QList<std::shared_ptr<TZYLPostOfficeMailboxListObject>>;

class TZYLPostOfficeTableListObject {
public:
    explicit TZYLPostOfficeTableListObject(int tableId) : TableId(tableId) {}
    int TableId;
    TZYLPostOfficeMailboxList Mailboxes;
};

class TZYLPostOffice : public zyl::InterfacedObject, public IZYLPostOfficeEx {
public:
    void Register(const zyl::Ref<IZYLMailbox>& mailbox, int tableId) override;
    void RegisterText(const zyl::Ref<IZYLMailbox>& mailbox, int tableId, const QString& text) override;
    void Unregister(const zyl::Ref<IZYLMailbox>& mailbox) override;
    void ReservedOperation() override {}
    void Post(int objectId, int tableId, const QString& text, TZylDBOperation operation) override;
    void PostEx(int objectId, int tableId, const QString& text, TZylDBOperation operation) override;

private:
    TZYLPostOfficeTableListObject* findTable(int tableId);
    // The mailbox's entry in the table's entry, added when missing.
    TZYLPostOfficeMailboxListObject& registerIn(const zyl::Ref<IZYLMailbox>& mailbox, int tableId);
    void deliver(int objectId, int tableId, const QString& text, TZylDBOperation operation, bool ex);

    std::vector<std::unique_ptr<TZYLPostOfficeTableListObject>> tables_;
};

// The data module's reading of a post-office alert: "object id#operation#table id#text"
// with INSERT, UPDATE or DELETE (any case) posted through PostEx. A message of another
// number of pieces is ignored; a non-integer id raises EConvertError and an unknown
// word "Ukjent databaseoperasjon [...]", and nothing is posted.
void ZylPostOfficeAlert(IZYLPostOfficeEx* postOffice, const QString& message);
