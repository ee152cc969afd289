#pragma once
// A SQL text with `:name` variables turned into the `$n` form libpq sends, with the
// values in parameter order. Each distinct name becomes one parameter.

#include "platform/BindVariable.h"
#include "platform/BoundValue.h"

#include <QList>
#include <QString>

namespace platform {

struct BoundStatement {
    QString sql;
    QList<BoundValue> params;
};

// Raises Exception naming a variable the text uses but `variables` lacks.
BoundStatement bindStatement(const QString& sql, const QList<BindVariable>& variables);

} // namespace platform
