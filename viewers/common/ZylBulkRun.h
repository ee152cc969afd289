#pragma once
// What an operation on many objects of one table shares: the objects (each id once, in
// the list's order), their schema and a clone of their table's session, so no open
// viewer's transaction is committed or blocked by the run. Destroying it releases the
// clone; work not committed by then rolls back.

#include "foundation/ZYL_DOABasis.h"
#include "schema/ZYL_OperationSystem.h"
#include "schema/ZYL_TableObjects.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace platform {
class Session;
}

class TZylBulkRun {
public:
    // objectsNoun names the objects in the refusal of a run without a table ("artiklar");
    // idNoun an id that is no whole number ("artikkel-id").
    TZylBulkRun(const zyl::Ref<IZylOperationArguments>& arguments, const QString& objectsNoun, const QString& idNoun);

    // The distinct object ids in iteration order, each a whole number.
    QList<qlonglong> Ids();
    // Enables the session user's roles that reach the schema, on the clone.
    void EnableRoles();

    struct Variable {
        QString name;
        int type;
        QVariant value;
        QString typeName = {};
    };
    void Run(const QString& sql, const QList<Variable>& variables);
    // Column 0 of every row of a select on the schema's view; "%1" in the text is the schema.
    QStringList Strings(const QString& sql);

    QString QualifiedSchema() const;
    platform::Session* Session() const { return session_; }
    void Commit() { clone_->Commit(); }

    // What "Avbryt" after a refusal keeps: nothing, or what the ids before it did.
    enum class OnStop { RollBack, KeepDone };
    // Runs the statement for each id; a refusal asks whether to go on ("Forsøk neste")
    // or to stop ("Avbryt", a silent abort).
    void ForEachId(const QList<qlonglong>& ids, const QString& refusalCaption, OnStop onStop,
                   const std::function<void(qlonglong)>& statement);

private:
    zyl::Ref<IZylTableObjectIterator> objects_;
    QString idNoun_;
    QString schema_;
    zyl::Ref<IZylDBServices> clone_;
    platform::Session* session_ = nullptr;
};
