#pragma once
// A declared `:name` variable of a query or dataset: its type code and value.

#include "platform/FieldType.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace platform {

struct BindVariable {
    QString name;                  // without the colon, as declared
    int type = otString;
    QVariant value;
    QString typeName;              // the database type of an object or collection
};

// Index of the variable by name, ignoring case and a leading colon; -1 when absent.
int findBindVariable(const QList<BindVariable>& variables, const QString& name);

} // namespace platform
