/*
 * Turns SQL with named variables into text with numbered parameters and a matching value list. The
 * plan holds the rewritten text and the order of the variables, but no values, so it can be used
 * again with new values as long as fits agrees.
 */
#include "platform/BoundStatement.h"

#include "platform/BindParser.h"
#include "platform/Exception.h"

namespace platform {

bool BindPlan::fits(const QString& text, const QList<BindVariable>& variables) const {
    if (names.size() != variables.size() || source != text)
        return false;
    // Names must match in order and case, since the plan refers to variables by index.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i] != variables[i].name)
            return false;
    return true;
}

BindPlan planBinding(const QString& sql, const QList<BindVariable>& variables) {
    const QList<BindReference> refs = findBindVariables(sql);
    BindPlan plan;
    plan.source = sql;
    for (const BindVariable& v : variables)
        plan.names.append(v.name);
    for (const BindReference& r : refs) {
        const int v = findBindVariable(variables, r.name);
        if (v < 0) throw Exception(QStringLiteral("Variabelen :%1 er ikke deklarert").arg(r.name));
        // A repeated variable shares one parameter: with a and b declared, ":b + :a + :b" gives
        // the order 1, 0 and the text "$1 + $2 + $1".
        if (!plan.order.contains(v))
            plan.order.append(v);
    }
    plan.sql = replaceBindVariables(sql, refs, [&](const QString& name) {
        return QStringLiteral("$%1").arg(plan.order.indexOf(findBindVariable(variables, name)) + 1);
    });
    return plan;
}

// The variables must be a list the plan fits, as its indexes are used unchecked.
BoundStatement bindStatement(const BindPlan& plan, const QList<BindVariable>& variables) {
    BoundStatement out;
    out.sql = plan.sql;
    out.params.reserve(plan.order.size());
    for (const int v : plan.order)
        out.params.append({variables[v].value, variables[v].type, u':' + variables[v].name});
    return out;
}

BoundStatement bindStatement(const QString& sql, const QList<BindVariable>& variables) {
    return bindStatement(planBinding(sql, variables), variables);
}

} // namespace platform
