#include "schema/ZYL_MetaDataColumns.h"

#include "foundation/ZylIntegerConversion.h"
#include "platform/DataSet.h"
#include "platform/Field.h"

namespace metadatacolumns {

QString text(platform::DataSet* dataset, const char* column)
{
    return dataset->fieldByName(QLatin1String(column))->asString();
}

int integer(platform::DataSet* dataset, const char* column, int defaultValue)
{
    const platform::Field* field = dataset->fieldByName(QLatin1String(column));
    return field->isNull() ? defaultValue : ZylVariantToInteger(field->value());
}

bool isEmpty(platform::DataSet* dataset, const char* column)
{
    return text(dataset, column).isEmpty();
}

} // namespace metadatacolumns
