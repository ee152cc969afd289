#pragma once
// The rows of a select on a session, to browse and edit: the program's stand-in for
// the Oracle dataset component.
//
// - Rows: the first block is read at open and the rest as the caller moves on
//   (all at open with setQueryAllRecords(true)); the dataset outlives its session's
//   commit and rollback.
// - Writes: a posted row is written to the relation the ROWID field comes from (see
//   RecordWriter.h) and, with commitOnPost on (the default), committed. A failed
//   post raises and leaves the dataset editing with the user's values.
// - Cached updates: posts stay in the dataset until applied (Session::applyUpdates).
//   Applied rows are not written again; a rollback of the applying transaction, or
//   to a savepoint set before the apply, makes them pending again.
// - Editing locks the row first (LockingMode::LockOnEdit, the default): without
//   waiting, so a row another session holds raises 55P03 and the dataset stays in
//   browse; the edit starts from the values the database holds then.
// - New rows take the sequence field's next value, then onNewRecord runs; with
//   RefreshAfterInsert/RefreshAfterUpdate a written row is read back (defaults and
//   trigger values), by its ROWID over the dataset's own statement.
// - Master and detail: a detail's variables are named after master fields
//   (setDetailFields("A;B")); it is read again when the master's values change, new
//   detail rows take the master's values, and an editing master is posted before
//   its detail edits.
// - Change notices (`changed`) go out on the GUI thread only: a dataset used on a
//   worker thread emits nothing.

#include "platform/BindVariable.h"
#include "platform/BoundStatement.h"
#include "platform/DataSetRecord.h"
#include "platform/Field.h"
#include "platform/FieldType.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class DatabaseError;
class Field;
class PgResult;
class RecordWriter;
class ResultCursor;
class Session;
struct FieldDefinition;

enum DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The names a dataset gives the fields of a result's columns, for a caller that reads the
// result itself.
QStringList fieldNamesOf(const PgResult& result);

// Whether editing locks the row first.
enum class LockingMode { LockOnEdit, None };

// Which rows are read back from the server after writes (RefreshAfterInsert,
// RefreshAfterUpdate: the whole row); the others are kept for the callers that set them.
enum RefreshOption { RefreshBeforeEdit = 0x1, RefreshAfterInsert = 0x2, RefreshAfterUpdate = 0x4, RefreshAllFields = 0x8 };

enum LocateOption { LocateCaseInsensitive = 0x1, LocatePartialKey = 0x2 };

// What a change notice tells: the rows were opened (or read again, or many added at
// once) or closed, another row became current, the state changed (edit or insert
// began), a field's value changed, the row was posted, its edit cancelled or the row
// deleted.
enum class DataSetChange { Opened, Closed, Scrolled, StateChanged, FieldChanged, Posted, Cancelled, Deleted };

// Handlers for the dataset's events. onNewRecord runs once a new row has its master
// and sequence values (an error in it cancels the insert); beforePost as a post begins,
// still in edit or insert state (an error in it refuses the post); afterPost once a post
// has ended. onInsertRefused is asked when the server refuses a new row, with its error
// and the try (1, 2, ...): it may change the row's values and return true to have it
// written once more, or return false (or throw) to refuse the post. afterFetchRecord
// runs for each row a read from the server appends, the row shown through the fields
// (as visitReadRows shows one, without moving); answering Pause ends that read after
// the row, and the next read goes on with the rows after it. The others are kept for
// the callers that set them; not called yet.
enum class FetchAction { Continue, Pause };
struct DataSetEvents {
    std::function<void(class DataSet*)> afterOpen, afterScroll, onNewRecord, beforePost, afterPost,
        beforeDelete, afterDelete;
    std::function<bool(class DataSet*, const DatabaseError&, int attempt)> onInsertRefused;
    std::function<FetchAction(class DataSet*)> afterFetchRecord;
};

