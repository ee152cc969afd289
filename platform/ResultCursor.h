#pragma once
// The rows of a dataset's statement, handed out block by block. A select runs as a
// server cursor WITH HOLD, so a large result shows its first rows at once and the
// rest are fetched as they are read, and the cursor outlives the session's commit.
// A rollback drops a cursor made in the rolled-back transaction: the cursor is then
// made again and moved past the rows already delivered. Statements a cursor cannot
// hold (locking selects, data-modifying statements) are read whole at open.

#include "platform/BoundStatement.h"
#include "platform/FetchedRows.h"
#include "platform/Field.h"
#include "platform/PgResult.h"

#include <QList>
#include <QPointer>
#include <memory>

namespace platform {

class Session;

class ResultCursor {
public:
    // Runs the statement and reads its first block (everything when readAll is set).
    ResultCursor(Session* session, BoundStatement statement, bool readAll, int blockSize);
    ~ResultCursor();   // closes the server cursor
    ResultCursor(const ResultCursor&) = delete;
    ResultCursor& operator=(const ResultCursor&) = delete;

    const QList<FieldDefinition>& columns() const { return columns_; }
    // The fields a result's columns define, as the cursor describes its own.
    static QList<FieldDefinition> columnsOf(const PgResult& result);
    // The rows read but not yet taken, else the next block from the server (all the
    // rest when `all`); a result without rows once the rows are exhausted. The caller
    // turns rows into values only once, straight from the server's result, with keepRows.
    PgResult take(bool all = false);
    // Converts a block taken into rows that refer into the cursor's blocks of values
    // (FetchedRows.h): they stay valid while the cursor lives.
    void keepRows(const PgResult& block, const std::function<void(RowValues)>& add) { rows_->read(block, add); }
    // Keeps those blocks alive for a holder of rows copied out (a grid's rows) beyond the cursor.
    std::shared_ptr<const void> rowStorage() const { return rows_; }
    bool exhausted() const { return exhausted_ && unread_.isNull(); }

private:
    QString declareSql() const;
    QString fetchSql(const QString& count) const;
    void declare();
    PgResult fetch(const QString& count);
    PgResult fetchBlock(bool all);
    void tookBlock(const PgResult& block, bool all);
    void closeServerCursor();

    QPointer<Session> session_;
    BoundStatement statement_;
    QString name_;              // empty when the result was read whole
    int blockSize_;
    long long delivered_ = 0;   // rows fetched from the cursor so far
    bool exhausted_ = false;
    QList<FieldDefinition> columns_;
    PgResult unread_;           // read from the server, not yet taken
    std::shared_ptr<FetchedRows> rows_ = std::make_shared<FetchedRows>();   // the values of the rows taken
};

} // namespace platform
