/*
 * Runs a statement and hands out its result in blocks, either read whole at once or through a
 * holdable server cursor. The constructor reads the first block into unread_, so the columns are
 * known before the first take(). After that block, take() fetches further ones until a short block
 * marks the end, and the server cursor is then closed at once. delivered_ counts the rows fetched,
 * which lets fetch() declare a lost cursor again and skip what was already read.
 */
#include "platform/ResultCursor.h"

#include "platform/BindParser.h"
#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "platform/PgTypeOids.h"
#include "platform/Session.h"

#include <atomic>
#include <libpq-fe.h>

namespace platform {

namespace {

using namespace pgtype;

const char kCursorMissing[] = "34000";

// Whether the server can keep the statement as a holdable cursor.
bool fitsCursor(const QString& sql) {
    // Judged by words alone, without parsing. A statement refused here still runs correctly, only
    // without a cursor, so doubt should fall on the side of false.
    const QString word = firstWord(sql);
    if (word != u"select" && word != u"with" && word != u"values" && word != u"table") return false;
    if (containsWord(sql, QStringLiteral("for"))
        && (containsWord(sql, QStringLiteral("update")) || containsWord(sql, QStringLiteral("share"))))
        return false;
    // PostgreSQL does not accept a data-modifying WITH in a cursor declaration.
    if (word == u"with")
        for (const char* verb : {"insert", "update", "delete", "merge"})
            if (containsWord(sql, QLatin1String(verb))) return false;
    return true;
}

// Every statement passes here: a scan from the end, no pattern.
QString withoutTrailingSemicolon(QString sql) {
    qsizetype end = sql.size();
    while (end > 0 && (sql.at(end - 1) == u';' || sql.at(end - 1).isSpace())) --end;
    sql.truncate(end);
    return sql;
}

QString nextCursorName() {
    // Shared by the sessions of the process and atomic, so two cursors never get the same name,
    // whichever thread makes them. The first is zyl_dataset_1.
    static std::atomic<long long> serial{0};
    return QStringLiteral("zyl_dataset_%1").arg(++serial);
}

// The declared length of a varchar or char column (the result keeps the type
// modifier only on the server's column, which the kept column is matched to).
int declaredTextSize(const PgResult& r, int column) {
    const Oid type = r.columnTypeOid(column);
    if (type != kVarchar && type != kBpchar) return 0;
    const PGresult* raw = r.raw();
    const QByteArray name = r.serverColumnName(column).toUtf8();
    for (int c = 0; c < PQnfields(raw); ++c) {
        // PostgreSQL stores the modifier as the length plus 4, so varchar(30) has 34 and gives 30.
        // A column without a declared length has -1 and gives 0.
        if (PQftype(raw, c) == type && PQftable(raw, c) == r.tableOid(column)
            && PQftablecol(raw, c) == r.tableColumn(column) && name == PQfname(raw, c))
            return PQfmod(raw, c) >= 4 ? PQfmod(raw, c) - 4 : 0;
    }
    return 0;
}

} // namespace

ResultCursor::ResultCursor(Session* session, BoundStatement statement, bool readAll, int blockSize)
    : session_(session), statement_(std::move(statement)), blockSize_(qMax(1, blockSize)) {
    // The text is placed after "for" in the declaration, and fitsCursor reads the same trimmed
    // text.
    statement_.sql = withoutTrailingSemicolon(statement_.sql);
    if (readAll || !fitsCursor(statement_.sql)) {
        unread_ = session_->execute(statement_.sql, statement_.params);
        columns_ = columnsOf(unread_);
        exhausted_ = true;
        return;
    }
    name_ = nextCursorName();
    // Declared and its first block fetched in one round trip; a failure of either
    // undoes both.
    try {
        unread_ = session_->executeThen(declareSql(), statement_.params, fetchSql(QString::number(blockSize_)));
    } catch (...) {
        name_.clear();
        throw;
    }
    // A result shorter than one block is finished here: with blocks of 50 and 12 rows the cursor
    // is closed already, while unread_ still holds the 12 rows.
    tookBlock(unread_, false);
}

ResultCursor::~ResultCursor() { closeServerCursor(); }

QString ResultCursor::declareSql() const {
    return QStringLiteral("declare %1 no scroll cursor with hold for %2").arg(name_, statement_.sql);
}

QString ResultCursor::fetchSql(const QString& count) const {
    return QStringLiteral("fetch forward %1 from %2").arg(count, name_);
}

void ResultCursor::declare() { session_->execute(declareSql(), statement_.params); }

// A cursor lost to a rollback is made again and moved past what was delivered.
PgResult ResultCursor::fetch(const QString& count) {
    const QString sql = fetchSql(count);
    try {
        return session_->executeUnguarded(sql);
    } catch (const DatabaseError& e) {
        // Only a missing cursor is mended; other errors go on to the caller.
        if (e.sqlState() != QLatin1String(kCursorMissing)) throw;
    }
    declare();
    // With 100 rows delivered and blocks of 50, the new cursor is moved past 100 and the fetch
    // gives rows 101 to 150. The cursor keeps its name, so the fetch text stays valid.
    if (delivered_ > 0) session_->executeUnguarded(QStringLiteral("move forward %1 in %2").arg(delivered_).arg(name_));
    return session_->executeUnguarded(sql);
}

QList<FieldDefinition> ResultCursor::columnsOf(const PgResult& result) {
    QList<FieldDefinition> columns;
    columns.reserve(result.columnCount());
    for (int c = 0; c < result.columnCount(); ++c)
        columns.append({result.columnName(c), result.columnType(c), declaredTextSize(result, c),
                        result.tableOid(c), result.tableColumn(c), fkData});
    return columns;
}

PgResult ResultCursor::fetchBlock(bool all) {
    PgResult block = fetch(all ? QStringLiteral("all") : QString::number(blockSize_));
    tookBlock(block, all);
    return block;
}

void ResultCursor::tookBlock(const PgResult& block, bool all) {
    if (columns_.isEmpty()) columns_ = columnsOf(block);
    delivered_ += block.rowCount();
    // When the row count is an exact multiple of the block size, the end shows only at the next
    // fetch, which comes back empty: 100 rows in blocks of 50 take three fetches.
    if (all || block.rowCount() < blockSize_) {
        exhausted_ = true;
        closeServerCursor();
    }
}

PgResult ResultCursor::take(bool all) {
    // The block read at open is handed out alone, even when all is set. A caller who wants
    // everything must go on taking until exhausted() is true.
    if (!unread_.isNull()) return std::exchange(unread_, PgResult());
    if (exhausted_) return {};
    return fetchBlock(all);
}

void ResultCursor::closeServerCursor() {
    // The name is empty after a whole read or an earlier close, and the session pointer is null
    // once the session is destroyed. Clearing the name in the call below keeps a cursor from being
    // closed twice.
    if (name_.isEmpty() || !session_) return;
    session_->closeCursor(std::exchange(name_, {}));
}

} // namespace platform
