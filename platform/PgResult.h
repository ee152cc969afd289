#pragma once
// Owns one libpq result and reads it the way the program wants its values: NULL as a
// null QVariant, numbers, dates, Booleans and bytes as their Qt types, everything
// else as text; field names upper-cased when the server reports them all lower-case.
// A second `rowid` column coming from the same table column as an earlier one (what
// "select rowid, t.* from t" gives) is left out: column indices count only the
// columns kept.

#include "platform/FieldType.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

typedef struct pg_result PGresult;
typedef unsigned int Oid;

namespace platform {

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(PGresult* result);   // takes ownership
    PgResult(PgResult&&) noexcept = default;
    PgResult& operator=(PgResult&&) noexcept = default;
    ~PgResult();

    bool isNull() const { return !result_; }
    const PGresult* raw() const { return result_.get(); }

    int rowCount() const;
    int columnCount() const { return int(columns_.size()); }
    // The field name as the program shows it ("NAVN" for the server's "navn").
    QString columnName(int column) const;
    // The name exactly as the server reported it.
    QString serverColumnName(int column) const;
    // Index of a column by name, ignoring case; -1 when absent.
    int columnIndex(const QString& name) const;
    Oid columnTypeOid(int column) const;
    TFieldType columnType(int column) const;
    // The table a column comes from (0 when it is computed) and its attribute number.
    Oid tableOid(int column) const;
    int tableColumn(int column) const;

    bool valueIsNull(int row, int column) const;
    QVariant value(int row, int column) const;
    // The server's text of a value (empty for NULL).
    QString text(int row, int column) const;

    // Rows inserted, updated, deleted or selected by the command (PQcmdTuples).
    int affectedRows() const;

    // The value of a type's text form as the program's QVariant (also used for block
    // variables read back as text). The text must end in a NUL, as libpq's values and
    // QByteArray's data do (bytes are unescaped by libpq, which reads up to it).
    static QVariant convertText(Oid type, QByteArrayView text);
    static TFieldType fieldTypeOf(Oid type);

private:
    struct Clear { void operator()(PGresult* r) const; };
    std::unique_ptr<PGresult, Clear> result_;
    QList<int> columns_;   // kept server column numbers
    // Their names as the server reported them, made once: a reader looks columns up
    // by name for every row.
    QList<QString> names_;
};

} // namespace platform
