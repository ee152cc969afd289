#include "platform/BoundStatement.h"

#include "platform/BindParser.h"
#include "platform/Exception.h"

namespace platform {

BoundStatement bindStatement(const QString& sql, const QList<BindVariable>& variables) {
    const QList<BindReference> refs = findBindVariables(sql);
    QList<int> order;   // variable indices in order of first use
    BoundStatement out;
    for (const BindReference& r : refs) {
        const int v = findBindVariable(variables, r.name);
        if (v < 0) throw Exception(QStringLiteral("Variabelen :%1 er ikke deklarert").arg(r.name));
        if (!order.contains(v)) {
            order.append(v);
            out.params.append({variables[v].value, variables[v].type, u':' + variables[v].name});
        }
    }
    out.sql = replaceBindVariables(sql, refs, [&](const QString& name) {
        return QStringLiteral("$%1").arg(order.indexOf(findBindVariable(variables, name)) + 1);
    });
    return out;
}

} // namespace platform
