/*
 * Holds a statement, its variables and one result with a current row, and runs the statement on
 * the session. execute sends a block to runPlsqlBlock, which writes the variables back and leaves
 * no rows; other text is bound and its result kept for the field readers. executeInThread runs the
 * same execute on the session's worker and posts the outcome to this object's thread, where
 * workerDone ends the run and emits the reply. run_ marks the run throughout: it bars a second one
 * and lets the destructor wait.
 */
#include "platform/Query.h"

#include "platform/BoundStatement.h"
#include "platform/Exception.h"
#include "platform/PlsqlBlock.h"
#include "platform/Session.h"
#include "platform/SessionWorker.h"
#include "platform/VariantConvert.h"

#include <utility>

namespace platform {

Query::Query(QObject* parent) : QObject(parent) {}

Query::~Query() {
    // A run still going is stopped and waited for; its reply, posted to this object,
    // goes with it.
    if (run_.valid()) {
        // Breaks first, or the wait would last as long as the statement.
        breakThread();
        run_.wait();
    }
}

// Rows of the old text are dropped at once; the variables stay.
void Query::setSql(const QString& sql) {
    sql_ = sql;
    close();
}

// ---------------------------------------------------------------- variables

void Query::declareVariable(const QString& name, int variableType, const QString& typeName) {
    // Stored bare, since findBindVariable strips the colon only from the name it looks up.
    const QString bare = name.startsWith(u':') ? name.mid(1) : name;
    const int existing = findBindVariable(variables_, bare);
    // Declaring a name again changes its type and keeps its value.
    if (existing >= 0) {
        variables_[existing].type = variableType;
        variables_[existing].typeName = typeName;
    } else {
        variables_.append({bare, variableType, {}, typeName});
    }
}

int Query::requireVariable(const QString& name) const {
    const int i = findBindVariable(variables_, name);
    if (i < 0) throw Exception(QStringLiteral("Variabelen %1 er ikke deklarert").arg(name));
    return i;
}

void Query::setVariable(const QString& name, const QVariant& value) { variables_[requireVariable(name)].value = value; }

QVariant Query::getVariable(const QString& name) const { return variables_[requireVariable(name)].value; }

void Query::deleteVariables() { variables_.clear(); }

QString Query::variableName(int index) const { return variables_.at(index).name; }

int Query::variableType(int index) const { return variables_.at(index).type; }

// ---------------------------------------------------------------- running

void Query::execute() {
    if (!session_) throw EAssertionFailed(QStringLiteral("Spørringen har ingen sesjon"));
    // Closed before the run, so a failing statement leaves no rows of the previous one.
    close();
    if (isPlsqlBlock(sql_)) executeBlock();
    else executeStatement();
}

void Query::executeInThread() {
    if (!session_) throw EAssertionFailed(QStringLiteral("Spørringen har ingen sesjon"));
    // run_ stays valid until workerDone has taken the reply, so a run that has finished but not
    // yet been reported also counts.
    if (run_.valid()) throw Exception(QStringLiteral("Spørringen køyrer alt i ein tråd"));
    // Taken here, before the worker has the run, so that a break at any moment of the run
    // counts: one before the statement is sent keeps it from being sent.
    auto span = std::make_shared<Session::StopSpan>(*session_);
    // A promise can only be moved; sharing it keeps the lambda copyable.
    auto done = std::make_shared<std::promise<void>>();
    run_ = done->get_future();
    runOnSessionWorker(session_, [this, span, done]() mutable {
        std::shared_ptr<DatabaseError> error;
        try {
            // The whole run under the session's lock, so a block's statements stay together.
            const std::lock_guard<std::recursive_mutex> lock(session_->mutex());
            execute();
        } catch (const DatabaseError& e) {
            // Kept whole, while the other exceptions pass on only their message, wrapped in the
            // type threadError carries.
            error = std::make_shared<DatabaseError>(e);
        } catch (const Exception& e) {
            error = std::make_shared<DatabaseError>(e.message());
        } catch (const std::exception& e) {
            error = std::make_shared<DatabaseError>(QString::fromLocal8Bit(e.what()));
        }
        // The worker lets go of the span before the reply is posted, not whenever the lambda is
        // destroyed.
        span.reset();
        QMetaObject::invokeMethod(this, [this, error] { workerDone(error); }, Qt::QueuedConnection);
        done->set_value();   // last: the query may go once this is set
    });
}

void Query::workerDone(const std::shared_ptr<DatabaseError>& error) {
    if (!run_.valid()) return;
    // The reply is posted just before the promise is set, so this may wait a moment for the
    // worker's last line. It also makes run_ invalid before the signal, so a slot may start the
    // next run.
    run_.get();
    if (error) emit threadError(*error);
    else emit threadFinished();
}

void Query::breakThread() {
    if (session_) session_->breakExecution();
}

void Query::executeStatement() {
    const BoundStatement bound = bindStatement(sql_, variables_);
    result_ = session_->execute(bound.sql, bound.params);
    rowsProcessed_ = result_.affectedRows();
}

// Leaves columns but no rows: eof() is true at once, while fieldName and fieldType work.
void Query::describe() {
    if (!session_) throw EAssertionFailed(QStringLiteral("Spørringen har ingen sesjon"));
    close();
    if (isPlsqlBlock(sql_)) throw Exception(QStringLiteral("En blokk har ingen kolonner å beskrive"));
    const BoundStatement bound = bindStatement(sql_, variables_);
    result_ = session_->describe(bound.sql, bound.params);
}

void Query::executeBlock() {
    runPlsqlBlock(*session_, sql_, variables_);
    // A block yields no result of its own, so there is no row count to take over.
    rowsProcessed_ = 0;
}

PgResult Query::takeResult() {
    // Moved out before close(), which replaces result_ with an empty one.
    PgResult result = std::move(result_);
    close();
    return result;
}

void Query::close() {
    result_ = PgResult();
    row_ = 0;
    rowsProcessed_ = 0;
}

// ---------------------------------------------------------------- fields

bool Query::eof() const { return row_ >= result_.rowCount(); }

void Query::next() {
    // Stops one past the last row, so extra calls do no harm.
    if (!eof()) ++row_;
}

int Query::fieldCount() const { return result_.columnCount(); }

// Guards the readers of values, which need both a valid column and a current row.
void Query::checkField(int index) const {
    if (index < 0 || index >= result_.columnCount())
        throw Exception(QStringLiteral("Feltindeks utenfor gyldig område: %1").arg(index));
    if (eof()) throw Exception(QStringLiteral("Spørringen står ikke på en rad"));
}

QString Query::fieldName(int index) const {
    // Asks for no current row, so names can be read from an empty or described result.
    if (index < 0 || index >= result_.columnCount())
        throw Exception(QStringLiteral("Feltindeks utenfor gyldig område: %1").arg(index));
    return result_.columnName(index);
}

int Query::fieldIndex(const QString& name) const { return result_.columnIndex(name); }

QVariant Query::field(int index) const {
    checkField(index);
    return result_.value(row_, index);
}

QVariant Query::field(const QString& name) const {
    const int index = fieldIndex(name);
    // Caught here so that the message names the field instead of the index -1.
    if (index < 0) throw Exception(QStringLiteral("Feltet %1 finnes ikke").arg(name));
    return field(index);
}

bool Query::fieldIsNull(int index) const {
    checkField(index);
    return result_.valueIsNull(row_, index);
}

TFieldType Query::fieldType(int index) const {
    fieldName(index);   // range check
    return result_.columnType(index);
}

// This and the next two read through field(), so a bad index or a missing row raises before any
// conversion.
QString Query::fieldAsString(int index) const { return variantAsString(field(index)); }

long long Query::fieldAsInteger(int index) const { return variantAsInteger(field(index)); }

double Query::fieldAsFloat(int index) const { return variantAsFloat(field(index)); }

} // namespace platform
