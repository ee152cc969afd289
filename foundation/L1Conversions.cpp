/*
 * Converts between booleans, text and variants by fixed rules, without keeping any state.
 */
#include "foundation/L1Utils.h"

#include "foundation/ZYL_Errors.h"

#include <QVariant>

QString BoolToZeroOne(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString IfThenStr(bool condition, const QString& whenTrue, const QString& whenFalse) {
    return condition ? whenTrue : whenFalse;
}

bool VarHasValue(const QVariant& value) {
    return value.isValid() && !value.isNull();
}

bool VarIsOne(const QVariant& value) {
    if (!VarHasValue(value))
        return false;
    // Text must be exactly "1": the string "1.0" is not one, though the number 1.0 is.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return value.toString() == QStringLiteral("1");
    // A number is compared as a number, as a Variant compares with a string.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && number == 1.0;
}

// Case is ignored but blanks are not trimmed, so "Yes" is read and " yes" is refused. A refused
// text also leaves value false, so only the return value tells it from "no".
bool TryStrToBoolean(const QString& text, bool& value) {
    const QString upper = text.toUpper();
    value = false;
    if (upper == QStringLiteral("YES") || upper == QStringLiteral("TRUE") || upper == QStringLiteral("1")) {
        value = true;
        return true;
    }
    return upper == QStringLiteral("NO") || upper == QStringLiteral("FALSE") || upper == QStringLiteral("0");
}

// For callers without a fallback: unreadable text, the empty one included, throws.
bool StrToBoolean(const QString& text) {
    bool value = false;
    if (!TryStrToBoolean(text, value))
        throw Exception(QStringLiteral("Couldn't cast ") + text + QStringLiteral(" to boolean."));
    return value;
}
