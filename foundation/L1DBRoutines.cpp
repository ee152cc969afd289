// The routines of the older database layer that run SQL on a bare session.

#include "foundation/L1DBBasis.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylIntegerConversion.h"
#include "foundation/ZylWait.h"
#include "platform/FieldType.h"
#include "platform/Query.h"

// The wait is held by a local reference, so it covers execution and is released on return or when
// execute() raises; the caller reads the rows after it has ended.
std::unique_ptr<platform::Query> L1OpenQuery(platform::Session* session, const QString& sql)
{
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    auto query = std::make_unique<platform::Query>();
    query->setSession(session);
    query->setSql(sql);
    query->execute();
    return query;
}

void L1ExecSQL(platform::Session* session, const QString& sql)
{
    ZYL_ASSERT(session);
    // The returned query is a temporary and is destroyed at the end of this statement, so any
    // result rows are dropped.
    L1OpenQuery(session, sql);
}

QString L1SelectString(platform::Session* session, const QString& sql)
{
    const std::unique_ptr<platform::Query> query = L1OpenQuery(session, sql);
    // eof() is asked first because without a row there is no column to read. An empty return can
    // therefore mean no row or an empty value.
    return query->eof() ? QString() : query->fieldAsString(0);
}

int L1GetNextSequenceValue(platform::Session* session, const QString& sequenceName)
{
    // Builds its own query instead of calling L1OpenQuery, because the variable has to be declared
    // and set between setSql and execute.
    const zyl::Ref<IZylWait> wait = TZylWaitManager::Wait();
    platform::Query query;
    query.setSession(session);
    query.setSql(QStringLiteral("SELECT nextval(:seq)"));
    query.declareVariable(QStringLiteral("seq"), platform::otString);
    query.setVariable(QStringLiteral("seq"), sequenceName);
    query.execute();
    // No row gives an empty text, which the conversion refuses.
    return ZylStrToInt(query.eof() ? QString() : query.fieldAsString(0));
}