class DataSet : public QObject {
    Q_OBJECT
public:
    using Bookmark = unsigned long long;   // 0 is no row
    // Replaces the write of a row when set. `action` is 'I', 'U', 'D' or 'L' (lock on
    // edit; 'R', refresh, is not asked for); the handler sets `applied` when the
    // dataset must not write or lock the row itself. A handler that inserts may hand the
    // new row's ROWID back with setAppliedRowId().
    using ApplyRecordHandler = std::function<void(DataSet*, char action, bool& applied)>;
    // Computes a field's value from the current row (read through the dataset's fields).
    using FieldCalculation = std::function<QVariant(const DataSet& dataSet)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    void setSession(Session* session);
    Session* session() const;
    // Changing the text closes the dataset.
    void setSql(const QString& sql);
    QString sql() const { return sql_; }

    // Variable names ignore case and may be written with the colon.
    void declareVariable(const QString& name, int variableType);
    void setVariable(const QString& name, const QVariant& value);
    QVariant getVariable(const QString& name) const;
    void deleteVariables();

    void setQueryAllRecords(bool v) { queryAllRecords_ = v; }
    bool queryAllRecords() const { return queryAllRecords_; }
    // Rows read from the server at a time when not all are read at open.
    void setReadBuffer(int rows) { readBuffer_ = qMax(1, rows); }
    int readBuffer() const { return readBuffer_; }

    void open();
    void close();
    void setActive(bool active) { active ? open() : close(); }
    bool isActive() const { return state_ != dsInactive; }
    DataSetState state() const { return state_; }

