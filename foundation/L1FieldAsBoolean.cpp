/*
 * Reads flag values as Booleans. The field version only takes out the value and the name and
 * passes them on, so both accept the same texts and raise the same message.
 */
#include "foundation/L1DBMisc.h"

#include "foundation/ZYL_Errors.h"
#include "platform/Field.h"
#include "platform/VariantConvert.h"

bool L1FieldAsBoolean(const platform::Field* field, bool defaultValue) {
    ZYL_ASSERT(field != nullptr);
    return L1ValueAsBoolean(field->value(), field->fieldName(), defaultValue);
}

bool L1ValueAsBoolean(const QVariant& value, QAnyStringView fieldName, bool defaultValue) {
    if (value.isNull())
        return defaultValue;
    // Compared as exact text, so a number whose text is "1" passes, while "Y", " 1" or an empty
    // text that is not null raises.
    const QString text = platform::variantAsString(value);
    if (text == QStringLiteral("0"))
        return false;
    if (text == QStringLiteral("1"))
        return true;
    throw Exception(QStringLiteral("Forventet boolsk verdi (av type streng) i feltet: ") + fieldName.toString()
                    + QStringLiteral(", men verdien var: ") + text);
}
