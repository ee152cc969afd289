/*
 * Opens a select on a session and holds its fields, variables and rows for browsing and editing.
 * Opening binds the variables, creates the cursor, builds the fields and reads the first rows;
 * closing drops the cursor, fields and rows again. Reads by field index go through one choice of
 * source: a computed value, the row being applied, the edit buffer or the current record. Changing
 * the session or the SQL text closes first, because cursor and rows belong to the old one. Column
 * fields come before computed ones, and the index calculations rest on that order.
 */
#include "platform/DataSet.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include "platform/Exception.h"
#include "platform/BoundStatement.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "platform/RecordWriter.h"
#include "platform/ResultCursor.h"
#include "platform/Session.h"

#include <atomic>

namespace platform {

namespace {

// A repeated column name gets "_1", "_2", ... as the Oracle components named it, so that
// each field has a name of its own while a lookup by the bare name finds the first.
// ROWID keeps its name: the first of them is the row's ROWID.
QList<FieldDefinition> withOwnNames(QList<FieldDefinition> columns) {
    // Names are compared in upper case. Columns A, a, A_1 become A, a_1, A_1_1: the second finds A
    // taken, and the third finds A_1 taken by the renamed second.
    QSet<QString> used;
    for (FieldDefinition& column : columns) {
        if (QString upper = column.name.toUpper(); column.isRowId() || !used.contains(upper)) {
            used.insert(std::move(upper));
            continue;
        }
        for (int n = 1;; ++n) {
            const QString name = column.name + u'_' + QString::number(n);
            if (!used.contains(name.toUpper())) {
                column.name = name;
                used.insert(name.toUpper());
                break;
            }
        }
    }
    return columns;
}


QString bare(const QString& name) { return name.startsWith(u':') ? name.mid(1) : name; }

bool sameDefinitions(const QList<FieldDefinition>& a, const QList<FieldDefinition>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].originTable != b[i].originTable
            || a[i].originColumn != b[i].originColumn)
            return false;
    return true;
}

} // namespace

QStringList fieldNamesOf(const PgResult& result) {
    QStringList names;
    for (const FieldDefinition& column : withOwnNames(ResultCursor::columnsOf(result))) names.append(column.name);
    return names;
}

DataSet::DataSet(QObject* parent) : QObject(parent) {
    // Atomic so that datasets can be created on several threads; the number gives each dataset in
    // the process its own marker setting on a shared session.
    static std::atomic<long long> serial{0};
    applyMarker_ = QStringLiteral("zyl.dataset_apply_%1").arg(++serial);
}

DataSet::~DataSet() {
    setMaster(nullptr);
    for (const QPointer<DataSet>& d : std::as_const(details_))
        if (d) d->master_ = nullptr;
    cursor_.reset();
}

void DataSet::setSession(Session* session) {
    // Setting the same session again leaves an open dataset open.
    if (session == session_) return;
    close();
    session_ = session;
}

Session* DataSet::session() const { return session_.data(); }

void DataSet::setSql(const QString& sql) {
    close();
    sql_ = sql;
}

// ---------------------------------------------------------------- variables

void DataSet::declareVariable(const QString& name, int variableType) {
    // Declaring a known name again changes only its type and keeps the value.
    const int existing = findBindVariable(variables_, name);
    if (existing >= 0) variables_[existing].type = variableType;
    else variables_.append({bare(name), variableType, {}, {}});
}

void DataSet::setVariable(const QString& name, const QVariant& value) {
    const int i = findBindVariable(variables_, name);
    if (i < 0) throw Exception(QStringLiteral("Variabelen %1 er ikke deklarert").arg(bare(name)));
    variables_[i].value = value;
}

QVariant DataSet::getVariable(const QString& name) const {
    const int i = findBindVariable(variables_, name);
    if (i < 0) throw Exception(QStringLiteral("Variabelen %1 er ikke deklarert").arg(bare(name)));
    return variables_[i].value;
}

void DataSet::deleteVariables() { variables_.clear(); }

// ---------------------------------------------------------------- open and close

void DataSet::open() {
    if (isActive()) return;
    execute();
    notifyDetails();
    notifyChange(DataSetChange::Opened);
}

void DataSet::notifyChange(DataSetChange change, int fieldIndex) {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) emit changed(change, fieldIndex);
}

void DataSet::enableControls() {
    // Two disables need two enables: 2 to 1 sends nothing, 1 to 0 sends the notice. A surplus call
    // at 0 is ignored, so the count never goes negative.
    if (controlsDisabled_ > 0 && --controlsDisabled_ == 0)
        notifyChange(DataSetChange::Scrolled);
}

// Runs the statement and reads the first rows; fields that match the new result
// are kept, so that a detail read again keeps the fields its callers hold.
void DataSet::execute() {
    if (!session_) throw EAssertionFailed(QStringLiteral("Datasettet har ingen sesjon"));
    if (sql_.trimmed().isEmpty()) throw Exception(QStringLiteral("Datasettet har ingen SQL-tekst"));
    // The master's values must be in the variables before the statement is bound below.
    if (master_) assignLinkVariables();
    cursor_.reset();
    writer_.reset();
    records_.clear();
    heldRows_.clear();
    deleted_.clear();
    batches_.clear();
    // Inactive while the statement runs, so a failure leaves the dataset inactive; the catch below
    // drops its fields to match.
    state_ = dsInactive;
    try {
        if (!bindPlan_.fits(sql_, variables_)) bindPlan_ = planBinding(sql_, variables_);
        cursor_ = std::make_unique<ResultCursor>(session_.data(), bindStatement(bindPlan_, variables_), queryAllRecords_,
                                                 readBuffer_);
    } catch (...) {
        fields_.clear();
        throw;
    }
    const QList<FieldDefinition> columns = withOwnNames(cursor_->columns());
    // Only the column fields are compared: with 5 fields of which 2 are computed, the first 3.
    // After a close there are none, so a result with columns builds them anew.
    if (!sameDefinitions(fieldDefinitions().mid(0, columnFieldCount()), columns))
        makeFields(columns);
    state_ = dsBrowse;
    modified_ = false;
    fetchMore();
    current_ = records_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = records_.isEmpty();
    link_ = master_ ? linkValues() : RowValues();
}

