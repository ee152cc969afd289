// Master and detail: the detail's variables are named after master fields and hold
// the master's current values; the detail is read again whenever they change.
#include "platform/DataSet.h"

#include "platform/Exception.h"
#include "platform/Field.h"
#include "platform/ResultCursor.h"

namespace platform {

namespace {

const char kDetailPending[] = "Detaljen har endringer som ikke er lagret; lagre eller angre dem først";

int variableTypeOf(TFieldType type) {
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc: return otInteger;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return otFloat;
    case ftDate: case ftDateTime: case ftTimeStamp: return otDate;
    case ftBoolean: return otPLSQLBoolean;
    case ftBlob: case ftOraBlob: return otBLOB;
    default: return otString;
    }
}

} // namespace

void DataSet::setMaster(DataSet* master) {
    if (master == master_) return;
    for (DataSet* m = master; m; m = m->master_)
        if (m == this) throw Exception(QStringLiteral("Et datasett kan ikke være sin egen master"));
    if (master_) master_->details_.removeAll(this);
    master_ = master;
    if (master_) master_->details_.append(this);
}

void DataSet::setDetailFields(const QString& fieldNames) {
    detailFields_.clear();
    for (const QString& name : fieldNames.split(u';', Qt::SkipEmptyParts)) detailFields_.append(name.trimmed());
}

QList<DataSet*> DataSet::details() const {
    QList<DataSet*> out;
    for (const QPointer<DataSet>& d : details_)
        if (d) out.append(d);
    return out;
}

// The master's values of the detail fields; Null while the master has no row.
RowValues DataSet::linkValues() const {
    RowValues values;
    for (const QString& name : detailFields_) {
        const Field* f = master_ && master_->isActive() ? master_->findField(name) : nullptr;
        values.append(f ? f->value() : QVariant());
    }
    return values;
}

void DataSet::assignLinkVariables() {
    const RowValues values = linkValues();
    for (qsizetype i = 0; i < detailFields_.size(); ++i) {
        if (findBindVariable(variables_, detailFields_[i]) < 0) {
            const Field* f = master_->isActive() ? master_->findField(detailFields_[i]) : nullptr;
            declareVariable(detailFields_[i], f ? variableTypeOf(f->dataType()) : otString);
        }
        setVariable(detailFields_[i], values[i]);
    }
}

void DataSet::postMasterIfEditing() {
    if (master_ && (master_->state() == dsEdit || master_->state() == dsInsert)) master_->post();
}

// A detail read again would drop rows posted to its cache and not yet applied.
void DataSet::requireDetailsWithoutPendingUpdates() {
    for (const QPointer<DataSet>& d : details_) {
        if (!d) continue;
        if (d->updatesPending())
            throw Exception(QString::fromUtf8(kDetailPending));
        d->requireDetailsWithoutPendingUpdates();
    }
}

void DataSet::notifyDetails() {
    for (const QPointer<DataSet>& d : details_)
        if (d) d->masterChanged();
}

// Reads the rows of the master's new values, keeping the fields; a row being edited
// is posted first. While the master is closed the detail stays open and empty, so
// that it follows the master again when it opens.
void DataSet::masterChanged() {
    if (!isActive() || (master_->isActive() && linkValues() == link_)) return;
    checkBrowseMode();
    if (updatesPending())
        throw Exception(QString::fromUtf8(kDetailPending));
    if (master_->isActive()) {
        execute();
    } else {
        cursor_.reset();   // the rows read refer into its blocks: they go with it
        records_.clear();
        heldRows_.clear();
        deleted_.clear();
        current_ = -1;
        eof_ = bof_ = true;
        link_.clear();
    }
    notifyDetails();
    notifyChange(DataSetChange::Scrolled);
}

} // namespace platform
