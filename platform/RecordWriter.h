#pragma once
// Writes dataset rows to the one relation a dataset updates: the relation its ROWID
// field comes from, else the relation of its first field that comes from a table, else
// the named updating table, whose columns the fields then match by name.
// Only that relation's columns are written (never rowid, identity or generated
// ones, nor a view's computed ones); a row is found by its ROWID, else by a unique key of the relation whose
// fields the dataset holds, else the write is refused with a clear error. A write the
// server refuses for want of a right (42501) names what the user may not write: the
// collection whose editors' role holds that right, else the relation, then the
// server's own text.

#include "platform/BoundValue.h"
#include "platform/Field.h"
#include "platform/PgResult.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace platform {

class Session;
using RowValues = QList<QVariant>;

class RecordWriter {
public:
    // Reads the relation's columns and unique keys from the catalog.
    RecordWriter(Session& session, const QList<FieldDefinition>& fields, const QString& updatingTable = {});

    // Inserts the row's non-null writable values; returns the new ROWID (null when
    // the dataset has no ROWID field).
    QVariant insert(const RowValues& row);
    // Writes the fields of the relation that changed; nothing when none did.
    void update(const RowValues& before, const RowValues& after);
    void remove(const RowValues& before);
    // Locks the row in the relation without waiting (another session's lock raises
    // 55P03); false when the dataset has no relation or no way to find the row. A view
    // whose rows cannot be locked raises: the dataset needs a lock of its own ('L').
    bool lock(const RowValues& before);

private:
    struct Column { QString name; bool writable = false; };

    void requireRelation() const;
    // Executes a write of `right` (INSERT, UPDATE or DELETE), a refusal turned as above.
    PgResult write(const QString& sql, const QList<BoundValue>& params, const char* right) const;
    QString refusedTarget(const char* right) const;
    QString where(const RowValues& before, QList<BoundValue>& params) const;
    QString findCondition(const RowValues& before, QList<BoundValue>& params) const;
    void requireOneRow(int affected) const;
    QList<int> writableFields() const;

    Session& session_;
    QList<FieldDefinition> fields_;
    int rowIdField_ = -1;
    unsigned int relation_ = 0;
    QString relationName_;            // qualified and quoted as needed
    QHash<int, Column> columns_;      // by attribute number
    QList<QList<int>> uniqueKeys_;    // attribute numbers, primary key first
};

} // namespace platform
