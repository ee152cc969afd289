/*
 * Rows come from the cursor in blocks as they are needed, and navigation moves an index over those
 * already read. next and locate fetch more when they run out, while last and appendRows ask for
 * all the rest. The moving methods first end an edit through checkBrowseMode, then set bof_ and
 * eof_, and leave the change of row and the notifications to moveTo. A fetch handler may pause the
 * reading; the rest of its block then waits in heldRows_ and is delivered before anything more is
 * taken from the cursor.
 */
#include "platform/DataSet.h"

#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/FieldValue.h"
#include "platform/ResultCursor.h"
#include "platform/VariantConvert.h"

#include <algorithm>

namespace platform {

namespace {

bool isText(TFieldType type) {
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo || type == ftFmtMemo
           || type == ftOraClob;
}

bool matches(const Field& field, const QVariant& stored, const QVariant& wanted, int options) {
    // Null matches only Null, whatever the options.
    if (wanted.isNull() || stored.isNull()) return wanted.isNull() && stored.isNull();
    if (options != 0 || isText(field.dataType())) {
        const QString have = variantAsString(stored);
        const QString want = variantAsString(wanted);
        const Qt::CaseSensitivity cs = options & LocateCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // Any option turns the comparison into one of text, for numbers too: with
        // LocatePartialKey, 12 finds 1234. An empty text then matches every value that is not
        // Null.
        return options & LocatePartialKey ? have.startsWith(want, cs) : have.compare(want, cs) == 0;
    }
    // The wanted value is brought to the field's storage form first, so that two values of the
    // same kind are compared.
    return stored == fieldStorageValue(field.dataType(), wanted);
}

} // namespace

DataSetRecord DataSet::newRecord(RowValues values) const {
    DataSetRecord r;
    // The id belongs to the row and not to its place, so a bookmark still holds when rows before
    // it come or go.
    r.id = ++lastBookmark_;
    r.stored = values;
    r.values = std::move(values);
    return r;
}

bool DataSet::hasUnreadRows() const {
    // Held rows have left the cursor but are not in records_ yet, so they count as unread.
    return !heldRows_.isEmpty() || (cursor_ && !cursor_->exhausted());
}

// Reads the next block of rows (or all of them); the number of rows added.
int DataSet::fetchMore(bool all) {
    int added = 0;
    bool paused = false;
    if (!heldRows_.isEmpty()) {
        // heldRows_ is emptied before the call, because appendFetched stores the remainder there
        // if the handler pauses again or throws.
        added = appendFetched(std::exchange(heldRows_, {}), paused);
        if (!all) return added;
    }
    // A pause ends the loop even when all rows were asked for, so last and appendRows can stop
    // short of the end.
    while (!paused && cursor_ && !cursor_->exhausted()) {
        const PgResult block = cursor_->take(all);
        if (events_.afterFetchRecord) {
            QList<DataSetRecord> rows;
            rows.reserve(block.rowCount());
            // The rows are gathered apart first, since the handler is to see each one as it joins
            // the list.
            cursor_->keepRows(block, [&](RowValues values) { rows.append(newRecord(std::move(values))); });
            added += appendFetched(std::move(rows), paused);
        } else {
            added += appendRecords(block);
        }
        if (!all) break;
    }
    return added;
}

// The rows of a block as records, each value converted once from the server's text
// into the cursor's blocks of values, which the records refer to until they change.
int DataSet::appendRecords(const PgResult& block) {
    const int rows = block.rowCount();
    const qsizetype needed = records_.size() + rows;
    // Growing at least to double size avoids moving the whole list for every block: with 1000 rows
    // in a full list, a block of 100 reserves 2000 and not 1100.
    if (needed > records_.capacity()) records_.reserve(qMax(needed, 2 * records_.size()));
    cursor_->keepRows(block, [this](RowValues values) { records_.append(newRecord(std::move(values))); });
    return rows;
}

int DataSet::appendFetched(QList<DataSetRecord> rows, bool& paused) {
    const qsizetype needed = records_.size() + rows.size();
    if (needed > records_.capacity()) records_.reserve(qMax(needed, 2 * records_.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        records_.append(std::move(rows[i]));
        FetchAction action = FetchAction::Continue;
        if (events_.afterFetchRecord) {
            // The fields show the row just added while the handler runs; current_ does not move.
            const ShownRecord shown(shown_, records_.constLast());
            try {
                action = events_.afterFetchRecord(this);
            } catch (...) {
                heldRows_ = rows.mid(i + 1);   // a failing handler loses no row
                throw;
            }
        }
        if (action == FetchAction::Pause) {
            paused = true;
            // If the handler pauses at the 20th row of 50, i is 19: 30 rows are held and 20 are
            // reported as added. The next fetch starts with those 30.
            heldRows_ = rows.mid(i + 1);
            return int(i + 1);
        }
    }
    return int(rows.size());
}

void DataSet::appendRows(QList<RowValues> rows) {
    checkBrowseMode();
    // Read first, so that the given rows come after those of the statement.
    fetchMore(true);
    if (rows.isEmpty()) return;
    const int columns = columnFieldCount();
    // Converted apart from the rows held, so a value that does not fit changes nothing.
    QList<DataSetRecord> added;
    added.reserve(rows.size());
    for (RowValues& given : rows) {
        if (given.size() > columns)
            throw Exception(QStringLiteral("Raden har %1 verdier, datasettet %2 felt").arg(given.size()).arg(columns));
        // A row with too few values is filled up with Null.
        given.resize(columns);
        for (int c = 0; c < columns; ++c) given[c] = fieldStorageValue(fields_[size_t(c)]->dataType(), given[c]);
        // These rows count as held by the database, so they are not pending inserts.
        added.append(newRecord(std::move(given)));
    }
    const bool wasEmpty = records_.isEmpty();
    records_.append(std::move(added));
    // Only an empty dataset gets a new current row; otherwise the position stays.
    if (wasEmpty) {
        current_ = 0;
        bof_ = true;
        eof_ = false;
        notifyDetails();
    }
    notifyChange(DataSetChange::Opened);
}

// Makes the row current and tells the details when it is another row.
void DataSet::moveTo(int index) {
    const bool changed = index != current_;
    // Checked before current_ changes, so a refusal leaves the dataset on its row.
    if (changed) requireDetailsWithoutPendingUpdates();
    current_ = index;
    if (!changed) return;
    notifyDetails();
    notifyChange(DataSetChange::Scrolled);
}

void DataSet::checkBrowseMode() {
    requireActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    // An exception from post passes on to the caller, so a row that cannot be saved is not left
    // behind.
    if (modified_) post();
    else cancel();
}

void DataSet::first() {
    checkBrowseMode();
    bof_ = true;
    eof_ = records_.isEmpty();
    moveTo(records_.isEmpty() ? -1 : 0);
}

void DataSet::next() {
    checkBrowseMode();
    bof_ = false;
    // A block is fetched only when the current row is the last one read. At the real end current_
    // stays on the last row and eof_ alone tells, so a loop until eof_ handles that row once.
    if (current_ + 1 < records_.size() || fetchMore() > 0) {
        eof_ = false;
        moveTo(current_ + 1);
    } else {
        eof_ = true;
    }
}

void DataSet::prior() {
    checkBrowseMode();
    eof_ = false;
    if (current_ > 0) {
        bof_ = false;
        moveTo(current_ - 1);
    } else {
        bof_ = true;
    }
}

void DataSet::last() {
    checkBrowseMode();
    fetchMore(true);
    eof_ = true;
    bof_ = records_.isEmpty();
    // An empty dataset gives -1, which stands for no row.
    moveTo(int(records_.size()) - 1);
}

int DataSet::recNo() const {
    // Numbers count from 1, and 0 means no row. During an insert it is the place the new row will
    // get: insertAt_ 3 gives 4.
    if (state_ == dsInsert) return insertAt_ + 1;
    return current_ + 1;
}

bool DataSet::locate(const QString& fieldNames, const QVariant& values, int options) {
    checkBrowseMode();
    QList<const Field*> keys;
    for (const QString& name : fieldNames.split(u';', Qt::SkipEmptyParts)) keys.append(fieldByName(name.trimmed()));
    // A single field may be given its value bare or in a list of one; several fields need a list
    // of the same length.
    const QVariantList wanted =
        keys.size() == 1 && values.typeId() != QMetaType::QVariantList ? QVariantList{values} : values.toList();
    if (wanted.size() != keys.size())
        throw Exception(QStringLiteral("Locate har %1 felt og %2 verdier").arg(keys.size()).arg(wanted.size()));
    // The values compared are those shown, cached changes included. Without a match it reads until
    // no more rows come, and the current row stays.
    for (int i = 0; i < records_.size() || fetchMore() > 0; ++i) {
        bool all = true;
        for (qsizetype k = 0; k < keys.size() && all; ++k)
            all = matches(*keys[k], records_[i].values.value(keys[k]->index()), wanted[k], options);
        if (!all) continue;
        eof_ = bof_ = false;
        moveTo(i);
        return true;
    }
    return false;
}

DataSet::Bookmark DataSet::bookmark() const { return current_ >= 0 ? records_[current_].id : 0; }

bool DataSet::bookmarkValid(Bookmark bookmark) const {
    return std::any_of(records_.cbegin(), records_.cend(), [&](const DataSetRecord& r) { return r.id == bookmark; });
}

// Goes through the rows already read without fetching or moving. An after of 0 starts at the first
// row; false means that the row asked for is not in the list. visit must not add or remove rows,
// as the shown record is referred to in place.
bool DataSet::visitReadRows(Bookmark after, const std::function<void(Bookmark)>& visit) {
    requireActive();
    qsizetype i = 0;
    if (after != 0) {
        // Searched from the end: a reader asking for the rows after the last it saw finds
        // it among the newest, so reading a result block by block stays linear.
        i = records_.size() - 1;
        while (i >= 0 && records_[i].id != after) --i;
        if (i < 0) return false;
        ++i;
    }
    for (; i < records_.size(); ++i) {
        const ShownRecord shown(shown_, records_[i]);
        visit(records_[i].id);
    }
    return true;
}

void DataSet::gotoBookmark(Bookmark bookmark) {
    checkBrowseMode();
    // Only rows already read are searched, and a bookmark not found leaves the current row as it
    // was.
    for (int i = 0; i < records_.size(); ++i) {
        if (records_[i].id != bookmark) continue;
        eof_ = bof_ = false;
        moveTo(i);
        return;
    }
    throw Exception(QStringLiteral("Raden bokmerket viser til finnes ikke lenger i datasettet"));
}

} // namespace platform
