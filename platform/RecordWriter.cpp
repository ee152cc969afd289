/*
 * Turns rows of dataset values into INSERT, UPDATE, DELETE and row-locking statements against a
 * single relation. The constructor settles that relation and reads its columns and unique keys
 * from the catalog; the later calls work from this without asking the catalog again. Each
 * statement collects its values in one parameter list, whose length gives the number of the next
 * placeholder, so text and values must be built in the same order. The statements run through
 * write(), which rewords a refusal for want of a right, and a changed, deleted or locked row must
 * be found or an exception is raised.
 */
#include "platform/RecordWriter.h"

#include "platform/BoundValue.h"
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/PgResult.h"
#include "platform/Session.h"

namespace platform {

namespace {

// Gives one row per live column: relation name, attribute number, column name, a flag that is true
// when the column may not be written, and the unique keys, repeated on each row. Only identity
// columns generated always are flagged; those generated by default stay writable. The false
// arguments leave INSTEAD OF triggers out of account, so a view that is updatable only through
// triggers has none of its columns flagged as computed. Partial and expression indexes are left
// out because their column values alone do not single out a row.
const char kCatalogQuery[] =
    "select c.oid::regclass::text, a.attnum, a.attname, a.attidentity = 'a' or a.attgenerated <> ''"
    // a computed column of a view written through to its table (a look-up kept with the row)
    "    or (c.relkind = 'v' and pg_relation_is_updatable(c.oid, false) & 4 = 4"
    "        and not pg_column_is_updatable(c.oid, a.attnum, false)),"
    "  (select string_agg(i.indkey::text, ';' order by i.indisprimary desc, i.indexrelid)"
    "     from pg_index i"
    "    where i.indrelid = c.oid and i.indisunique and i.indpred is null and i.indexprs is null)"
    "  from pg_class c join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped"
    " where c.oid = $1::oid";

// What the editors' roles that hold the right on the relation write, as users name it.
const char kRefusedTargetQuery[] =
    "select string_agg(distinct a.samling, ', ')"
    "  from zyl_role_admin.app_role a join pg_roles r on r.rolname = a.role_name"
    " where case when $2 = 'DELETE' then has_table_privilege(r.oid, $1::oid, $2)"
    "            else has_any_column_privilege(r.oid, $1::oid, $2) end";

} // namespace

RecordWriter::RecordWriter(Session& session, const QList<FieldDefinition>& fields, const QString& updatingTable)
    : session_(session), fields_(fields) {
    // The ROWID field decides the relation even when fields before it come from other tables. If
    // it has no origin table, the next loop takes the first field that has one.
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].isRowId()) {
            rowIdField_ = i;
            relation_ = fields_[i].originTable;
            break;
        }
    }
    for (int i = 0; i < fields_.size() && relation_ == 0; ++i) relation_ = fields_[i].originTable;
    // The named table counts only when no field has an origin. The cast to regclass makes the
    // server raise an error for an unknown name.
    const bool byName = relation_ == 0 && !updatingTable.isEmpty();
    if (byName)
        relation_ = session_.execute(QStringLiteral("select $1::regclass::oid"), {{updatingTable, otString}}).value(0, 0).toUInt();
    // Leaves columns_ empty: insert, update and remove then raise in requireRelation, while lock
    // answers false.
    if (relation_ == 0) return;

    const PgResult r = session_.execute(QLatin1String(kCatalogQuery), {{QString::number(relation_), otString}});
    for (int row = 0; row < r.rowCount(); ++row) {
        relationName_ = r.text(row, 0);
        // The query tells which columns are barred, the map which are writable, hence the
        // negation.
        columns_.insert(r.value(row, 1).toInt(), {r.text(row, 2), !r.value(row, 3).toBool()});
        // The key text is the same on each row, so it is parsed once. For example "1;2 3" becomes
        // the keys [1] and [2, 3], in the order of the query: primary key first, then by index.
        if (row > 0) continue;
        for (const QString& key : r.text(row, 4).split(u';', Qt::SkipEmptyParts)) {
            QList<int> attnums;
            for (const QString& n : key.split(u' ', Qt::SkipEmptyParts)) attnums.append(n.toInt());
            uniqueKeys_.append(attnums);
        }
    }
    if (!byName) return;
    // Here no field had an origin of its own. A field whose name matches a column, whatever its
    // case, is given that column's origin, and the other methods then treat it like a field the
    // server had described. Fields without a match keep no origin and are not written.
    for (int i = 0; i < fields_.size(); ++i) {
        FieldDefinition& f = fields_[i];
        for (auto c = columns_.cbegin(); c != columns_.cend(); ++c) {
            if (c->name.compare(f.name, Qt::CaseInsensitive) == 0) {
                f.originTable = relation_;
                f.originColumn = c.key();
            }
        }
        if (rowIdField_ < 0 && f.isRowId()) rowIdField_ = i;
    }
}

