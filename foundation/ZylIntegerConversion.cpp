/*
 * Converts decimal text, hexadecimal text and variants to int, throwing EConvertError for what
 * does not fit. Wider values pass inIntRange before they are narrowed, so none is cut off
 * silently.
 */
#include "foundation/ZylIntegerConversion.h"

#include "foundation/ZYL_Errors.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void notAnInteger(const QString& shown) {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(shown));
}

// Takes long double so that integer and floating callers share one test; both limits are included.
bool inIntRange(long double v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

} // namespace

int ZylStrToInt(const QString& text) {
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    if (!ok || !inIntRange(v))
        notAnInteger(text);
    return int(v);
}

// Hex digits are read as a plain number, not a bit pattern: 7FFFFFFF passes, FFFFFFFF is
// 4294967295 and is refused.
int ZylHexStrToInt(const QString& text) {
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok, 16);
    if (!ok || !inIntRange(v))
        notAnInteger(QLatin1Char('$') + text);
    return int(v);
}

int ZylVariantToInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::LongLong: {
        // Read straight, without a detour through text; the same error as the text's.
        const long long v = value.toLongLong();
        if (!inIntRange(v))
            notAnInteger(value.toString());
        return int(v);
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double v = value.toDouble();
        // Fractions are refused, not rounded: 3.0 gives 3, 3.5 throws, as do infinities and NaN.
        if (!std::isfinite(v) || std::trunc(v) != v || !inIntRange(v))
            notAnInteger(value.toString());
        return int(v);
    }
    default:
        // Other integer types and texts alike: their text is checked digit by digit.
        return ZylStrToInt(value.toString());
    }
}
