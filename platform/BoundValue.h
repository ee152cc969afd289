#pragma once
// One value bound to a `$n` parameter of a statement, with the variable type it was
// declared with (which decides how it travels to the server).

#include "platform/FieldType.h"

#include <QVariant>

namespace platform {

struct BoundValue {
    QVariant value;                 // a null QVariant binds SQL NULL
    int variableType = otUnspecified;
};

} // namespace platform
