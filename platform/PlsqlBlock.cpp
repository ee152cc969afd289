/*
 * Wraps a PL/pgSQL block in a DO statement, which takes no parameters and returns no result, so
 * values go in as literals in the wrapper's declarations and come back through a session setting.
 * runPlsqlBlock resolves the names the block uses, rewrites them to numbered locals, adds a last
 * step that saves the locals as one JSON array, and selects that setting afterwards. The order of
 * first use ties it together: position i gives a variable's local name, its encoded value or type,
 * and its place in the JSON array.
 */
#include "platform/PlsqlBlock.h"

#include "platform/BindParser.h"
#include "platform/BoundValue.h"
#include "platform/Exception.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "platform/ValueEncoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>

namespace platform {

namespace {

// PostgreSQL takes a made-up setting only under a name with a prefix and a dot.
const char kValuesSetting[] = "zyl.block_values";

// Locals count from 1: index 0 is zyl_bind_1.
QString localName(qsizetype index) { return QStringLiteral("zyl_bind_%1").arg(index + 1); }

// A dollar-quote tag that occurs nowhere in the text it encloses.
QString dollarTag(const QString& enclosed) {
    // Text that holds $zyl$ is tried with $zyl1$, then $zyl2$, until a tag is free.
    QString tag = QStringLiteral("$zyl$");
    for (int n = 1; enclosed.contains(tag); ++n) tag = QStringLiteral("$zyl%1$").arg(n);
    return tag;
}

// A literal for the right side of a declaration, whose type converts it. Bytes go as hex text: 0A
// FF becomes '\x0aff'.
QString initialValue(Session& session, const EncodedValue& e) {
    if (e.isNull) return QStringLiteral("null");
    if (e.binary) return session.quoteLiteral(QStringLiteral("\\x") + QString::fromLatin1(e.bytes.toHex()));
    return session.quoteLiteral(QString::fromUtf8(e.bytes));
}

// These types take the JSON path; the others go through encodeValue and convertText.
bool isStructured(int type) { return type == otObject || type == otCollection; }

// An object or collection variable's type as the server spells it, with the attributes
// of an object type in lower case. Raises naming a type the server does not know.
struct StructuredType {
    QString name;
    QStringList attributes;
};

StructuredType structuredType(Session& session, const BindVariable& variable) {
    const PgResult type = session.execute(
        QStringLiteral("select pg_catalog.format_type(pg_catalog.to_regtype($1), null)"), {BoundValue(variable.typeName)});
    // to_regtype gives null for an unknown name instead of failing, which lets the message name
    // the variable.
    if (type.valueIsNull(0, 0) || variable.typeName.trimmed().isEmpty())
        throw Exception(QStringLiteral("Ukjent type %1 for variabelen :%2").arg(variable.typeName, variable.name));
    StructuredType result{type.text(0, 0), {}};
    if (variable.type != otObject) return result;
    // A dropped attribute keeps its catalogue row and system columns have numbers below 1, so both
    // are filtered out.
    const PgResult attributes = session.execute(
        QStringLiteral("select a.attname::text from pg_catalog.pg_attribute a join pg_catalog.pg_type t "
                       "on t.typrelid = a.attrelid where t.oid = pg_catalog.to_regtype($1) "
                       "and a.attnum > 0 and not a.attisdropped order by a.attnum"),
        {BoundValue(variable.typeName)});
    for (int row = 0; row < attributes.rowCount(); ++row) result.attributes.append(attributes.text(row, 0));
    return result;
}

// The initial value of an object or collection, built on the server from JSON; inside
// an object an empty text stays empty.
QString structuredInitialValue(Session& session, const BindVariable& variable, const StructuredType& type) {
    // A null variable becomes a null object, not an object whose attributes are null.
    if (variable.value.isNull()) return QStringLiteral("null");
    if (variable.type == otCollection) {
        // The items a and b travel as ["a","b"], are unpacked as text rows, gathered into an array
        // and cast to the declared type. An empty list gives an empty array, not null.
        const QByteArray json = QJsonDocument(QJsonArray::fromStringList(variable.value.toStringList())).toJson(QJsonDocument::Compact);
        return QStringLiteral("array(select pg_catalog.json_array_elements_text(%1::json))::%2")
            .arg(session.quoteLiteral(QString::fromUtf8(json)), type.name);
    }
    QJsonObject object;
    const QVariantMap map = variable.value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString attribute = it.key().toLower();
        // json_populate_record ignores keys that match no attribute, so without this check a
        // misspelt one would be lost silently.
        if (!type.attributes.contains(attribute))
            throw Exception(QStringLiteral("Typen %1 har ikke attributtet %2").arg(variable.typeName, it.key()));
        object.insert(attribute, QJsonValue::fromVariant(it.value()));
    }
    // The base record is null, so attributes the map leaves out become null.
    return QStringLiteral("pg_catalog.json_populate_record(null::%1, %2::json)")
        .arg(type.name, session.quoteLiteral(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))));
}

// What the block left in an object or collection; an object's attributes keep the
// spelling the caller gave them.
QVariant structuredResult(const BindVariable& variable, const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) return {};
    if (variable.type == otCollection) {
        QStringList items;
        for (const QJsonValue& item : value.toArray()) items.append(item.toString());
        return items;
    }
    const QVariantMap given = variable.value.toMap();
    QVariantMap result;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QString key = it.key();
        // With "Navn" given and "navn" from the server the key becomes "Navn"; an attribute the
        // caller did not give keeps the server's name.
        for (auto g = given.cbegin(); g != given.cend(); ++g)
            if (g.key().compare(key, Qt::CaseInsensitive) == 0) key = g.key();
        // JSON null is mapped by hand, since toVariant would give a variant holding a null
        // pointer.
        result.insert(key, it.value().isNull() ? QVariant() : it.value().toVariant());
    }
    return result;
}

} // namespace

