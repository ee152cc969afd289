#pragma once
// Integer conversions that refuse what is not an integer (EConvertError naming the
// value) instead of quietly giving 0.

#include <QString>
#include <QVariant>

int ZylStrToInt(const QString& text);
// The same for hexadecimal digits without prefix.
int ZylHexStrToInt(const QString& text);
// Whole numbers of any numeric type, and texts of whole numbers, within int's range.
int ZylVariantToInteger(const QVariant& value);
