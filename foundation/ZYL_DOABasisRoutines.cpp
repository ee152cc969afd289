// Copying a logon between sessions and the command line, and the type codes of
// Oracle type names.
#include "foundation/ZYL_DOABasis.h"

#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZYL_SessionMonitor.h"
#include "foundation/ZylMessageDlg.h"
#include "platform/FieldType.h"
#include "platform/Query.h"
#include "platform/Session.h"

#include <QHash>

using platform::Query;
using platform::Session;

namespace {

// Swallows the failure, so a caller learns the outcome from isConnected() afterwards, as the retry
// loop in CloneOracleSession does. Only `Exception` and its subclasses are caught; anything else
// passes through.
void tryConnect(Session* session) {
    try {
        session->setConnected(true);
    } catch (const Exception&) {
        // The retry dialog tells the user; the error text adds nothing they can act on.
    }
}

// Answer 0 is the first button, retry; every other answer counts as giving up. Reordering the
// button list would therefore reverse the meaning of the result.
bool userGivesUpConnecting() {
    return ZylMessageDlgEx(QStringLiteral("Pålogging feilet"), ZylMessageType::Error,
                           QStringLiteral("Klarte ikke å opprette ny kobling til databasen."), {},
                           {QStringLiteral("&Prøv på nytt"), QStringLiteral("&Avbryt")}, 0, 1, QString())
           != 0;
}

} // namespace

// The value travels as a bound variable and is never pasted into the statement, so quotes in it
// need no escaping. The sql names the variable with a colon (:roles), while `variable` is the bare
// name (roles). A result row is dropped with the local query.
void ZylExecBound(Session* session, const QString& sql, const QString& variable, const QString& value) {
    Query query;
    query.setSession(session);
    query.setSql(sql);
    query.declareVariable(variable, platform::otString);
    query.setVariable(variable, value);
    query.execute();
}

void SetSessionCurrentSchema(Session* session, const QString& schema) {
    // The chosen schema comes first in the path, so its objects win over shared ones of the same
    // name: with schema zyl and shared schemas "a, b" the path becomes "zyl, a, b". When
    // zyl.shared_schemas is not set, current_setting(..., true) gives NULL, which concat_ws skips,
    // leaving the schema alone. The last argument, false, makes this a session setting rather than
    // one that ends with the transaction.
    ZYL_ASSERT(session);
    // The regnamespace cast reads the text as one identifier and fails with the
    // server's error when no such schema exists; its output comes back quoted. An
    // empty text travels as NULL, which must fail as well.
    ZylExecBound(session,
             QStringLiteral("select set_config('search_path', concat_ws(', ', coalesce(:schema, '')::regnamespace::text, "
                            "current_setting('zyl.shared_schemas', true)), false)"),
             QStringLiteral("schema"), schema);
}

// Both values are read from source in one row before target is touched. An empty schema is skipped
// because SetSessionCurrentSchema would raise on it; with no roles, target keeps those its own
// logon gave it.
void CopySessionRolesAndSchema(Session* source, Session* target) {
    Query read;
    read.setSession(source);
    read.setSql(QStringLiteral("select zyl_role_admin.get_enabled_roles(), upper(current_schema())"));
    read.execute();
    const QString roles = read.fieldAsString(0);
    const QString schema = read.fieldAsString(1);
    if (!schema.isEmpty())
        SetSessionCurrentSchema(target, schema);
    if (!roles.isEmpty())
        ZylExecBound(target, QStringLiteral("select zyl_role_admin.set_roles(:roles)"), QStringLiteral("roles"), roles);
}

void LimitLockWaits(IZylDBServices* services) {
    // Plain `set`, not `set local`, so the limit is not confined to the current transaction.
    services->ExecSQL(QStringLiteral("set lock_timeout = '5s'"), false);
}

