/*
 * Turns a QVariant into an integer, a floating-point number or text, choosing the conversion by
 * its stored type. Null is answered before any conversion is tried. The two numeric readers hand a
 * failed conversion to throwNotA, which quotes the value through variantAsString; that function
 * never calls throwNotA, so the error path cannot loop.
 */
#include "platform/VariantConvert.h"

#include "platform/Exception.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace platform {

long long variantAsInteger(const QVariant& value) {
    if (value.isNull()) return 0;
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::Double: case QMetaType::Float: {
        const double d = value.toDouble();
        // Only a finite whole number passes: 3.0 gives 3, 3.5 raises. The limit lies just under
        // 2^63 (about 9.223e18), beyond which the cast would be undefined.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return (long long)d;
        throwNotA(value, "et gyldig heltall");
    }
    case QMetaType::QString: {
        const long long n = value.toString().trimmed().toLongLong(&ok);
        if (!ok) throwNotA(value, "et gyldig heltall");
        return n;
    }
    default: {
        const long long n = value.toLongLong(&ok);
        if (!ok) throwNotA(value, "et gyldig heltall");
        return n;
    }
    }
}

double variantAsFloat(const QVariant& value) {
    if (value.isNull()) return 0;
    bool ok = false;
    double d = 0;
    if (value.typeId() == QMetaType::QString) {
        QString t = value.toString().trimmed();
        // Every comma changes, so "1,5" reads as 1.5, but "1.234,5" becomes "1.234.5" and raises.
        t.replace(u',', u'.');   // users type a decimal comma
        d = t.toDouble(&ok);
    } else {
        d = value.toDouble(&ok);
    }
    if (!ok) throwNotA(value, "et gyldig tall");
    return d;
}

QString variantAsString(const QVariant& value) {
    if (value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
        // The fewest digits that read back as the same double: 0.1 gives "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

void throwNotA(const QVariant& v, const char* what) {
    throw EConvertError(QStringLiteral("'%1' er ikke %2").arg(variantAsString(v), QLatin1String(what)));
}

} // namespace platform
