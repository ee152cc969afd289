/*
 * Turns a routine name and its arguments into one SQL statement run on the session. The
 * callProcedure and callFunction overloads all end in call(), the positional ones after wrapping
 * their list as arguments without names, and the typed variants convert what callFunction returns.
 * Names are checked and quoted into the statement, while values travel as bound parameters. For
 * callProcedure the catalogue decides between CALL and SELECT, and the answer is cached by routine
 * name.
 */
#include "platform/Package.h"

#include "platform/DatabaseError.h"
#include "platform/Session.h"
#include "platform/VariantConvert.h"

#include <QRegularExpression>

namespace platform {

namespace {

// Lower-cases the name as PostgreSQL does with unquoted ones. The callers quote the result or
// compare it exactly, so "Hent" would otherwise miss a routine stored as "hent". An empty name, or
// one with a dot, space or quote, raises Exception; what names the kind of name in the message.
QString checkedName(const QString& name, const char* what) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    if (!identifier.match(name).hasMatch())
        throw Exception(QStringLiteral("Ugyldig %1: \"%2\"").arg(QLatin1String(what), name));
    return name.toLower();
}

// Arguments go untyped, so the server converts them to the routine's own parameter
// types (an integer argument must reach an `integer` parameter as well as a
// `bigint` one); bytes keep their type.
BoundValue argument(const QVariant& v, const QString& name) {
    return {v, v.typeId() == QMetaType::QByteArray ? otBLOB : otString, name};
}

// The empty name marks an argument as positional, and call() then describes it by its number.
NamedArgs positional(const QVariantList& args) {
    NamedArgs out;
    for (const QVariant& v : args) out.append(QString(), v);
    return out;
}

} // namespace

Package::Package(QObject* parent) : QObject(parent) {}

Package::~Package() = default;

void Package::setPackageName(const QString& name) {
    // "OWNER.P" names the same package as "P": packages are schemas of their own.
    packageName_ = name.section(u'.', -1);
    // The cache is keyed by the routine alone, so answers found for the former package must not
    // serve the new one.
    kinds_.clear();
}

// Expects the lower-cased name that call() passes, since proname is compared exactly. The answer
// holds for the name whatever the arguments, and false covers both a function and a name not
// found.
bool Package::isProcedure(const QString& routine) {
    const auto known = kinds_.constFind(routine);
    if (known != kinds_.cend()) return *known;
    const PgResult r = session_->execute(
        QStringLiteral("select exists (select 1 from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                       "where n.nspname = $1 and p.proname = $2 and p.prokind = 'p')"),
        {{checkedName(packageName_, "pakkenavn"), otString}, {routine, otString}});
    const bool procedure = r.value(0, 0).toBool();
    kinds_.insert(routine, procedure);
    return procedure;
}

// With named set, Id = 5 for Hent in the package Ordre becomes select ordre.hent(id => $1),
// quoting left out, with 5 bound to $1. Without it the argument is just $1.
QVariant Package::call(const QString& routine, const NamedArgs& args, bool named, bool wantResult) {
    if (!session_) throw EAssertionFailed(QStringLiteral("Pakken %1 har ingen sesjon").arg(packageName_));
    const QString schema = checkedName(packageName_, "pakkenavn");
    const QString name = checkedName(routine, "rutinenavn");
    QStringList placeholders;
    QList<BoundValue> params;
    for (const auto& [argName, value] : args.items) {
        params.append(argument(value, argName.isEmpty() ? QStringLiteral("argument %1 av %2.%3").arg(params.size() + 1).arg(schema, name)
                                                        : argName));
        // Taken after the append, so the size is the number of the parameter just added: the first
        // is $1.
        const QString slot = QStringLiteral("$%1").arg(params.size());
        // A named call needs a name on each argument, as checkedName refuses an empty one.
        placeholders.append(named ? session_->quoteIdentifier(checkedName(argName, "parameternavn")) + QStringLiteral(" => ") + slot
                                  : slot);
    }
    const QString target = session_->quoteIdentifier(schema) + u'.' + session_->quoteIdentifier(name)
                           + u'(' + placeholders.join(u", ") + u')';
    // CALL runs only procedures and SELECT only functions. A wanted result means a function, so
    // the lookup is made only when no result is asked for.
    if (!wantResult && isProcedure(name)) {
        session_->execute(QStringLiteral("call ") + target, params);
        return {};
    }
    const PgResult r = session_->execute(QStringLiteral("select ") + target, params);
    return wantResult ? r.value(0, 0) : QVariant();
}

// Also runs a function, whose result is then dropped.
void Package::callProcedure(const QString& routine, const QVariantList& args) {
    call(routine, positional(args), false, false);
}
void Package::callProcedure(const QString& routine, const NamedArgs& args) { call(routine, args, true, false); }

QVariant Package::callFunction(const QString& routine, const QVariantList& args) {
    return call(routine, positional(args), false, true);
}
// Named arguments may come in any order, and PostgreSQL fills in those left out that have
// defaults.
QVariant Package::callFunction(const QString& routine, const NamedArgs& args) { return call(routine, args, true, true); }

long long Package::callIntegerFunction(const QString& routine, const QVariantList& args) {
    return variantAsInteger(callFunction(routine, args));
}
long long Package::callIntegerFunction(const QString& routine, const NamedArgs& args) {
    return variantAsInteger(callFunction(routine, args));
}

QString Package::callStringFunction(const QString& routine, const QVariantList& args) {
    return variantAsString(callFunction(routine, args));
}
QString Package::callStringFunction(const QString& routine, const NamedArgs& args) {
    return variantAsString(callFunction(routine, args));
}

double Package::callFloatFunction(const QString& routine, const QVariantList& args) {
    return variantAsFloat(callFunction(routine, args));
}
double Package::callFloatFunction(const QString& routine, const NamedArgs& args) {
    return variantAsFloat(callFunction(routine, args));
}

bool Package::callBooleanFunction(const QString& routine, const QVariantList& args) {
    // Converted by QVariant itself, which reads a null value as false.
    return callFunction(routine, args).toBool();
}
bool Package::callBooleanFunction(const QString& routine, const NamedArgs& args) {
    return callFunction(routine, args).toBool();
}

} // namespace platform
