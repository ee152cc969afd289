/*
 * Runs SQL for many objects of one table over a cloned connection. The constructor finds the table
 * and clones its connection; all statements then go through that clone's session. Apart from
 * ForEachId stopping with KeepDone, no method commits by itself, so the caller must call Commit
 * after a run that goes through.
 */
#include "viewers/common/ZylBulkRun.h"

#include "foundation/L1WaitCursor.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/DatabaseError.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "schema/ZYL_MetaDataTable.h"

TZylBulkRun::TZylBulkRun(const zyl::Ref<IZylOperationArguments>& arguments, const QString& objectsNoun,
                         const QString& idNoun)
    : idNoun_(idNoun) {
    // Operations on rows get their objects without a source.
    objects_ = arguments->GetSource();
    if (!objects_)
        objects_ = arguments->GetObjects();
    ZYL_ASSERT(objects_);
    TZylMetaData_Table* table = objects_->GetSingleTable();
    // A list with no single table is moved to its first object, whose table is used instead. An
    // empty list then ends in the exception below.
    if (!table && objects_->First())
        table = objects_->GetTable();
    if (!table)
        throw platform::Exception(QStringLiteral("Operasjonen fekk ingen %1 frå ein tabell").arg(objectsNoun));
    schema_ = table->Schema();
    clone_ = table->GetDBServices()->CloneConnection();
    session_ = zyl::queryInterface<IZylOracleDOADBServices>(clone_)->GetSession();
    // An object that a viewer's pending changes lock fails like a refused one.
    LimitLockWaits(clone_.get());
}

QList<qlonglong> TZylBulkRun::Ids() {
    QList<qlonglong> ids;
    // Starts from First again, since the constructor may already have moved the iterator.
    for (bool more = objects_->First(); more; more = objects_->Next()) {
        const QString text = objects_->GetObjectID();
        bool ok = false;
        const qlonglong id = text.trimmed().toLongLong(&ok);
        // Surrounding blanks are accepted, but an empty text or "42a" stops the whole collection.
        if (!ok)
            throw platform::EConvertError(QStringLiteral("'%1' er ikkje ein gyldig %2").arg(text, idNoun_));
        // Ids are compared as numbers, so "7" and "07" count once.
        if (!ids.contains(id))
            ids << id;
    }
    return ids;
}

void TZylBulkRun::EnableRoles() {
    const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
    // Here the schema is a bound value, so it is neither quoted nor lowercased as in
    // QualifiedSchema.
    Run(QStringLiteral("select zyl_role_admin.enable_roles_for_schema(:skjema)"),
        {{QStringLiteral("skjema"), platform::otString, schema_}});
}

void TZylBulkRun::Run(const QString& sql, const QList<Variable>& variables) {
    platform::Query query;
    query.setSession(session_);
    query.setSql(sql);
    for (const Variable& v : variables) {
        query.declareVariable(v.name, v.type, v.typeName);
        query.setVariable(v.name, v.value);
    }
    query.execute();
}

QStringList TZylBulkRun::Strings(const QString& sql) {
    platform::Query query;
    query.setSession(session_);
    // An identifier cannot be a bound variable, so the quoted schema is put into the text itself.
    query.setSql(sql.arg(QualifiedSchema()));
    query.execute();
    QStringList values;
    for (; !query.eof(); query.next())
        values << query.fieldAsString(0);
    return values;
}

QString TZylBulkRun::QualifiedSchema() const { return session_->quoteIdentifier(schema_.toLower()); }

void TZylBulkRun::ForEachId(const QList<qlonglong>& ids, const QString& refusalCaption, OnStop onStop,
                            const std::function<void(qlonglong)>& statement) {
    for (const qlonglong id : ids) {
        try {
            // Held only inside the try block, so it is released before the question is shown.
            const zyl::Ref<IL1WaitCursorProcess> wait = TL1WaitCursor::Process();
            statement(id);
        } catch (const platform::DatabaseError& e) {
            // Only database errors lead to the question; any other exception ends the loop at
            // once.
            const int answer = ZylMessageDlgEx(refusalCaption, ZylMessageType::Error, QStringLiteral("%s"), {e.message()},
                                               {QStringLiteral("Forsøk neste"), QStringLiteral("Avbryt")}, 0, 1, QString());
            if (answer != 0) {
                // If ids 1 and 2 succeed and 3 is refused, KeepDone commits the work of 1 and 2.
                // This must come before the abort, which leaves the loop.
                if (onStop == OnStop::KeepDone)
                    Commit();
                ZylAbortOperation();
            }
        }
    }
}
