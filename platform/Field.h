#pragma once
// One column of a dataset, owned by it. It reads and writes the dataset's current
// row (the edit buffer while the dataset edits or inserts). Values are kept in the
// field's own type; see FieldValue.h for the conversions.

#include "platform/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

typedef unsigned int Oid;

namespace platform {

class DataSet;

// Data fields come from the result; calculated and lookup fields are computed by the
// program from the current row (DataSet::addComputedField).
enum FieldKind { fkData, fkCalculated, fkLookup };

struct FieldDefinition {
    QString name;            // as shown ("NAVN" for the server's "navn")
    TFieldType type = ftUnknown;
    int size = 0;            // declared length of text columns, 0 when unbounded or not text
    Oid originTable = 0;     // the relation the column comes from, 0 when computed
    int originColumn = 0;    // its attribute number there
    FieldKind kind = fkData;

    // The ROWID column of a table or view: filled by the server, never written.
    bool isRowId() const { return originTable != 0 && name.compare(u"rowid", Qt::CaseInsensitive) == 0; }
};

class Field {
public:
    Field(DataSet* dataSet, int index, FieldDefinition definition);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    DataSet* dataSet() const { return dataSet_; }
    QString fieldName() const { return def_.name; }
    TFieldType dataType() const { return def_.type; }
    int size() const { return def_.size; }
    int fieldNo() const { return index_ + 1; }   // counted from 1
    int index() const { return index_; }
    FieldKind fieldKind() const { return def_.kind; }
    Oid originTable() const { return def_.originTable; }
    int originColumn() const { return def_.originColumn; }
    bool isRowId() const { return def_.isRowId(); }
    bool readOnly() const { return isRowId() || def_.kind != fkData; }

    // A required field refuses a post while it is NULL.
    void setRequired(bool required) { required_ = required; }
    bool required() const { return required_; }
    // The name users see; the field name until one is set.
    void setDisplayLabel(const QString& label) { displayLabel_ = label; }
    QString displayLabel() const { return displayLabel_.isEmpty() ? fieldName() : displayLabel_; }

    QVariant value() const;
    // The current row's value as the database holds it: null for a new row.
    QVariant oldValue() const;
    // Raises unless the dataset edits or inserts; converts to the field's type.
    void setValue(const QVariant& value);
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(QVariant()); }

    QString asString() const;
    long long asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    void setAsString(const QString& v) { setValue(v); }
    void setAsInteger(long long v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsBoolean(bool v) { setValue(v); }
    void setAsDateTime(const QDateTime& v) { setValue(v); }
    void setAsBytes(const QByteArray& v) { setValue(v); }

private:
    DataSet* dataSet_;
    int index_;
    FieldDefinition def_;
    bool required_ = false;
    QString displayLabel_;
};

// Raises, naming the first one's display label, when a required data field that the
// program may write is NULL in the row being posted.
void checkRequiredFields(const DataSet& dataSet);

} // namespace platform
