/*
 * Gives a view of one column in the dataset's current row. Reads and writes go through to the
 * dataset by column index, so a field holds no value itself, and each typed getter converts what
 * value() returns at that moment.
 */
#include "platform/Field.h"

#include "platform/DataSet.h"
#include "platform/Exception.h"
#include "platform/FieldValue.h"
#include "platform/VariantConvert.h"

namespace platform {

Field::Field(DataSet* dataSet, int index, FieldDefinition definition)
    : dataSet_(dataSet), index_(index), def_(std::move(definition)) {}

QVariant Field::value() const { return dataSet_->fieldValue(index_); }

QVariant Field::oldValue() const { return dataSet_->storedFieldValue(index_); }

void Field::setValue(const QVariant& value) {
    // The conversion runs first, so a value that does not fit raises before the dataset is
    // touched.
    dataSet_->setFieldValue(index_, fieldStorageValue(def_.type, value));
}

QString Field::asString() const { return variantAsString(value()); }

long long Field::asInteger() const { return variantAsInteger(value()); }

double Field::asFloat() const { return variantAsFloat(value()); }

bool Field::asBoolean() const { return variantAsBoolean(value()); }

QDateTime Field::asDateTime() const { return variantAsDateTime(value()); }

QByteArray Field::asBytes() const {
    const QVariant v = value();
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : asString().toUtf8();
}

void checkRequiredFields(const DataSet& dataSet) {
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const Field* f = dataSet.field(i);
        // readOnly() matters beside fkData: a ROWID column is a data field too, but the server
        // fills it.
        if (f->required() && f->fieldKind() == fkData && !f->readOnly() && f->isNull())
            throw Exception(QStringLiteral("Feltet «%1» må ha en verdi.").arg(f->displayLabel()));
    }
}

} // namespace platform
