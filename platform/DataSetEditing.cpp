/*
 * An edit works on a copy of the row in buffer_, and the record list takes it over only when it is
 * posted. edit and beginInsert fill the buffer and set the state; post checks it and hands it to
 * postToDatabase or, under cached updates, to postToCache; cancel throws it away. A database write
 * is offered to the apply-record handler first and goes to the RecordWriter when the handler
 * declines. Rows are read again by ROWID, through a query wrapped around the dataset's own
 * statement.
 */
#include "platform/DataSet.h"
#include "platform/BoundStatement.h"

#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/FieldValue.h"
#include "platform/RecordWriter.h"
#include "platform/Session.h"

namespace platform {

void DataSet::requireWritable() const {
    requireActive();
    if (readOnly_) throw Exception(QStringLiteral("Datasettet er skrivebeskyttet"));
}

// The result is an index into fields_ and RowValues alike. With -1 a row cannot be found again:
// post and lockCurrent then skip the reading, while refreshRecord throws.
int DataSet::rowIdIndex() const {
    for (const auto& f : fields_)
        if (f->isRowId()) return f->index();
    // A statement without column origins names its ROWID only by the column's name.
    if (!updatingTable_.isEmpty())
        for (const auto& f : fields_)
            if (f->fieldName().compare(u"rowid", Qt::CaseInsensitive) == 0) return f->index();
    return -1;
}

void DataSet::setUpdatingTable(const QString& name) {
    updatingTable_ = name;
    // The writer was built for the former table name; writer() builds another at the next write.
    writer_.reset();
}

RecordWriter& DataSet::writer() {
    if (!writer_) writer_ = std::make_unique<RecordWriter>(*session_, fieldDefinitions(), updatingTable_);
    return *writer_;
}

// Asks the apply-record handler; true when it took the write over.
bool DataSet::handled(char action) {
    if (!applyRecord_) return false;
    bool applied = false;
    // Cleared before the call, so that a ROWID set for an earlier row is not taken for this one's.
    appliedRowId_ = QVariant();
    applyRecord_(this, action, applied);
    return applied;
}

void DataSet::edit() {
    requireWritable();
    // A second call must not fill the buffer again, or the values entered so far would be lost.
    if (state_ == dsEdit || state_ == dsInsert) return;
    if (records_.isEmpty()) {
        insert();
        return;
    }
    // The master's post can make this dataset read its rows again, so it comes before the current
    // row is locked and copied.
    postMasterIfEditing();
    // Locked before the buffer is filled, because lockCurrent may replace the record's values. If
    // it throws, the dataset is still in browse state.
    if (lockingMode_ == LockingMode::LockOnEdit) lockCurrent();
    // editLost compares this number at post time to see whether the session has got another
    // connection since.
    editSerial_ = session_ ? session_->connectionSerial() : 0;
    buffer_ = records_[current_].values;
    modified_ = false;
    state_ = dsEdit;
    notifyChange(DataSetChange::StateChanged);
}

void DataSet::beginInsert(int position) {
    // Posted before linkValues is asked, so the new row gets the master's values as they stand
    // after its post.
    postMasterIfEditing();
    RowValues values(fieldCount());
    const RowValues fromMaster = linkValues();
    // Names and values go together by position: if the first detail field is order_id and the
    // master holds 42 there, the new row starts with 42. A name this dataset has no field for is
    // skipped.
    for (qsizetype i = 0; i < detailFields_.size() && master_; ++i)
        if (Field* f = findField(detailFields_[i])) values[f->index()] = fieldStorageValue(f->dataType(), fromMaster.value(i));
    if (!sequenceField_.isEmpty()) {
        const Field* f = fieldByName(sequenceField_);
        values[f->index()] = fieldStorageValue(f->dataType(), nextSequenceValue());
    }
    buffer_ = std::move(values);
    editSerial_ = session_ ? session_->connectionSerial() : 0;
    insertAt_ = position;
    modified_ = false;
    state_ = dsInsert;
    // The details compare their link with the master's field values, so they are told after the
    // buffer and state are set.
    notifyDetails();
    notifyChange(DataSetChange::StateChanged);
    if (events_.onNewRecord) {
        try {
            events_.onNewRecord(this);
        } catch (...) {
            // A failing handler ends the insert altogether, so the dataset is back on its former
            // row when the caller sees the exception.
            cancel();
            throw;
        }
    }
    // What the new row was given is not the user's change: an untouched new row is
    // still dropped when the user moves on.
    modified_ = false;
}

QVariant DataSet::nextSequenceValue() {
    // PostgreSQL does not take a sequence number back, so an insert that is cancelled leaves a
    // gap.
    return session_->execute(QStringLiteral("select nextval($1)"), {{sequenceName_, otString, QStringLiteral("sekvens")}})
        .value(0, 0);
}

// Locked without waiting, by the apply-record handler or the writer, then read again
// so that the edit starts from what the database holds now. A pending cached row keeps
// its values.
void DataSet::lockCurrent() {
    DataSetRecord& record = records_[current_];
    if (!record.inDatabase) return;
    // When the handler declines and the writer's lock gives false, the edit goes on with the
    // values already held.
    if (!handled('L') && !writer().lock(record.stored)) return;
    if (cachedUpdates_ && record.values != record.stored) return;
    const int rowId = rowIdIndex();
    if (rowId < 0) return;
    if (std::optional<RowValues> again = readAgain(record.stored.value(rowId))) {
        record.values = *again;
        record.stored = std::move(*again);
    }
}

void DataSet::insert() {
    requireWritable();
    checkBrowseMode();
    // The new row takes the current row's place and pushes it down. On an empty dataset current_
    // is -1, so the position becomes 0.
    beginInsert(qMax(current_, 0));
}

void DataSet::append() {
    requireWritable();
    checkBrowseMode();
    // The end meant is that of the rows read so far: with 100 read and more waiting in the cursor,
    // the new row gets index 100 and later blocks follow it.
    beginInsert(int(records_.size()));
}

void DataSet::cancel() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    const bool inserting = state_ == dsInsert;
    state_ = dsBrowse;
    buffer_.clear();
    modified_ = false;
    // beginInsert turned the details to the new row but left current_ alone, so they now go back
    // to the current row.
    if (inserting) notifyDetails();
    notifyChange(DataSetChange::Cancelled);
}

