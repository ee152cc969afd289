#pragma once
// The SQL of a list window: one query per table of the list, the table's list query
// with the list's own columns added and its object condition tied to the list. Pure text
// work; the window runs the queries on its session.

#include "shell/Units/ZYL_ListQuery.h"

#include <QString>

class TZylMetaData_Table;

// A table's list query as one line: each line break (CR LF, LF or CR) becomes a blank.
QString ZylNormalisedListQuery(const QString& text);

// The list query of a table without one: its fields in field order (qualified, leaving
// out binary fields, whose bytes the window never shows) from the table, with the
// condition "= :liste_objekt" on its key.
QString ZylDefaultListQuery(const TZylMetaData_Table* table);

// The window query for one table of a list. base is the normalised list query; keyField
// the table's first key field; subquery the object-id query of lists of kind 1 and 2
// (for kind 2 the builder's SQL, ".*" already replaced). A base without " FROM " or
// without its object condition (which would join every list row with every table row)
// raises an error naming the table.
QString ZylDBListWindowSQL(const QString& base, TZylListQueryKind kind, int tableId, int listId,
                           const QString& keyField, const QString& subquery, const QString& tableName);

// A kind-2 subquery with every ".*" (any case) replaced by "." + the key field.
QString ZylKeyedSubquery(const QString& builtSql, const QString& keyField);