    // --- moving; an edited row is posted first (an unmodified one cancelled) ---
    void first();
    void next();
    void prior();
    void last();   // reads every remaining row
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return records_.isEmpty(); }
    int recordCount() const { return int(records_.size()); }   // rows read so far
    // Whether the server holds rows not read yet; readNextBlock reads one more block
    // without moving and answers how many rows it added.
    bool hasUnreadRows() const;
    int readNextBlock() { return fetchMore(); }
    // Reads every row not read yet in one round trip, without moving.
    int readAllRows() { return fetchMore(true); }
    // Adds many rows at once after every row of the statement (the rest are read first):
    // rows the program makes itself, kept as if the statement had given them, so nothing
    // is written and no handler is asked. Each row gives the statement's fields' values
    // in order (missing ones null), each converted as setValue converts it. The current
    // row stays (an empty dataset gets the first new row) and one Opened notice tells the
    // views. A value that does not fit raises and leaves the dataset as it was.
    void appendRows(QList<RowValues> rows);
    int recNo() const;                                            // counted from 1; 0 when empty
    // Moves to the first row whose fields ("A;B") hold the values (one value, or a
    // QVariantList with one per field); false and no move when none does.
    bool locate(const QString& fieldNames, const QVariant& values, int options = 0);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    // Shows each row read so far after the one marked `after` (0: from the first) through
    // the fields and hands its bookmark to `visit`, without moving: the current row stays,
    // details are not read again and no change notice is sent. False, visiting nothing,
    // when `after` is no longer there.
    bool visitReadRows(Bookmark after, const std::function<void(Bookmark)>& visit);
    void gotoBookmark(Bookmark bookmark);   // raises for a row no longer there
    // The values of the statement's fields (computed ones left out) on the row the fields
    // show, sharing the row's storage instead of copying it. A row read from the server
    // refers into blocks the dataset holds until it closes or reads again; a holder of
    // such values beyond that keeps rowStorage() with them.
    RowValues shownValues() const;
    std::shared_ptr<const void> rowStorage() const;

    // --- fields ---
    int fieldCount() const { return int(fields_.size()); }
    Field* field(int index) const;
    Field* fieldByName(const QString& name) const;   // raises naming an unknown field
    Field* findField(const QString& name) const;     // nullptr for an unknown field
    // A field the program computes (kind fkCalculated, or fkLookup for a value looked up
    // in other rows): read-only, never written, placed after the result's fields at
    // every open. Added while the dataset is closed.
    void addComputedField(const QString& name, TFieldType type, FieldKind kind, FieldCalculation calculate);

    // --- editing ---
    void edit();     // on an empty dataset: insert
    void insert();   // a new row before the current one
    void append();   // a new row after the rows read so far
    void post();
    void cancel();
    void deleteRecord();
    // Reads the current row again by its ROWID over the dataset's own statement, or over
    // one giving the same columns without its restrictions (a row written elsewhere, as a
    // browser's insert, need not match them); raises when it is not found once.
    void refreshRecord(const QString& unrestricted = {});
    // Posts an edit, runs the statement again and returns to the row with the same
    // ROWID (the first row when it is gone). Raises while cached updates are pending.
    void refresh();
    bool isModified() const { return modified_; }
    // An edit or new row begun on a connection of the session that has since been
    // replaced: its lock and the work it belonged to went with that connection, so
    // post() refuses it; cancel() drops it.
    bool editLost() const;
    void setReadOnly(bool v) { readOnly_ = v; }
    // The relation written when the statement gives its columns no origin (PostgreSQL
    // reports none for a UNION); fields are then matched to its columns by name, and a
    // field that is no column of it is never written.
    void setUpdatingTable(const QString& name);
    QString updatingTable() const { return updatingTable_; }
    bool readOnly() const { return readOnly_; }
    void setCommitOnPost(bool v) { commitOnPost_ = v; }
    bool commitOnPost() const { return commitOnPost_; }
    void setApplyRecordHandler(ApplyRecordHandler handler) { applyRecord_ = std::move(handler); }
    void setAppliedRowId(const QVariant& rowId) { appliedRowId_ = rowId; }

    // --- cached updates ---
    // Switching off raises while updates are pending.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return cachedUpdates_; }
    // Rows posted but not applied, or applied in work since rolled back.
    bool updatesPending();
    // Applies through the session under a savepoint, without commit.
    void applyUpdates();
    // Forgets the applied rows (their transaction committed).
    void commitUpdates();
    // Discards the pending rows, restoring the values the database holds.
    void cancelUpdates();

    // --- master and detail ---
    void setMaster(DataSet* master);
    DataSet* master() const { return master_; }
    void setDetailFields(const QString& fieldNames);
    QString detailFields() const { return detailFields_.join(u';'); }
    QList<DataSet*> details() const;

    // --- controls ---
    // Nested: while a call is outstanding every data source of the dataset keeps its
    // controls still, as its own disableControls does, so a routine can walk and write
    // rows without the views following. The last enableControls sends one Scrolled.
    void disableControls() { ++controlsDisabled_; }
    void enableControls();
    bool controlsDisabled() const { return controlsDisabled_ > 0; }

    // --- locking, reading back, sequence and events ---
    void setLockingMode(LockingMode mode) { lockingMode_ = mode; }
    LockingMode lockingMode() const { return lockingMode_; }
    void setRefreshOptions(int options) { refreshOptions_ = options; }
    int refreshOptions() const { return refreshOptions_; }
    // The field a new row takes from `nextval` of the sequence (a bound name, found
    // on the session's search path).
    void setSequenceField(const QString& field, const QString& sequence);
    QString sequenceField() const { return sequenceField_; }
    QString sequenceName() const { return sequenceName_; }
    DataSetEvents& events() { return events_; }

signals:
    // fieldIndex names the field of FieldChanged, else -1.
    void changed(platform::DataSetChange change, int fieldIndex);

