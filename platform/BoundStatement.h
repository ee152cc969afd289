#pragma once
// A SQL text with `:name` variables turned into the `$n` form libpq sends, with the
// values in parameter order. Each distinct name becomes one parameter.

#include "platform/BindVariable.h"
#include "platform/BoundValue.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

struct BoundStatement {
    QString sql;
    QList<BoundValue> params;
};

// What binding a text against variables of given names yields, whatever their values:
// a caller that sends one text again and again binds it once.
struct BindPlan {
    QString source;      // the text as written
    QStringList names;   // the variables' names, in their order, when it was made
    QString sql;         // the `$n` form
    QList<int> order;    // per parameter, the index of its variable

    bool fits(const QString& text, const QList<BindVariable>& variables) const;
};

// Raises Exception naming a variable the text uses but `variables` lacks.
BindPlan planBinding(const QString& sql, const QList<BindVariable>& variables);
BoundStatement bindStatement(const BindPlan& plan, const QList<BindVariable>& variables);
BoundStatement bindStatement(const QString& sql, const QList<BindVariable>& variables);

} // namespace platform
