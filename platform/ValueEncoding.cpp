/*
 * Turns a bound Qt variant into a PostgreSQL parameter: a type OID plus its bytes, or a typed
 * null. encodeValue takes the declared type, or derives one from the value when none is declared,
 * deals with empty values and passes the rest to the helper for that type. Values travel as text
 * except byte data, which is flagged binary. plpgsqlTypeName names the same OIDs for PL/pgSQL, and
 * no state is kept between calls.
 */
#include "platform/ValueEncoding.h"

#include "platform/Exception.h"
#include "platform/PgTypeOids.h"
#include "platform/VariantConvert.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <limits>

namespace platform {

namespace {

using namespace pgtype;

int typeOfValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool: return otPLSQLBoolean;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return otInteger;
    case QMetaType::Double: case QMetaType::Float: return otFloat;
    case QMetaType::QDate: case QMetaType::QDateTime: return otDate;
    case QMetaType::QByteArray: return otBLOB;
    // An invalid variant lands here too, so encodeValue sends it as a null of unspecified type.
    default: return otString;
    }
}

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

EncodedValue integerValue(const QVariant& v) {
    // Oracle rounds a number stored into an integer.
    const bool fractional = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
    // Only doubles and floats are rounded here (2.5 gives 3); text goes through variantAsInteger.
    const long long n = fractional ? qRound64(variantAsFloat(v)) : variantAsInteger(v);
    // 2147483647 still goes as kInt4, 2147483648 as kInt8.
    const bool small = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    return {small ? kInt4 : kInt8, QByteArray::number(n)};
}

EncodedValue floatValue(const QVariant& v) {
    // The fewest digits that read back as the same double, so 0.1 is sent as 0.1 without binary
    // noise.
    return {kNumeric, QString::number(variantAsFloat(v), 'g', QLocale::FloatingPointShortest).toLatin1()};
}

EncodedValue dateValue(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return {kTimestamp, v.toDate().toString(Qt::ISODate).toLatin1()};
    if (v.typeId() == QMetaType::QDateTime)
        return {kTimestamp, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1()};
    return {kTimestamp, v.toString().trimmed().toUtf8()};   // the server reads day-first text
}

EncodedValue booleanValue(const QVariant& v) {
    // Text is left for the server to interpret, since QVariant::toBool would take "no" or "f" as
    // true.
    if (isText(v)) return {kBool, v.toString().trimmed().toUtf8()};
    return {kBool, v.toBool() ? QByteArray("t") : QByteArray("f")};
}

} // namespace

EncodedValue encodeValue(const BoundValue& bound) {
    const QVariant& v = bound.value;
    const int type = bound.variableType != otUnspecified ? bound.variableType : typeOfValue(v);
    if (isText(v) && type != otBLOB && type != otBFile && v.toString().contains(QChar(0)))
        throw Exception(QStringLiteral("Verdien av %1 inneheld eit NUL-teikn, som databasen ikkje kan lagre i tekst")
                            .arg(bound.name.isEmpty() ? QStringLiteral("ein parameter") : bound.name));
    // Empty text counts as null, as in Oracle; the byte types test isNull themselves, so there it
    // stays a zero-length value.
    const bool empty = v.isNull() || (isText(v) && v.toString().isEmpty());
    auto nullOf = [](Oid t) { EncodedValue e; e.type = t; e.isNull = true; return e; };
    switch (type) {
    case otInteger:
        if (empty) return nullOf(kInt4);
        return integerValue(v);
    case otFloat:
        if (empty) return nullOf(kNumeric);
        return floatValue(v);
    case otDate:
        if (empty) return nullOf(kTimestamp);
        return dateValue(v);
    case otPLSQLBoolean:
        if (empty) return nullOf(kBool);
        return booleanValue(v);
    case otBLOB: case otBFile: {
        if (v.isNull()) return nullOf(kBytea);
        EncodedValue e{kBytea, v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8()};
        e.binary = true;
        return e;
    }
    default:
        // OID 0 lets the server infer the parameter's type from its context.
        if (empty) return nullOf(0);
        return {0, v.toString().toUtf8()};
    }
}

QString plpgsqlTypeName(Oid type) {
    switch (type) {
    case kBool: return QStringLiteral("boolean");
    case kBytea: return QStringLiteral("bytea");
    case kInt4: return QStringLiteral("integer");
    case kInt8: return QStringLiteral("bigint");
    case kNumeric: return QStringLiteral("numeric");
    case kTimestamp: return QStringLiteral("timestamp(0)");
    // Also the answer for OID 0, the unspecified type.
    default: return QStringLiteral("text");
    }
}

} // namespace platform
