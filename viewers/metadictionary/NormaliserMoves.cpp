/*
 * Builds SQL from a connection's table name and key fields and runs it on the services' session,
 * where each write ends in a commit or a rollback. Key values travel as comma-joined texts:
 * movesReadKeys joins them, InsertConnections splits them again, and DeleteArticle compares them
 * as whole strings. DeleteConnection and SetConnectionStatus differ only in their statement and
 * extra binds, and share movesOnShownRow, which puts the status the user saw into the where
 * clause. Commit and rollback act on the session, not on one query, so a caller should have no
 * unfinished work of its own pending there.
 */
#include "viewers/metadictionary/NormaliserMoves.h"

#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/Query.h"
#include "viewers/metadictionary/Fra_MetaArticleConnect.h"

#include <QSet>

namespace zylleksmetaordbok {

namespace {

const QString kMovesWrongValueCount = QStringLiteral("Talet på kolonner svarar ikkje til talet på verdiar");

// One variable per key field that has a bind type, named as the field.
void movesDeclareKeys(platform::Query& q, const QList<KeyField>& keys)
{
    // A type for which KeyBindType gives 0 gets no variable; 's' binds as a string and other
    // non-zero codes as an integer. movesSetKeys must skip the same fields, or it would set a
    // variable that was not declared.
    for (const KeyField& key : keys)
        if (const char type = KeyBindType(key.dataType))
            q.declareVariable(key.name, type == 's' ? platform::otString : platform::otInteger);
}

// Pairs values with fields by position, so values needs at least as many entries as keys; both
// callers compare the counts first.
void movesSetKeys(platform::Query& q, const QList<KeyField>& keys, const QStringList& values)
{
    for (int k = 0; k < keys.size(); ++k)
        if (KeyBindType(keys.at(k).dataType))
            q.setVariable(keys.at(k).name, KeyValue(keys.at(k), values.at(k)));
}

void movesSetArticle(platform::Query& q, long long articleId)
{
    q.declareVariable(QStringLiteral("ARTIKKEL"), platform::otInteger);
    q.setVariable(QStringLiteral("ARTIKKEL"), articleId);
}

// The rows' key texts; locked until the transaction ends when lock is set.
QStringList movesReadKeys(IZylDBServices* services, const TLeksMetaArticleConnection& connection, long long articleId,
                     bool lock)
{
    platform::Query q;
    services->AssignConnectionTo(&q);
    // With lock, "for update" holds the rows that were read, so another session can neither change
    // nor delete them before this transaction ends.
    q.setSql(QStringLiteral("select ") + connection.KeyFieldList() + QStringLiteral(" from ") +
             connection.ConnectionTable() + QStringLiteral(" where artikkel = :ARTIKKEL order by ") +
             connection.KeyFieldList() + (lock ? QStringLiteral(" for update") : QString()));
    movesSetArticle(q, articleId);
    q.execute();
    QStringList keys;
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (int f = 0; f < q.fieldCount(); ++f)
            values << q.fieldAsString(f);
        // A row with the key values 12 and a becomes "12,a", the form InsertConnections takes
        // apart again.
        keys << values.join(u',');
    }
    q.close();
    return keys;
}

template <typename Change>
void movesInOneCommit(IZylDBServices* services, Change&& change)
{
    // The commit stands inside the try, so a failing commit is rolled back too. The bare rethrow
    // keeps the exception's type, so ChangedSinceRead reaches the caller as such.
    try {
        change();
        services->Commit();
    } catch (...) {
        services->Rollback();
        throw;
    }
}

} // namespace

QStringList ConnectionKeysOf(IZylDBServices* services, const TLeksMetaArticleConnection& connection,
                             long long articleId)
{
    return movesReadKeys(services, connection, articleId, false);
}

InsertedConnections InsertConnections(IZylDBServices* services, const TLeksMetaArticleConnection& connection,
                                      long long articleId, const QStringList& keyTexts, const QString& status,
                                      bool& ignoreAll, const AskExistingConnection& ask)
{
    const QList<KeyField>& keys = connection.KeyFields();
    platform::Query insert;
    services->AssignConnectionTo(&insert);
    // One statement serves all rows: article and status are bound once here, and only the key
    // variables change in the loop.
    insert.setSql(ConnectionInsert(connection.ConnectionTable(), keys));
    insert.declareVariable(QStringLiteral("artikkel"), platform::otInteger);
    insert.setVariable(QStringLiteral("artikkel"), articleId);
    insert.declareVariable(QStringLiteral("status"), platform::otString);
    insert.setVariable(QStringLiteral("status"), status);
    movesDeclareKeys(insert, keys);
    InsertedConnections result;
    try {
        // The index is signed, so counting down can end at -1; an empty list goes straight to the
        // commit.
        for (qsizetype i = keyTexts.size() - 1; i >= 0; --i) {
            const QStringList parts = keyTexts.at(i).split(u',');
            // Checked before binding, since movesSetKeys indexes the parts by key. With two key
            // fields, "12" stops the call and the outer catch takes back the rows inserted before
            // it.
            if (parts.size() != keys.size())
                throw platform::Exception(QStringLiteral("Feil antal datakolonner"));
            movesSetKeys(insert, keys, parts);
            try {
                insert.execute();
                result.keyTexts << keyTexts.at(i);
            } catch (const platform::DatabaseError& e) {
                // The access layer undid the failed statement alone; the call goes on.
                if (e.errorCode() != 1)
                    throw;
                // Error 1 is taken to mean that the row exists already; its key text stays out of
                // result.keyTexts, whether or not the user is asked.
                if (ignoreAll)
                    continue;
                // The earlier inserts are still uncommitted while ask runs, which is what lets
                // Cancel undo them. Ignore needs no branch: the loop goes on and the next existing
                // row asks again.
                const ExistingConnection answer = ask();
                // The flag is the caller's variable, so the answer also holds for later calls that
                // pass the same one.
                if (answer == ExistingConnection::IgnoreAll)
                    ignoreAll = true;
                if (answer == ExistingConnection::Cancel) {
                    services->Rollback();
                    // A fresh result, because the key texts gathered so far name rows that were
                    // just rolled back.
                    return {{}, true};
                }
            }
        }
        services->Commit();
    } catch (...) {
        services->Rollback();
        throw;
    }
    return result;
}