bool DataSet::editLost() const {
    // Cached updates are exempt, since such a post only changes the record in memory.
    return (state_ == dsEdit || state_ == dsInsert) && !cachedUpdates_ && session_
           && session_->connectionSerial() != editSerial_;
}

void DataSet::post() {
    requireActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    if (editLost()) throw Session::lostWorkError();
    // Called before the required fields are checked, so the handler can still fill them in.
    if (events_.beforePost) events_.beforePost(this);
    checkRequiredFields(*this);
    if (cachedUpdates_) postToCache();
    else postToDatabase();
    state_ = dsBrowse;
    buffer_.clear();
    modified_ = false;
    notifyDetails();
    notifyChange(DataSetChange::Posted);
    // The row is written and the state is browse by now, so an exception from this handler does
    // not undo the post.
    if (events_.afterPost) events_.afterPost(this);
}

void DataSet::writeInsert(RowValues& row) {
    const int rowId = rowIdIndex();
    if (handled('I')) {
        // Without a ROWID from the handler the row keeps what the buffer had in that column.
        if (rowId >= 0 && appliedRowId_.isValid()) row[rowId] = appliedRowId_;
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            const QVariant newRowId = writer().insert(row);
            if (rowId >= 0) row[rowId] = newRowId;
            return;
        } catch (const DatabaseError& e) {
            // Only a database error can be retried, and attempt counts from 1, so the handler can
            // give up after some number of tries.
            if (!events_.onInsertRefused || !events_.onInsertRefused(this, e, attempt)) throw;
            // The next attempt starts from the buffer again, so it includes what the handler
            // changed there.
            row = buffer_;
        }
    }
}

void DataSet::writeUpdate(const DataSetRecord& record, const RowValues& row) {
    // An unchanged row is not written, and the handler is not asked either.
    if (record.stored == row) return;
    if (!handled('U')) writer().update(record.stored, row);
}

void DataSet::writeDelete(const DataSetRecord& record) {
    if (!handled('D')) writer().remove(record.stored);
}

// Written first and committed (with commitOnPost) before the dataset takes the row,
// so that a failure leaves the row being edited with the user's values.
void DataSet::postToDatabase() {
    // A copy takes the new ROWID and the values read again, so the buffer is intact if a later
    // step throws.
    RowValues row = buffer_;
    const bool inserting = state_ == dsInsert;
    if (inserting) writeInsert(row);
    else writeUpdate(records_[current_], row);
    const int rowId = rowIdIndex();
    // If the statement no longer gives the row, for instance because the new values fall outside
    // its condition, the values written are kept.
    if (rowId >= 0 && refreshOptions_ & (inserting ? RefreshAfterInsert : RefreshAfterUpdate))
        if (std::optional<RowValues> again = readAgain(row.value(rowId))) row = std::move(*again);
    if (commitOnPost_) session_->commit();
    if (state_ == dsInsert) {
        // newRecord gives shown and stored values alike, so the row has no pending change.
        records_.insert(insertAt_, newRecord(row));
        current_ = insertAt_;
        eof_ = bof_ = false;
    } else {
        records_[current_].values = row;
        records_[current_].stored = row;
    }
}

