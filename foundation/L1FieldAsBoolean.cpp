#include "foundation/L1DBMisc.h"

#include "foundation/ZYL_Errors.h"
#include "platform/Field.h"

bool L1FieldAsBoolean(const platform::Field* field, bool defaultValue) {
    ZYL_ASSERT(field != nullptr);
    if (field->isNull())
        return defaultValue;
    const QString text = field->asString();
    if (text == QStringLiteral("0"))
        return false;
    if (text == QStringLiteral("1"))
        return true;
    throw Exception(QStringLiteral("Forventet boolsk verdi (av type streng) i feltet: ") + field->fieldName()
                    + QStringLiteral(", men verdien var: ") + text);
}
