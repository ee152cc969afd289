#include "schema/ZYL_MetaDataResultRow.h"

#include "foundation/L1DBMisc.h"
#include "foundation/ZylIntegerConversion.h"
#include "platform/Exception.h"
#include "platform/VariantConvert.h"

int TZylMetaDataResult::Column(const char* column) const
{
    // A read has few columns: the literal's address finds its place after the first row.
    for (const auto& [name, place] : places_)
        if (name == column)
            return place;
    const int place = result_.columnIndex(QLatin1String(column));
    if (place < 0)
        throw platform::Exception(QStringLiteral("Feltet %1 finnes ikke").arg(QLatin1String(column)));
    places_.emplace_back(column, place);
    return place;
}

QVariant TZylMetaDataResultRow::Value(const char* column) const
{
    return read_.Result().value(row_, read_.Column(column));
}

QString TZylMetaDataResultRow::Text(const char* column) const
{
    return platform::variantAsString(Value(column));
}

int TZylMetaDataResultRow::Integer(const char* column, int defaultValue) const
{
    const QVariant value = Value(column);
    return value.isNull() ? defaultValue : ZylVariantToInteger(value);
}

bool TZylMetaDataResultRow::Boolean(const char* column, bool defaultValue) const
{
    // The callers' names are the columns' names as the program shows them.
    return L1ValueAsBoolean(Value(column), QLatin1StringView(column), defaultValue);
}