void RecordWriter::requireRelation() const {
    // The columns can be empty although the relation is set, when the catalog query gave no rows.
    if (relation_ == 0 || columns_.isEmpty())
        throw Exception(QStringLiteral("Datasettet kan ikke oppdateres: ingen av feltene kommer fra en tabell"));
}

// The fields written: those of the relation's writable columns, each column once.
QList<int> RecordWriter::writableFields() const {
    QList<int> out;
    QList<int> seen;
    for (int i = 0; i < fields_.size(); ++i) {
        const FieldDefinition& f = fields_[i];
        // PostgreSQL refuses a statement that names a column twice, so when several fields show
        // the same column the first one supplies the value.
        if (i == rowIdField_ || f.originTable != relation_ || seen.contains(f.originColumn)) continue;
        const auto c = columns_.constFind(f.originColumn);
        // System columns have no entry in columns_, since the catalog query takes only positive
        // attribute numbers.
        if (c == columns_.cend() || !c->writable) continue;
        seen.append(f.originColumn);
        out.append(i);
    }
    return out;
}

// The condition finding the row by its ROWID or a unique key; empty when neither is held.
QString RecordWriter::findCondition(const RowValues& before, QList<BoundValue>& params) const {
    // Appends the value first and then uses the new length as the placeholder number. With two
    // assignments already in params, the first key column becomes $3.
    auto condition = [&](int field) {
        const QString column = columns_.value(fields_[field].originColumn).name;
        params.append({before.at(field), otUnspecified, column});
        return QStringLiteral("%1 = $%2").arg(session_.quoteIdentifier(column)).arg(params.size());
    };
    // A null ROWID falls through to the unique keys instead of giving a condition that matches
    // nothing.
    if (rowIdField_ >= 0 && !before.value(rowIdField_).isNull()) return condition(rowIdField_);
    // A key serves only when each of its columns has a field with a non-null value: "=" never
    // matches null, and a unique index normally admits several nulls.
    for (const QList<int>& key : uniqueKeys_) {
        QList<int> keyFields;
        for (int attnum : key) {
            for (int i = 0; i < fields_.size(); ++i) {
                if (fields_[i].originTable == relation_ && fields_[i].originColumn == attnum
                    && !before.value(i).isNull()) {
                    keyFields.append(i);
                    break;
                }
            }
        }
        // For the key [2, 3] with only column 2 held, one field stands against two columns, and
        // the next key is tried. No parameter has been appended yet, so a rejected key leaves
        // params untouched.
        if (keyFields.size() != key.size()) continue;
        QStringList parts;
        for (int i : keyFields) parts.append(condition(i));
        return parts.join(QStringLiteral(" and "));
    }
    return {};
}

// For the writes that cannot go on without a condition. lock() calls findCondition directly,
// because there a missing condition is an answer and not an error.
QString RecordWriter::where(const RowValues& before, QList<BoundValue>& params) const {
    const QString condition = findCondition(before, params);
    if (condition.isEmpty())
        throw Exception(QStringLiteral("Kan ikke finne raden i %1: datasettet har verken ROWID eller unike felt fra tabellen")
                            .arg(relationName_));
    return condition;
}

void RecordWriter::requireOneRow(int affected) const {
    // The condition holds only the ROWID or key as it was read, so zero means that no row the
    // statement can reach still has that identity.
    if (affected == 0)
        throw Exception(QStringLiteral("Raden finnes ikke lenger i %1; den er endret eller slettet av en annen bruker")
                            .arg(relationName_));
}

