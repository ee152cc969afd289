#pragma once
// How the query system writes names and user text into SQL. User text never reaches a
// statement unquoted: it goes in as a literal with its quotes doubled. The database
// keeps standard_conforming_strings on, so a backslash means nothing in a literal.

#include <QString>
#include <QStringList>

class TZylMetaData_Field;
class TZylMetaData_Table;

// A name as PostgreSQL must read it: unchanged when it is a plain identifier, else
// in double quotes and lower case (the case the objects were created in).
QString ZylSQLName(const QString& name);
// alias.column with both names through ZylSQLName.
QString ZylSQLColumn(const QString& alias, const QString& columnName);
// SCHEMA.TABLE (or the bare name of a table without schema) through ZylSQLName.
QString ZylSQLTableName(const TZylMetaData_Table* table);

// The text between single quotes, inner quotes doubled and NUL characters dropped
// (libpq would end the statement there).
QString ZylQuotedSQLText(const QString& text);
// As ZylQuotedSQLText for a LIKE pattern: a backslash is LIKE's escape character in
// PostgreSQL, so each one is doubled to stand for itself.
QString ZylQuotedLikePattern(const QString& text);
// An object id as a literal of the key field's type: a text key quoted, a numeric key
// checked to be a number. Ids may come from drops and the clipboard, which any program
// can fill; a malformed one raises naming it.
QString ZylKeyValueLiteral(TZylMetaData_Field* keyField, const QString& id);
// The literals of the ids, the last first.
QStringList ZylKeyValueLiterals(TZylMetaData_Field* keyField, const QStringList& ids);
