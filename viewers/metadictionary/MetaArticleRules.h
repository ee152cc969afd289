#pragma once
// The meta-article viewer's rules that need no window or session: the picture of a
// headword form, the caption of a word element, and the statements over a connection
// table made from the connected table's key fields.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace zylleksmetaordbok {

// A key field of the connected table, as the metadata names and types it.
struct KeyField {
    QString name;
    QString dataType;
};

// The level's picture (10 to 13), or its expired one (14 to 17) once midnight of today
// is past the end; a form without an end never runs out.
int WordImage(const QString& level, const QDateTime& validTo, const QDate& today);

// The form, then " - " and the dropped letters, then " + " and the joint, each only when given.
QString ElementCaption(const QString& form, const QString& glue, const QString& discard);

// The key field names joined by "," without blanks.
QString KeyFieldList(const QList<KeyField>& keys);

// The connection table's rows of one article with a number of their own and their ROWID.
QString SelectStatement(const QString& connectionTable, const QList<KeyField>& keys);

// "where artikkel = <id>", and, when the "#"-separated values match the key fields in
// number, one condition per key field: text types quoted with their quotes doubled,
// numbers checked to be numbers (an exception names the field otherwise).
QString WhereClauseFor(int articleId, const QString& keyValues, const QList<KeyField>& keys);

// The insert of one connection: the article, its status and the key fields as binds.
QString ConnectionInsert(const QString& connectionTable, const QList<KeyField>& keys);

// The bind type of a key field: 's' text, 'i' integer, 0 none (the insert then fails).
char KeyBindType(const QString& dataType);

// A key field's value as its bind type takes it: a number for 'i' (an exception names
// the field when the text is none), the text for 's', null for a type without a bind.
QVariant KeyValue(const KeyField& key, const QString& text);

// One display value added to a column's text: a null adds nothing, a later value follows
// the earlier ones after "/" (a repeated one too).
void AddDisplayValue(QString& entry, const QVariant& value);

// A display value as its grid field holds it: at most 20 characters.
QString DisplayFieldText(const QString& entry);

} // namespace zylleksmetaordbok
