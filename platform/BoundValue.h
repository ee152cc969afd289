#pragma once
// One value bound to a `$n` parameter of a statement, with the variable type it was
// declared with (which decides how it travels to the server).

#include "platform/FieldType.h"

#include <QString>
#include <QVariant>

#include <utility>

namespace platform {

struct BoundValue {
    BoundValue(QVariant v = {}, int type = otUnspecified, QString from = {})
        : value(std::move(v)), variableType(type), name(std::move(from)) {}

    QVariant value;                 // a null QVariant binds SQL NULL
    int variableType = otUnspecified;
    QString name;                   // the variable, column or argument, for messages
};

} // namespace platform