void CloneOracleSession(Session* source, Session* target) {
    ZYL_ASSERT(source);
    ZYL_ASSERT(target);
    // Logon, handlers and flags are all in place before the first connect below, so the attempt
    // already runs with them.
    target->setLogonDatabase(source->logonDatabase());
    target->setLogonPassword(source->logonPassword());
    target->setLogonUsername(source->logonUsername());
    target->afterLogOn = source->afterLogOn;
    target->beforeLogOn = source->beforeLogOn;
    target->onChange = source->onChange;
    target->setSqlWaitCursor(source->sqlWaitCursor());
    target->setThreadSafe(source->threadSafe());
    try {
        if (source->isConnected())
            tryConnect(target);
        else
            target->setConnected(false);
        // Ends when target connects, when source itself is no longer connected, or when the user
        // gives up and ZylAbortOperation throws. With a disconnected source the body never runs.
        while (source->isConnected() && !target->isConnected()) {
            if (userGivesUpConnecting())
                ZylAbortOperation();
            tryConnect(target);
        }
        if (target->isConnected())
            CopySessionRolesAndSchema(source, target);
    } catch (...) {
        // The monitor is refreshed on failure too, since target has already taken over the logon
        // and may have connected before the error; the exception then goes on to the caller.
        RefreshMonitoredSession(target);
        throw;
    }
    RefreshMonitoredSession(target);
}

std::optional<TZylLogon> LogonFromCommandLine(const QStringList& parameters, const QString& switchName,
                                              const TCharSet& switchChars, bool ignoreCase) {
    const QString value = GetCommandLineValue(parameters, switchName, switchChars, ignoreCase);
    // The first slash and the first @ divide the text, so "ola/a/b@zyl" has its slash at 3 and @
    // at 7 and gives user "ola", password "a/b" and database "zyl". A missing @ gives -1, which is
    // below any slash position and is refused by the same test as an @ before the slash. Empty
    // parts are accepted.
    const qsizetype slash = value.indexOf(QLatin1Char('/'));
    const qsizetype at = value.indexOf(QLatin1Char('@'));
    if (value.isEmpty() || slash < 0 || at < slash)
        return std::nullopt;
    return TZylLogon{value.left(slash), value.mid(slash + 1, at - slash - 1), value.mid(at + 1)};
}

bool SetLogonFromCommandLine(Session* session, const QString& switchName, const TCharSet& switchChars,
                             bool ignoreCase) {
    ZYL_ASSERT(session);
    const std::optional<TZylLogon> logon =
        LogonFromCommandLine(CommandLineParameters(), switchName, switchChars, ignoreCase);
    if (!logon)
        return false;
    // Only the logon fields are set; connecting is left to the caller.
    session->setLogonUsername(logon->username);
    session->setLogonPassword(logon->password);
    session->setLogonDatabase(logon->database);
    return true;
}

// LogonFromCommandLine can read this text back as long as the user name holds neither / nor @ and
// the password holds no @. The password is included as it stands.
QString SessionConnectString(Session* session) {
    ZYL_ASSERT(session);
    return session->logonUsername() + QLatin1Char('/') + session->logonPassword() + QLatin1Char('@')
           + session->logonDatabase();
}

int ZylFieldTypeNameToDOAOracleType(const QString& typeName) {
    static const QHash<QString, int> codes = {
        {QStringLiteral("VARCHAR2"), platform::otString},
        {QStringLiteral("BOOLEAN"), platform::otString},
        {QStringLiteral("PL/SQL BOOLEAN"), platform::otString},
        {QStringLiteral("ROWID"), platform::otString},
        {QStringLiteral("CHAR"), platform::otChar},
        {QStringLiteral("NUMBER"), platform::otFloat},
        {QStringLiteral("FLOAT"), platform::otFloat},
        {QStringLiteral("INTEGER"), platform::otInteger},
        {QStringLiteral("DATE"), platform::otDate},
        {QStringLiteral("LONG"), platform::otLong},
        {QStringLiteral("LONG RAW"), platform::otLong},
        {QStringLiteral("CLOB"), platform::otCLOB},
        {QStringLiteral("BLOB"), platform::otBLOB},
        {QStringLiteral("BFILE"), platform::otBFile},
    };
    // Upper and lower case are treated alike, but otherwise the name must match exactly:
    // "varchar2" is found, while "VARCHAR2(30)" raises. Looking up with constFind keeps an unknown
    // name apart from a real code, where a plain value lookup would quietly give 0.
    const auto found = codes.constFind(typeName.toUpper());
    if (found == codes.constEnd())
        throw Exception(QStringLiteral("The routine ZylFieldTypeNameToDOAOracleType in unit ZYL_DOABasis doesn't "
                                       "implement casting of the type '")
                        + typeName + QStringLiteral("'.\r\nThis routine must be extended to handle this type."));
    return *found;
}