namespace {

// Runs the statement (a delete or an update of the table, with its own binds) on the
// article's row of the key values while it still has the shown status, committed.
void movesOnShownRow(IZylDBServices* services, const TLeksMetaArticleConnection& connection, long long articleId,
                     const QStringList& keyValues, const QString& shownStatus, const QString& statement,
                     const std::function<void(platform::Query&)>& bind)
{
    const QList<KeyField>& keys = connection.KeyFields();
    if (keyValues.size() != keys.size())
        throw platform::Exception(kMovesWrongValueCount);
    // The seen status is part of the condition: if the row was shown with status A and now has B,
    // the statement touches no row and the count check below raises.
    QString sql = statement + QStringLiteral(" where artikkel = :ARTIKKEL and status = :STATUS");
    for (const KeyField& key : keys)
        sql += QStringLiteral(" and ") + key.name + QStringLiteral(" = :") + key.name;
    platform::Query q;
    services->AssignConnectionTo(&q);
    q.setSql(sql);
    movesSetArticle(q, articleId);
    q.declareVariable(QStringLiteral("STATUS"), platform::otString);
    q.setVariable(QStringLiteral("STATUS"), shownStatus);
    movesDeclareKeys(q, keys);
    bind(q);
    // Raising inside the change makes movesInOneCommit roll back, so a count other than 1 leaves
    // the table as it was.
    movesInOneCommit(services, [&] {
        movesSetKeys(q, keys, keyValues);
        q.execute();
        // What the user saw is no longer there: writing over another's change would lose it.
        if (q.rowsProcessed() != 1)
            throw ConnectionChangedSinceRead();
    });
}

} // namespace

ChangedSinceRead ConnectionChangedSinceRead()
{
    return ChangedSinceRead(
        QStringLiteral("Koplinga er endra eller sletta av nokon annan sidan ho vart lesen. Les artikkelen på nytt."));
}

ChangedSinceRead ArticleChangedSinceRead()
{
    return ChangedSinceRead(
        QStringLiteral("Artikkelen er endra eller sletta av nokon annan sidan han vart lesen. Les artikkelen på nytt."));
}

void DeleteConnection(IZylDBServices* services, const TLeksMetaArticleConnection& connection, long long articleId,
                      const QStringList& keyValues, const QString& shownStatus)
{
    // Nothing extra to bind, as the delete uses only the variables of the shared where clause.
    movesOnShownRow(services, connection, articleId, keyValues, shownStatus,
                    QStringLiteral("delete from ") + connection.ConnectionTable(), [](platform::Query&) {});
}

void SetConnectionStatus(IZylDBServices* services, const TLeksMetaArticleConnection& connection, long long articleId,
                         const QStringList& keyValues, const QString& shownStatus, const QString& status)
{
    movesOnShownRow(services, connection, articleId, keyValues, shownStatus,
                    QStringLiteral("update ") + connection.ConnectionTable() + QStringLiteral(" set status = :NEW_STATUS"),
                    [&](platform::Query& q) {
                        // Named apart from :STATUS, which the where clause already uses for the
                        // old status.
                        q.declareVariable(QStringLiteral("NEW_STATUS"), platform::otString);
                        q.setVariable(QStringLiteral("NEW_STATUS"), status);
                    });
}

void DeleteArticle(IZylDBServices* services, const TLeksMetaArticleConnectionList& connections, long long articleId,
                   const std::vector<QStringList>* taken)
{
    // One transaction spans all tables, so a new connection found in a later table also brings
    // back the rows already deleted from earlier ones.
    movesInOneCommit(services, [&] {
        platform::Query q;
        services->AssignConnectionTo(&q);
        for (int i = 0; i < connections.Count(); ++i) {
            const TLeksMetaArticleConnection& connection = *connections.Item(i);
            if (taken) {
                const QStringList now = movesReadKeys(services, connection, articleId, true);
                // A missing list counts as nothing copied, so a single row in that table then
                // stops the delete. With "12,a" copied and "12,a" and "13,b" found, "13,b" raises;
                // a copied row that has since gone is no hindrance.
                const QStringList copied = size_t(i) < taken->size() ? taken->at(size_t(i)) : QStringList();
                const QSet<QString> copiedSet(copied.begin(), copied.end());
                for (const QString& key : now)
                    if (!copiedSet.contains(key))
                        throw platform::Exception(QStringLiteral(
                            "Artikkelen har fått nye koplingar sidan han vart flytta, og er ikkje sletta."));
            }
            q.setSql(QStringLiteral("delete from ") + connection.ConnectionTable() +
                     QStringLiteral(" where artikkel = :ARTIKKEL"));
            // The query object is reused, so the previous statement's variables are cleared before
            // ARTIKKEL is declared again.
            q.deleteVariables();
            movesSetArticle(q, articleId);
            q.execute();
        }
        // The article goes last, after the connection rows that carry its number.
        q.setSql(QStringLiteral("delete from v_artikkel where artikkel = :ARTIKKEL"));
        q.deleteVariables();
        movesSetArticle(q, articleId);
        q.execute();
    });
}

} // namespace zylleksmetaordbok