QVariant RecordWriter::insert(const RowValues& row) {
    requireRelation();
    QStringList names, placeholders;
    QList<BoundValue> params;
    for (int i : writableFields()) {
        if (row.value(i).isNull()) continue;   // left to the column's default
        const QString column = columns_.value(fields_[i].originColumn).name;
        params.append({row.at(i), otUnspecified, column});
        names.append(session_.quoteIdentifier(column));
        placeholders.append(QStringLiteral("$%1").arg(params.size()));
    }
    // With each writable value null, the statement becomes "insert into t default values", as an
    // empty column list is not valid SQL.
    QString sql = QStringLiteral("insert into ") + relationName_
                  + (names.isEmpty() ? QStringLiteral(" default values")
                                     : QStringLiteral(" (%1) values (%2)").arg(names.join(u", "), placeholders.join(u", ")));
    if (rowIdField_ >= 0)
        sql += QStringLiteral(" returning ") + session_.quoteIdentifier(columns_.value(fields_[rowIdField_].originColumn).name);
    const PgResult r = write(sql, params, "INSERT");
    // The row count is tested too, because an insert can succeed without returning a row, for
    // instance when a trigger suppresses it.
    return rowIdField_ >= 0 && r.rowCount() > 0 ? r.value(0, 0) : QVariant();
}

// Both rows must follow the order of fields_, since a position is used as index into all three.
void RecordWriter::update(const RowValues& before, const RowValues& after) {
    requireRelation();
    QStringList assignments;
    QList<BoundValue> params;
    for (int i : writableFields()) {
        if (before.value(i) == after.value(i)) continue;
        const QString column = columns_.value(fields_[i].originColumn).name;
        params.append({after.at(i), otUnspecified, column});
        assignments.append(QStringLiteral("%1 = $%2").arg(session_.quoteIdentifier(column)).arg(params.size()));
    }
    // Returns before the row condition is built, so an unchanged row raises nothing even when the
    // dataset has no way to find it.
    if (assignments.isEmpty()) return;
    // Must come after the assignments to continue their numbering: two changed fields take $1 and
    // $2, the key $3. It uses the old values, so a row whose key is being changed is still found.
    const QString condition = where(before, params);
    requireOneRow(
        write(QStringLiteral("update %1 set %2 where %3").arg(relationName_, assignments.join(u", "), condition), params,
              "UPDATE")
            .affectedRows());
}

void RecordWriter::remove(const RowValues& before) {
    requireRelation();
    QList<BoundValue> params;
    const QString condition = where(before, params);
    requireOneRow(write(QStringLiteral("delete from %1 where %2").arg(relationName_, condition), params, "DELETE")
                      .affectedRows());
}

// A missing relation or condition gives false, but a row that is gone raises an exception, as in
// update and remove.
bool RecordWriter::lock(const RowValues& before) {
    if (relation_ == 0 || columns_.isEmpty()) return false;
    QList<BoundValue> params;
    const QString condition = findCondition(before, params);
    if (condition.isEmpty()) return false;
    try {
        // Locking a row for update needs the right to update it.
        requireOneRow(
            write(QStringLiteral("select 1 from %1 where %2 for update nowait").arg(relationName_, condition), params, "UPDATE")
                .rowCount());
    } catch (const DatabaseError& e) {
        // A view over an outer join or a grouping has no rows to lock. Editing on
        // without a lock would let the post write back values another user changed.
        if (e.sqlState() != QLatin1String("0A000")) throw;
        throw Exception(QStringLiteral("Radene i %1 kan ikke låses, og datasettet har ingen egen låsemåte")
                            .arg(relationName_));
    }
    return true;
}

// The right is used only to word a refusal; it must be the privilege the server checks for the
// statement. The SQLSTATE and detail are carried over, so a caller can still tell the error by its
// code.
PgResult RecordWriter::write(const QString& sql, const QList<BoundValue>& params, const char* right) const {
    try {
        return session_.execute(sql, params);
    } catch (const DatabaseError& e) {
        if (e.sqlState() != QLatin1String("42501")) throw;
        throw DatabaseError(QStringLiteral("Du har ikkje skriverett på %1\n\n%2").arg(refusedTarget(right), e.message()),
                            e.sqlState(), e.detail());
    }
}

QString RecordWriter::refusedTarget(const char* right) const {
    try {
        // The query is an aggregate and so always gives one row, which makes reading row 0 valid
        // even when no role matches. DELETE is asked for on the whole table because PostgreSQL has
        // no column privilege for it; the other rights count when held on at least one column.
        const QString collection = session_.execute(QLatin1String(kRefusedTargetQuery),
                                                    {{QString::number(relation_), otString},
                                                     {QString::fromLatin1(right), otString}})
                                       .text(0, 0);
        if (!collection.isEmpty()) return collection;
    } catch (const DatabaseError&) {
        // A database without the application roles: the relation names it.
    }
    return relationName_;
}

} // namespace platform
