// Cached updates. Applied rows remember, per apply, what the database held before;
// whether an apply still stands is asked of the server when it matters: its
// transaction's status, and a session setting the apply sets inside its savepoint,
// which the server undoes with any rollback that undoes the apply's writes.
#include "platform/DataSet.h"

#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/RecordWriter.h"
#include "platform/Session.h"

#include <QSet>
#include <algorithm>
#include <atomic>

namespace platform {

namespace {

// Serials grow across all datasets of the process, which lets reconcileApplied() compare them as
// older and newer. They start at 1, so a marker that reads as 0 is older than every batch.
unsigned long long nextApplySerial() {
    static std::atomic<unsigned long long> serial{0};
    return ++serial;
}

} // namespace

// Answers 0 when nothing needs writing. A row inserted and deleted before it was ever applied is
// not in the database, so its deletion is no work; an edited row put back to its stored values is
// none either.
char DataSet::pendingAction(const DataSetRecord& record, bool deleted) {
    if (deleted) return record.inDatabase ? 'D' : 0;
    if (!record.inDatabase) return 'I';
    return record.values != record.stored ? 'U' : 0;
}

void DataSet::setCachedUpdates(bool on) {
    if (on == cachedUpdates_) return;
    if (!on && isActive() && updatesPending())
        throw Exception(QStringLiteral("Datasettet har endringer som ikke er lagret"));
    cachedUpdates_ = on;
}

bool DataSet::updatesPending() {
    if (!cachedUpdates_ || !isActive()) return false;
    reconcileApplied();
    return std::any_of(records_.cbegin(), records_.cend(), [](const DataSetRecord& r) { return pendingAction(r, false); })
           || std::any_of(deleted_.cbegin(), deleted_.cend(), [](const DataSetRecord& r) { return pendingAction(r, true); });
}

void DataSet::applyUpdates() {
    if (!session_) throw EAssertionFailed(QStringLiteral("Datasettet har ingen sesjon"));
    session_->applyUpdates({this}, false);
}

void DataSet::commitUpdates() {
    for (DataSetRecord& r : records_) r.applied.clear();
    // Deletes the server carried out are forgotten; a row still in the database is a delete
    // waiting to be applied and stays.
    deleted_.removeIf([](const DataSetRecord& r) { return !r.inDatabase; });
    for (DataSetRecord& r : deleted_) r.applied.clear();
    batches_.clear();
}

void DataSet::cancelUpdates() {
    if (!isActive()) return;
    cancel();
    // The stored values must first reflect any rollback, because the lines below copy them back
    // into the rows.
    reconcileApplied();
    records_.removeIf([](const DataSetRecord& r) { return !r.inDatabase; });
    for (DataSetRecord& r : records_) r.values = r.stored;
    for (DataSetRecord& r : deleted_) {
        if (!r.inDatabase) continue;
        r.values = r.stored;
        // The position is capped by the present row count: position 7 among 5 rows puts the row at
        // the end. Applied deletes are skipped above and stay in deleted_, since a rollback can
        // still bring them back.
        records_.insert(qMin(r.position, int(records_.size())), r);
    }
    deleted_.removeIf([](const DataSetRecord& r) { return r.inDatabase; });
    eof_ = bof_ = records_.isEmpty();
    current_ = records_.isEmpty() ? -1 : qBound(0, current_, int(records_.size()) - 1);
    notifyDetails();
}

// Drops what committed transactions made permanent and restores, as pending, what
// rollbacks undid.
void DataSet::reconcileApplied() {
    if (batches_.isEmpty() || !session_ || !session_->isConnected()) return;
    QSet<unsigned long long> undone, committed;
    QHash<QString, QStringList> status;   // transaction -> {status, marker}
    for (const AppliedBatch& b : std::as_const(batches_)) {
        if (!status.contains(b.transaction)) {
            const PgResult r = session_->execute(
                QStringLiteral("select pg_xact_status($1::xid8)::text, current_setting($2, true)"),
                {{b.transaction, otString}, {applyMarker_, otString}});
            status.insert(b.transaction, {r.text(0, 0), r.text(0, 1)});
        }
        const QStringList& s = status[b.transaction];
        if (s[0] == u"committed") committed.insert(b.serial);
        else if (s[0] != u"in progress" || s[1].toULongLong() < b.serial) undone.insert(b.serial);
    }
    const int rowIdField = rowIdIndex();
    auto settle = [&](DataSetRecord& r) {
        // Undone writes are taken newest first, each giving back the state before it, so the
        // oldest undone one decides. The row's own values are kept, which makes it pending again;
        // only the ROWID of an undone insert is cleared.
        while (!r.applied.isEmpty() && undone.contains(r.applied.last().batch)) {
            const AppliedWrite w = r.applied.takeLast();
            r.inDatabase = w.inDatabase;
            r.stored = w.stored;
            if (!r.inDatabase && rowIdField >= 0) r.values[rowIdField] = QVariant();
        }
        r.applied.removeIf([&](const AppliedWrite& w) { return committed.contains(w.batch); });
    };
    for (DataSetRecord& r : records_) settle(r);
    for (DataSetRecord& r : deleted_) settle(r);
    deleted_.removeIf([](const DataSetRecord& r) { return !r.inDatabase && r.applied.isEmpty(); });
    batches_.removeIf([&](const AppliedBatch& b) { return undone.contains(b.serial) || committed.contains(b.serial); });
}

// Writes the pending rows in the order they were changed, as batch `serial`. Runs
// inside the session's apply savepoint; when the apply fails, abandonApply() restores
// what the rows written before the failure recorded.
void DataSet::writeCachedUpdates(unsigned long long serial) {
    struct Pending { DataSetRecord* record; bool deleted; };
    // These pointers refer into records_ and deleted_, so neither list may change size until the
    // loop below ends.
    QList<Pending> pending;
    for (DataSetRecord& r : records_)
        if (pendingAction(r, false)) pending.append({&r, false});
    for (DataSetRecord& r : deleted_)
        if (pendingAction(r, true)) pending.append({&r, true});
    if (pending.isEmpty()) return;
    std::sort(pending.begin(), pending.end(),
              [](const Pending& a, const Pending& b) { return a.record->changeOrder < b.record->changeOrder; });

    // Added before the first write, so that abandonApply() recognises the batch if a write fails.
    batches_.append({serial, QString()});
    for (const Pending& p : pending) {
        DataSetRecord& r = *p.record;
        const AppliedWrite before{serial, r.inDatabase, r.stored};
        {
            ShownRecord shown(shown_, r);
            switch (pendingAction(r, p.deleted)) {
            case 'I': writeInsert(r.values); break;
            case 'U': writeUpdate(r, r.values); break;
            case 'D': writeDelete(r); break;
            }
        }
        // Recorded only after the write succeeded: a row whose write failed has no entry for this
        // batch, and abandonApply() leaves it alone.
        r.applied.append(before);
        r.inDatabase = !p.deleted;
        r.stored = p.deleted ? RowValues() : r.values;
    }
    // The false makes the setting last for the session rather than the transaction, so it can be
    // read after a commit, while a rollback still reverts it.
    const PgResult mark = session_->execute(QStringLiteral("select pg_current_xact_id()::text, set_config($1, $2, false)"),
                                            {{applyMarker_, otString}, {QString::number(serial), otString}});
    batches_.last().transaction = mark.text(0, 0);
}

void DataSet::abandonApply(unsigned long long serial) {
    if (batches_.isEmpty() || batches_.last().serial != serial) return;
    batches_.removeLast();
    auto restore = [&](DataSetRecord& r) {
        if (r.applied.isEmpty() || r.applied.last().batch != serial) return;
        const AppliedWrite w = r.applied.takeLast();
        r.inDatabase = w.inDatabase;
        r.stored = w.stored;
    };
    for (DataSetRecord& r : records_) restore(r);
    for (DataSetRecord& r : deleted_) restore(r);
}

void Session::applyUpdates(const QList<DataSet*>& dataSets, bool commit) {
    std::lock_guard lock(mutex());
    for (DataSet* d : dataSets)
        if (d->session() != this)
            throw EAssertionFailed(QStringLiteral("Datasettet hører til en annen sesjon"));
    // Work rolled back earlier becomes pending here, so this apply writes it again.
    for (DataSet* d : dataSets) d->reconcileApplied();
    const QString savepointName = QStringLiteral("zyl_apply_updates");
    savepoint(savepointName);
    const unsigned long long serial = nextApplySerial();
    try {
        for (DataSet* d : dataSets)
            if (d->cachedUpdates() && d->isActive()) d->writeCachedUpdates(serial);
    } catch (...) {
        // The rows are restored before the server rollback, so a failure in that rollback cannot
        // leave them marked as applied.
        for (DataSet* d : dataSets) d->abandonApply(serial);
        try {
            rollbackToSavepoint(savepointName);
        } catch (const Exception&) {
            // The connection is gone; the first error says why.
        }
        throw;
    }
    if (!commit) return;
    this->commit();
    // Reached only when the commit succeeded; if it raises, the batches stay for
    // reconcileApplied() to settle later.
    for (DataSet* d : dataSets) d->commitUpdates();
}

} // namespace platform
