#pragma once
// The value of an "InSubQuery" condition reaches the WHERE clause as it stands. Inside
// the program it is made from ids and list statements; read from a stored query it is
// someone's text, so only what the program itself writes there is taken back.

#include <QString>

// The statement whose rows are the object ids of the picked list listId.
QString ZylPickedListObjectIdSql(int listId);

// Raises Exception naming the value unless it is empty, a comma list (in parentheses
// or not) of integers or single-quoted literals with doubled quotes, or the object-id
// statement of a picked list (case and blanks around "=" aside).
void ZylCheckStoredInSubQueryValue(const QString& value);
