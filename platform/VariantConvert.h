#pragma once
// Reading a database value as integer, number or text the way the program expects:
// NULL gives 0 or "", a value that is no number raises EConvertError naming it
// (never a silent 0).

#include <QString>
#include <QVariant>

namespace platform {

long long variantAsInteger(const QVariant& value);
double variantAsFloat(const QVariant& value);
QString variantAsString(const QVariant& value);
// Raises EConvertError: "'<value>' er ikke <what>".
[[noreturn]] void throwNotA(const QVariant& value, const char* what);

} // namespace platform