private:
    void notifyChange(DataSetChange change, int fieldIndex = -1);
    friend class Field;
    friend class Session;

    // fields
    QVariant fieldValue(int index) const;
    QVariant storedFieldValue(int index) const;
    void setFieldValue(int index, const QVariant& value);
    QList<FieldDefinition> fieldDefinitions() const;
    void makeFields(const QList<FieldDefinition>& definitions);

    // rows
    void execute();
    int fetchMore(bool all = false);
    // The fields the statement's columns give, before the computed ones.
    int columnFieldCount() const { return qMax(0, fieldCount() - int(computed_.size())); }
    int appendRecords(const PgResult& block);
    // Appends rows read, each handed to afterFetchRecord; rows after a pause are held.
    int appendFetched(QList<DataSetRecord> rows, bool& paused);
    DataSetRecord newRecord(RowValues values) const;
    void moveTo(int index);
    void requireActive() const;
    void checkBrowseMode();

    // writing
    void requireWritable() const;
    int rowIdIndex() const;
    RecordWriter& writer();
    bool handled(char action);
    void writeInsert(RowValues& row);
    void writeUpdate(const DataSetRecord& record, const RowValues& row);
    void writeDelete(const DataSetRecord& record);
    void beginInsert(int position);
    void postToCache();
    void postToDatabase();
    void lockCurrent();
    std::optional<RowValues> readAgain(const QVariant& rowId, const QString& unrestricted = {});
    QVariant nextSequenceValue();

    // cached updates
    void reconcileApplied();
    void writeCachedUpdates(unsigned long long serial);
    void abandonApply(unsigned long long serial);
    static char pendingAction(const DataSetRecord& record, bool deleted);

    // master and detail
    RowValues linkValues() const;
    void assignLinkVariables();
    void postMasterIfEditing();
    void requireDetailsWithoutPendingUpdates();
    void notifyDetails();
    void masterChanged();

    struct ComputedField {
        FieldDefinition definition;
        FieldCalculation calculate;
    };
    std::vector<ComputedField> computed_;
    QPointer<Session> session_;
    unsigned editSerial_ = 0;   // the session's connection when the edit began
    int controlsDisabled_ = 0;
    QString sql_;
    QList<BindVariable> variables_;
    BindPlan bindPlan_;   // sql_ bound against the variables' names, made again when either changes
    bool queryAllRecords_ = false;
    int readBuffer_ = 100;
    bool readOnly_ = false;
    bool commitOnPost_ = true;
    bool cachedUpdates_ = false;
    ApplyRecordHandler applyRecord_;
    QVariant appliedRowId_;

    DataSetState state_ = dsInactive;
    std::unique_ptr<ResultCursor> cursor_;
    std::unique_ptr<RecordWriter> writer_;
    QString updatingTable_;   // made at the first write after open
    std::vector<std::unique_ptr<Field>> fields_;
    QList<DataSetRecord> records_;
    QList<DataSetRecord> heldRows_;          // read, held back by a paused fetch
    QList<DataSetRecord> deleted_;           // deleted under cached updates, until committed
    mutable Bookmark lastBookmark_ = 0;
    unsigned long long lastChange_ = 0;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;

    RowValues buffer_;          // the row being edited or inserted
    int insertAt_ = 0;
    bool modified_ = false;
    const DataSetRecord* shown_ = nullptr;   // the row the fields show while it is applied

    struct AppliedBatch { unsigned long long serial; QString transaction; };
    QList<AppliedBatch> batches_;
    QString applyMarker_;       // session setting holding the last applied batch

    QPointer<DataSet> master_;
    QList<QPointer<DataSet>> details_;
    QStringList detailFields_;
    RowValues link_;            // master values the detail was read with

    LockingMode lockingMode_ = LockingMode::LockOnEdit;
    int refreshOptions_ = 0;
    QString sequenceField_;
    QString sequenceName_;
    DataSetEvents events_;
};

// Disables a dataset's controls for its lifetime, also when an error leaves the scope.
class DataSetControlsDisabled {
public:
    explicit DataSetControlsDisabled(DataSet* dataSet) : dataSet_(dataSet) { dataSet_->disableControls(); }
    ~DataSetControlsDisabled() {
        if (dataSet_)
            dataSet_->enableControls();
    }
    DataSetControlsDisabled(const DataSetControlsDisabled&) = delete;
    DataSetControlsDisabled& operator=(const DataSetControlsDisabled&) = delete;

private:
    QPointer<DataSet> dataSet_;
};

} // namespace platform