void DataSet::postToCache() {
    if (state_ == dsInsert) {
        DataSetRecord r = newRecord(buffer_);
        r.inDatabase = false;
        // Nothing is stored for a row the database has not seen.
        r.stored.clear();
        r.changeOrder = ++lastChange_;
        records_.insert(insertAt_, std::move(r));
        current_ = insertAt_;
        eof_ = bof_ = false;
    } else if (records_[current_].values != buffer_) {
        records_[current_].values = buffer_;
        // The counter places the row last among the changes: if row A got 1 and row B got 2,
        // editing A again gives it 3. The stored values stay, as they are what the change is
        // measured against.
        records_[current_].changeOrder = ++lastChange_;
    }
}

void DataSet::deleteRecord() {
    requireWritable();
    if (state_ == dsInsert) {
        cancel();
        return;
    }
    if (records_.isEmpty()) throw Exception(QStringLiteral("Kan ikke slette: datasettet er tomt"));
    // An edit in progress is dropped, not posted, and stays dropped even if the delete then fails.
    state_ = dsBrowse;
    buffer_.clear();
    modified_ = false;
    if (cachedUpdates_) {
        DataSetRecord r = records_[current_];
        r.changeOrder = ++lastChange_;
        r.position = current_;
        // A row that was never written leaves no trace: its insert and its delete cancel out.
        if (r.inDatabase) deleted_.append(std::move(r));
    } else {
        writeDelete(records_[current_]);
        if (commitOnPost_) session_->commit();
    }
    // Reached only when the delete, and the commit if there is one, went through; a failure keeps
    // the row in the list.
    records_.removeAt(current_);
    // The row below moves into the place. Deleting index 4 of five rows makes 3 current, and
    // deleting the only row gives -1.
    if (current_ >= records_.size()) current_ = int(records_.size()) - 1;
    eof_ = records_.isEmpty();
    bof_ = records_.isEmpty();
    notifyDetails();
    notifyChange(DataSetChange::Deleted);
}

// The row with the ROWID over the dataset's statement (or `unrestricted`); nothing
// when the statement does not give exactly that one row.
std::optional<RowValues> DataSet::readAgain(const QVariant& rowId, const QString& unrestricted) {
    if (rowId.isNull() || rowIdIndex() < 0) return std::nullopt;
    // The columns up to the ROWID are renamed, so a ROWID the statement gives twice is
    // not ambiguous; the value's type is the column's, so an index on it serves.
    QStringList names;
    // With the ROWID at index 2 the names are zyl_c0, zyl_c1 and zyl_c2, and the condition is on
    // zyl_c2. PostgreSQL lets the list be shorter than the columns; the rest keep their names.
    for (int c = 0; c <= rowIdIndex(); ++c) names.append(QStringLiteral("zyl_c%1").arg(c));
    QList<BindVariable> variables = variables_;
    variables.append({QStringLiteral("zyl_refresh_rowid"), otUnspecified, rowId.toString(), {}});
    // The line break before the closing bracket keeps a line comment at the end of the statement
    // from swallowing it.
    const BoundStatement statement = bindStatement(
        QStringLiteral("select * from (") + (unrestricted.isEmpty() ? sql_ : unrestricted)
            + QStringLiteral("\n) zyl_refresh (%1) where %2 = :zyl_refresh_rowid").arg(names.join(u", "), names.last()),
        variables);
    const PgResult result = session_->execute(statement.sql, statement.params);
    // Computed fields come from no column: they follow the values read.
    if (result.rowCount() != 1 || result.columnCount() != columnFieldCount()) return std::nullopt;
    RowValues values;
    values.reserve(fieldCount());
    for (int c = 0; c < columnFieldCount(); ++c) values.append(result.value(0, c));
    return values;
}

void DataSet::refreshRecord(const QString& unrestricted) {
    checkBrowseMode();
    if (current_ < 0) return;
    const int rowId = rowIdIndex();
    if (rowId < 0) throw Exception(QStringLiteral("Datasettet har ingen ROWID å lese raden etter"));
    std::optional<RowValues> values = readAgain(records_[current_].values.value(rowId), unrestricted);
    if (!values) throw Exception(QStringLiteral("Fant ikke raden igjen i datasettet"));
    DataSetRecord& record = records_[current_];
    // Both copies are replaced, so a cached change pending in this row is dropped.
    record.values = *values;
    record.stored = std::move(*values);
    notifyChange(DataSetChange::Scrolled);
}

void DataSet::refresh() {
    requireActive();
    // Posted even when nothing was modified, unlike in checkBrowseMode.
    if (state_ == dsEdit || state_ == dsInsert) post();
    if (cachedUpdates_ && updatesPending())
        throw Exception(QStringLiteral("Kan ikke oppfriske datasettet: det har endringer som ikke er lagret"));
    const int rowId = rowIdIndex();
    // The ROWID is remembered instead of the index, because the row may stand elsewhere after
    // execute.
    const QVariant at = rowId >= 0 && current_ >= 0 ? records_[current_].values.value(rowId) : QVariant();
    execute();
    notifyDetails();
    notifyChange(DataSetChange::Opened);
    if (!at.isNull() && rowIdIndex() >= 0) locate(field(rowIdIndex())->fieldName(), at);
}

} // namespace platform
