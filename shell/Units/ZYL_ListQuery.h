#pragma once
// What a stored list holds follows from its query text alone: no text (or blanks only) means the
// picked objects of lister__listedata, query XML means a search of the list's table,
// any other text is SQL whose first column is the object id.

#include <QString>

class IZylQueryBuilder;

enum TZylListQueryKind {
    lqkPicked = 0,     // "Plukkliste"
    lqkSql = 1,
    lqkQueryXml = 2,
};

TZylListQueryKind ZylListQueryKind(const QString& storedQuery);

// The statement whose rows carry the list's object ids in their first column. For query
// XML, builder is the query builder of the list's table (it is loaded with the XML);
// without one that kind raises EAssertionFailed. Stored SQL raises Exception unless it is
// one select or with statement with balanced parentheses; its statement reads the ids
// the server's zyl_metadata.liste_objekt_id finds by running the text read-only.
QString ZylListObjectIdSql(int listId, const QString& storedQuery, IZylQueryBuilder* builder);
