#include "platform/PlsqlBlock.h"

#include "platform/BindParser.h"
#include "platform/Exception.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "platform/ValueEncoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <mutex>

namespace platform {

namespace {

const char kValuesSetting[] = "zyl.block_values";

QString localName(qsizetype index) { return QStringLiteral("zyl_bind_%1").arg(index + 1); }

// A dollar-quote tag that occurs nowhere in the text it encloses.
QString dollarTag(const QString& enclosed) {
    QString tag = QStringLiteral("$zyl$");
    for (int n = 1; enclosed.contains(tag); ++n) tag = QStringLiteral("$zyl%1$").arg(n);
    return tag;
}

QString initialValue(Session& session, const EncodedValue& e) {
    if (e.isNull) return QStringLiteral("null");
    if (e.binary) return session.quoteLiteral(QStringLiteral("\\x") + QString::fromLatin1(e.bytes.toHex()));
    return session.quoteLiteral(QString::fromUtf8(e.bytes));
}

} // namespace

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

void runPlsqlBlock(Session& session, const QString& block, QList<BindVariable>& variables) {
    const QList<BindReference> refs = findBindVariables(block);
    QList<int> used;           // variables the block names, in order of first use
    QList<EncodedValue> encoded;
    for (const BindReference& r : refs) {
        const int v = findBindVariable(variables, r.name);
        if (v < 0) throw Exception(QStringLiteral("Variabelen :%1 er ikke deklarert").arg(r.name));
        if (!used.contains(v)) {
            used.append(v);
            encoded.append(encodeValue({variables[v].value, variables[v].type, u':' + variables[v].name}));
        }
    }

    QString body = replaceBindVariables(block, refs, [&](const QString& name) {
        return localName(used.indexOf(findBindVariable(variables, name)));
    }).trimmed();
    if (body.endsWith(u'/')) body.chop(1);   // the old tools' block terminator
    body = body.trimmed();
    if (!body.endsWith(u';')) body += u';';

    std::lock_guard lock(session.mutex());   // the values setting is the session's
    QString declarations;
    QStringList collected;
    for (qsizetype i = 0; i < used.size(); ++i) {
        declarations += QStringLiteral("  %1 %2 := %3;\n")
                            .arg(localName(i), plpgsqlTypeName(encoded[i].type), initialValue(session, encoded[i]));
        collected.append(localName(i) + QStringLiteral("::text"));
    }
    QString code = QStringLiteral("\ndeclare\n%1begin\n%2\n").arg(declarations, body);
    if (!used.isEmpty())
        code += QStringLiteral("perform set_config('%1', json_build_array(%2)::text, false);\n")
                    .arg(QLatin1String(kValuesSetting), collected.join(u", "));
    code += QStringLiteral("end\n");
    // The values are in the declarations: a tag taken from the body alone could end there.
    const QString tag = dollarTag(code);
    const QString doBlock = QStringLiteral("do ") + tag + code + tag;

    const bool controlsTransaction =
        containsWord(block, QStringLiteral("commit")) || containsWord(block, QStringLiteral("rollback"));
    QStringList statements{doBlock};
    if (!used.isEmpty())
        statements.append(QStringLiteral("select current_setting('%1')").arg(QLatin1String(kValuesSetting)));
    const PgResult result = controlsTransaction ? session.executeAtTopLevel(statements)
                                                : session.executeScript(statements.join(QStringLiteral(";\n")));
    if (used.isEmpty()) return;

    const QJsonArray values = QJsonDocument::fromJson(result.text(0, 0).toUtf8()).array();
    for (qsizetype i = 0; i < used.size(); ++i) {
        const QJsonValue v = values.at(i);
        variables[used[i]].value =
            v.isNull() ? QVariant() : PgResult::convertText(encoded[i].type ? encoded[i].type : 25, v.toString().toUtf8());
    }
}

} // namespace platform
