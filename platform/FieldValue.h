#pragma once
// How a dataset field stores and reads values: a value given to a field is kept in
// the field's own type (so a wrong value fails when it is typed, not when the row is
// written), and read back in any of the forms callers ask for. NULL reads as "",
// 0, false or an invalid date; an empty text stored into a field is NULL, as in
// Oracle. Texts typed by users may use a decimal comma and day-first dates.

#include "platform/FieldType.h"

#include <QDateTime>
#include <QVariant>

namespace platform {

// The value converted to the type a field of `type` keeps; raises EConvertError
// naming the value when it does not fit.
QVariant fieldStorageValue(TFieldType type, const QVariant& value);

// Reading a stored value; each raises EConvertError when the value has no such form.
bool variantAsBoolean(const QVariant& value);
QDateTime variantAsDateTime(const QVariant& value);

} // namespace platform
