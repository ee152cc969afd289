/*
 * Answers info-text questions by calling two server functions through one process-wide package
 * wrapper. Each call first points the wrapper at the connection of the given services and then
 * passes the same three named arguments. Since the wrapper is shared, it stays on the session of
 * the last caller.
 */
#include "shell/Units/ZYL_ApplicationInfo.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"

namespace {

TZylApplicationInfo* applicationInfo(const zyl::Ref<IZylDBServices>& dbServices)
{
    ZYL_ASSERT(dbServices);
    // Freed with the program; it only holds the session it was last given.
    static TZylApplicationInfo* package = new TZylApplicationInfo;
    // Repeated on each call, because an earlier caller may have left the wrapper on another
    // session.
    dbServices->AssignConnectionTo(package);
    return package;
}

platform::NamedArgs infoArgs(int objectType, int applicationId, int platformId)
{
    // The arguments go by name, so these must match the parameter names of both server functions.
    return {{QStringLiteral("I_OBJECT_TYPE"), objectType},
            {QStringLiteral("I_APPLICATION_ID"), applicationId},
            {QStringLiteral("I_PLATFORM_ID"), platformId}};
}

} // namespace

TZylApplicationInfo::TZylApplicationInfo(QObject* parent) : platform::Package(parent)
{
    setPackageName(QStringLiteral("ZYL_METADATA.ZYL_APPLICATION_INFO"));
}

QString TZylApplicationInfo::GET_INFO(int objectType, int applicationId, int platformId)
{
    return callStringFunction(QStringLiteral("GET_INFO"), infoArgs(objectType, applicationId, platformId));
}

long long TZylApplicationInfo::HAS_INFO(int objectType, int applicationId, int platformId)
{
    return callIntegerFunction(QStringLiteral("HAS_INFO"), infoArgs(objectType, applicationId, platformId));
}

void GetApplicationInfo(const zyl::Ref<IZylDBServices>& dbServices, int objectType, int applicationId, QString& text,
                        int platformId)
{
    text = applicationInfo(dbServices)->GET_INFO(objectType, applicationId, platformId);
}

bool HasApplicationInfo(const zyl::Ref<IZylDBServices>& dbServices, int objectType, int applicationId,
                        int platformId)
{
    // The server answers with a number; 0 means no text, anything else counts as yes.
    return applicationInfo(dbServices)->HAS_INFO(objectType, applicationId, platformId) != 0;
}