// An edit in progress and cached changes not yet applied are dropped here, not posted. The state
// is already inactive when details and listeners are told.
void DataSet::close() {
    if (!isActive()) return;
    cursor_.reset();
    writer_.reset();
    fields_.clear();
    records_.clear();
    heldRows_.clear();
    deleted_.clear();
    batches_.clear();
    buffer_.clear();
    state_ = dsInactive;
    current_ = -1;
    eof_ = bof_ = true;
    modified_ = false;
    notifyDetails();
    notifyChange(DataSetChange::Closed);
}

void DataSet::requireActive() const {
    if (!isActive()) throw Exception(QStringLiteral("Datasettet er ikke åpent"));
}

// ---------------------------------------------------------------- fields

QList<FieldDefinition> DataSet::fieldDefinitions() const {
    QList<FieldDefinition> out;
    for (const auto& f : fields_)
        out.append({f->fieldName(), f->dataType(), f->size(), f->originTable(), f->originColumn(), f->fieldKind()});
    return out;
}

void DataSet::makeFields(const QList<FieldDefinition>& definitions) {
    fields_.clear();
    for (int i = 0; i < definitions.size(); ++i) fields_.push_back(std::make_unique<Field>(this, i, definitions[i]));
    // The field count grows with each push, so after 3 columns the computed fields get indexes 3,
    // 4 and so on.
    for (const ComputedField& c : computed_)
        fields_.push_back(std::make_unique<Field>(this, fieldCount(), c.definition));
}

void DataSet::addComputedField(const QString& name, TFieldType type, FieldKind kind, FieldCalculation calculate) {
    // columnFieldCount() subtracts the computed fields from all fields. With 3 columns and 1
    // computed field open, adding another would give 4 - 2 = 2 and treat the third column as
    // computed.
    if (isActive()) throw Exception(QStringLiteral("Feltet %1 kan bare legges til et lukket datasett").arg(name));
    FieldDefinition definition;
    definition.name = name;
    definition.type = type;
    definition.kind = kind == fkData ? fkCalculated : kind;
    computed_.push_back({definition, std::move(calculate)});
}

Field* DataSet::field(int index) const {
    if (index < 0 || index >= fieldCount())
        throw Exception(QStringLiteral("Feltindeks utenfor gyldig område: %1").arg(index));
    return fields_[size_t(index)].get();
}

// The first match wins, so a column hides a computed field of the same name.
Field* DataSet::findField(const QString& name) const {
    for (const auto& f : fields_)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field* DataSet::fieldByName(const QString& name) const {
    Field* f = findField(name);
    if (!f) throw Exception(QStringLiteral("Feltet %1 finnes ikke").arg(name));
    return f;
}

// A row being applied comes before the edit buffer, and the buffer before the current record, so
// callers see unposted values. With 3 columns, index 3 is computed_[0].
QVariant DataSet::fieldValue(int index) const {
    if (const int firstComputed = columnFieldCount(); index >= firstComputed && index < fieldCount())
        return computed_[size_t(index - firstComputed)].calculate(*this);
    if (shown_) return shown_->values.value(index);
    if (state_ == dsEdit || state_ == dsInsert) return buffer_.value(index);
    if (current_ >= 0) return records_[current_].values.value(index);
    return {};
}

// During an edit this reads the record, not the buffer, so it gives the database's value rather
// than the user's input. Computed fields, a row being inserted and a row not in the database give
// null.
QVariant DataSet::storedFieldValue(int index) const {
    if (index >= columnFieldCount()) return {};
    const DataSetRecord* record = shown_;
    if (!record && state_ != dsInsert && current_ >= 0) record = &records_[current_];
    if (!record || !record->inDatabase) return {};
    return record->stored.value(index);
}

RowValues DataSet::shownValues() const {
    if (shown_) return shown_->values;
    if (state_ == dsEdit || state_ == dsInsert) return buffer_;
    if (current_ >= 0) return records_[current_].values;
    return {};
}

std::shared_ptr<const void> DataSet::rowStorage() const { return cursor_ ? cursor_->rowStorage() : nullptr; }

// Only the buffer changes; the row in records_ keeps its values. modified_ is set even when the
// new value equals the old one.
void DataSet::setFieldValue(int index, const QVariant& value) {
    if (state_ != dsEdit && state_ != dsInsert)
        throw Exception(QStringLiteral("Datasettet er ikke i redigerings- eller innsettingsmodus"));
    const Field* f = field(index);
    if (f->readOnly()) throw Exception(QStringLiteral("Feltet %1 kan ikke endres").arg(f->fieldName()));
    buffer_[index] = value;
    modified_ = true;
    notifyChange(DataSetChange::FieldChanged, index);
}

void DataSet::setSequenceField(const QString& field, const QString& sequence) {
    sequenceField_ = field;
    sequenceName_ = sequence;
}

} // namespace platform
