/*
 * Converts between the forms callers use and the type a field keeps. fieldStorageValue works on
 * the way in and picks a conversion by field type; variantAsBoolean and variantAsDateTime serve
 * both that path and later reads, so a text means the same in each.
 */
#include "platform/FieldValue.h"

#include "platform/Exception.h"
#include "platform/VariantConvert.h"

#include <QStringList>
#include <limits>

namespace platform {

namespace {

QDateTime parseDateTime(const QString& text) {
    // ISO as the server writes it, and the day-first forms users type.
    static const QStringList formats = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),    QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("d.M.yyyy H:mm:ss"),    QStringLiteral("d.M.yyyy H:mm"),
        QStringLiteral("d.M.yyyy"),
    };
    const QString t = text.trimmed();
    for (const QString& f : formats) {
        // The whole text must match a format: "2024-05-01 10:30" fails the two with seconds and is
        // taken by the third, while "1.5.2024" falls through to the last and gets midnight as its
        // time.
        const QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid()) return d;
    }
    return {};
}

long long integerInRange(const QVariant& value, long long low, long long high) {
    const long long n = variantAsInteger(value);
    // The check is made in 64 bits, before the caller narrows to int: 40000 for ftSmallint is
    // above 32767 and raises instead of wrapping.
    if (n < low || n > high) throwNotA(value, "et heltall innenfor feltets område");
    return n;
}

} // namespace

bool variantAsBoolean(const QVariant& value) {
    if (value.isNull()) return false;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::QString: {
        const QString t = value.toString().trimmed().toLower();
        static const QStringList yes = {"t", "true", "1", "y", "yes", "j", "ja"};
        // The empty entry makes a blank text false, like NULL. A text in neither list, such as
        // "2", raises.
        static const QStringList no = {"f", "false", "0", "n", "no", "nei", ""};
        if (yes.contains(t)) return true;
        if (no.contains(t)) return false;
        throwNotA(value, "en gyldig sannhetsverdi");
    }
    default: return variantAsFloat(value) != 0;
    }
}

QDateTime variantAsDateTime(const QVariant& value) {
    if (value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime();
    case QMetaType::QDate: return value.toDate().startOfDay();
    case QMetaType::QString: {
        const QDateTime d = parseDateTime(value.toString());
        if (!d.isValid()) throwNotA(value, "en gyldig dato");
        return d;
    }
    default: throwNotA(value, "en gyldig dato");
    }
}

QVariant fieldStorageValue(TFieldType type, const QVariant& value) {
    // A text is looked at in place: filling many rows copies none to ask.
    if (value.isNull()
        || (value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->isEmpty()))
        return {};
    // Null and empty text have returned by now, so ftBoolean keeps NULL apart from false.
    switch (type) {
    case ftSmallint:
        return int(integerInRange(value, std::numeric_limits<short>::min(), std::numeric_limits<short>::max()));
    case ftInteger: case ftWord: case ftAutoInc:
        return int(integerInRange(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    case ftLargeint: return variantAsInteger(value);
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return variantAsFloat(value);
    case ftBoolean: return variantAsBoolean(value);
    // ftDate drops the time of day; the types on the next line keep it.
    case ftDate: return variantAsDateTime(value).date();
    case ftDateTime: case ftTimeStamp: return variantAsDateTime(value);
    case ftBlob: case ftBytes: case ftVarBytes: case ftGraphic: case ftOraBlob: case ftTypedBinary:
        return value.typeId() == QMetaType::QByteArray ? value : QVariant(variantAsString(value).toUtf8());
    // A text is kept as given: filling many rows converts nothing.
    default: return value.typeId() == QMetaType::QString ? value : QVariant(variantAsString(value));
    }
}

} // namespace platform
