#pragma once
// A SQL statement with `:name` variables, run on a session; the stand-in for the
// Oracle query component. A text whose first word is `begin` or `declare` is a
// PL/pgSQL block: its variables are in/out, read back after it ran.
//
// executeInThread() runs the statement on the session's worker thread
// (platform/SessionWorker.h) under the session's lock and
// gives exactly one reply per run on the query's own thread: threadFinished(), or
// threadError() with the error (a break by breakThread() included). While it runs the
// query's variables and result belong to the worker: read them after the reply.

#include "platform/BindVariable.h"
#include "platform/DatabaseError.h"
#include "platform/FieldType.h"
#include "platform/PgResult.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QList>

#include <future>
#include <memory>

namespace platform {

class Session;

class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    void setSession(Session* session) { session_ = session; }
    Session* session() const { return session_; }
    void setSql(const QString& sql);
    QString sql() const { return sql_; }

    // Variable names ignore case and may be given with or without the colon.
    // Object and collection variables (otObject, otCollection) name their database
    // type; they serve PL/pgSQL blocks only.
    void declareVariable(const QString& name, int variableType, const QString& typeName = {});
    void setVariable(const QString& name, const QVariant& value);
    QVariant getVariable(const QString& name) const;
    void deleteVariables();
    int variableCount() const { return int(variables_.size()); }
    QString variableName(int index) const;
    int variableType(int index) const;

    void execute();
    // The statement's result columns (fieldCount, fieldName, fieldType) without running
    // it and without rows; the variables need no values. Not for blocks.
    void describe();
    // Starts execute() on a worker; raises when a run of this query is still going.
    void executeInThread();
    bool threadRunning() const { return run_.valid(); }
    // Cancels the running statement of the session (it fails with the cancel error);
    // takes no lock, so it never waits for the worker.
    void breakThread();
    // Closes the result (the variables stay).
    void close();
    // Hands over the result as the server sent it and closes the query: for a caller that
    // reads each row once, without a copy.
    PgResult takeResult();

    bool eof() const;
    void next();
    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const;   // -1 when absent
    QVariant field(int index) const;
    QVariant field(const QString& name) const;   // raises for an unknown name
    bool fieldIsNull(int index) const;
    TFieldType fieldType(int index) const;
    // NULL reads as "" and 0; a value that is no number raises EConvertError.
    QString fieldAsString(int index) const;
    long long fieldAsInteger(int index) const;
    double fieldAsFloat(int index) const;

    // Rows changed by the statement, or the rows a select returned.
    int rowsProcessed() const { return rowsProcessed_; }

signals:
    void threadFinished();
    void threadError(const platform::DatabaseError& error);

private:
    // On the query's thread once the worker is done with the run: replies.
    void workerDone(const std::shared_ptr<DatabaseError>& error);

    int requireVariable(const QString& name) const;
    void checkField(int index) const;
    void executeStatement();
    void executeBlock();

    Session* session_ = nullptr;
    QString sql_;
    QList<BindVariable> variables_;
    PgResult result_;
    int row_ = 0;
    int rowsProcessed_ = 0;
    std::future<void> run_;   // valid from the start of a run in a thread until its reply
};

} // namespace platform