// Only the name looked up loses its colon; names in the list must be stored without one, as
// Query::declareVariable does. Returns the first match, or -1.
int findBindVariable(const QList<BindVariable>& variables, const QString& name) {
    const QStringView bare = name.startsWith(u':') ? QStringView(name).mid(1) : QStringView(name);
    for (qsizetype i = 0; i < variables.size(); ++i)
        if (bare.compare(variables[i].name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

bool isPlsqlBlock(const QString& sql) {
    const QString word = firstWord(sql);
    return word == u"begin" || word == u"declare";
}

// The variables are written only in the last loop, so an exception before it leaves them all as
// they were.
void runPlsqlBlock(Session& session, const QString& block, QList<BindVariable>& variables) {
    const QList<BindReference> refs = findBindVariables(block);
    QList<int> used;           // variables the block names, in order of first use
    // Both lists run parallel to `used`. Each variable adds an entry to both, an empty one where
    // the list does not apply, so one index fits all three.
    QList<EncodedValue> encoded;
    QList<StructuredType> structured;
    for (const BindReference& r : refs) {
        const int v = findBindVariable(variables, r.name);
        if (v < 0) throw Exception(QStringLiteral("Variabelen :%1 er ikke deklarert").arg(r.name));
        // A block naming :b, :a and :B gets two entries, b and then a, because the lookup ignores
        // case.
        if (!used.contains(v)) {
            used.append(v);
            const bool isObject = isStructured(variables[v].type);
            encoded.append(isObject ? EncodedValue{} : encodeValue({variables[v].value, variables[v].type, u':' + variables[v].name}));
            structured.append(isObject ? structuredType(session, variables[v]) : StructuredType{});
        }
    }

    // The same lookup is repeated for each reference, so :b and :B both turn into the local of b.
    QString body = replaceBindVariables(block, refs, [&](const QString& name) {
        return localName(used.indexOf(findBindVariable(variables, name)));
    }).trimmed();
    if (body.endsWith(u'/')) body.chop(1);   // the old tools' block terminator
    body = body.trimmed();
    // The block becomes a statement nested in the outer one, where its end needs a semicolon:
    // "begin null; end /" is "begin null; end" by now and gets one.
    if (!body.endsWith(u';')) body += u';';

    // Held until the values are read back. The mutex is recursive, so a run from
    // Query::executeInThread, which already holds it, can take it again.
    std::lock_guard lock(session.mutex());   // the values setting is the session's
    QString declarations;
    QStringList collected;
    for (qsizetype i = 0; i < used.size(); ++i) {
        const BindVariable& variable = variables[used[i]];
        if (isStructured(variable.type)) {
            declarations += QStringLiteral("  %1 %2 := %3;\n")
                                .arg(localName(i), structured[i].name, structuredInitialValue(session, variable, structured[i]));
            // Saved as JSON so that structuredResult can take the parts one by one.
            collected.append(QStringLiteral("pg_catalog.to_json(%1)").arg(localName(i)));
        } else {
            declarations += QStringLiteral("  %1 %2 := %3;\n")
                                .arg(localName(i), plpgsqlTypeName(encoded[i].type), initialValue(session, encoded[i]));
            // Simple values are saved in the text form convertText reads; a null stays null in the
            // JSON array.
            collected.append(localName(i) + QStringLiteral("::text"));
        }
    }
    // The two-argument arg fills both places in one pass, so a "%2" inside a value or the body is
    // left alone; chained calls would replace it. The body nests in the outer begin, so it may
    // open with its own declare.
    QString code = QStringLiteral("\ndeclare\n%1begin\n%2\n").arg(declarations, body);
    // Runs after the body, when the locals hold their final values. The false makes the setting
    // last for the session, not just the transaction, so the select can still read it after a
    // commit.
    if (!used.isEmpty())
        code += QStringLiteral("perform set_config('%1', json_build_array(%2)::text, false);\n")
                    .arg(QLatin1String(kValuesSetting), collected.join(u", "));
    code += QStringLiteral("end\n");
    // The values are in the declarations: a tag taken from the body alone could end there.
    const QString tag = dollarTag(code);
    const QString doBlock = QStringLiteral("do ") + tag + code + tag;

    // PostgreSQL lets a DO block commit only outside a transaction block. Statements sent as one
    // string already form one, hence the list for executeAtTopLevel and the joined text for the
    // ordinary case.
    const bool controlsTransaction =
        containsWord(block, QStringLiteral("commit")) || containsWord(block, QStringLiteral("rollback"));
    QStringList statements{doBlock};
    if (!used.isEmpty())
        statements.append(QStringLiteral("select current_setting('%1')").arg(QLatin1String(kValuesSetting)));
    const PgResult result = controlsTransaction ? session.executeAtTopLevel(statements)
                                                : session.executeScript(statements.join(QStringLiteral(";\n")));
    // Without variables no select was added, so there is nothing to read back.
    if (used.isEmpty()) return;

    const QJsonArray values = QJsonDocument::fromJson(result.text(0, 0).toUtf8()).array();
    for (qsizetype i = 0; i < used.size(); ++i) {
        const QJsonValue v = values.at(i);
        BindVariable& variable = variables[used[i]];
        if (isStructured(variable.type))
            variable.value = structuredResult(variable, v);
        else
            variable.value =
                v.isNull() ? QVariant() : PgResult::convertText(encoded[i].type ? encoded[i].type : 25, v.toString().toUtf8());
    }
}

} // namespace platform
