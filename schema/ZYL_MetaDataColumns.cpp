/*
 * Reads typed values from a dataset's current row; text and integer both go through field, which
 * remembers per thread where each column was last found.
 */
#include "schema/ZYL_MetaDataColumns.h"

#include "foundation/ZylIntegerConversion.h"
#include "platform/DataSet.h"
#include "platform/Field.h"

#include <QHash>

namespace metadatacolumns {

platform::Field* field(platform::DataSet* dataset, const char* column)
{
    // By the column's text (the callers' literals): its place in the dataset last asked.
    thread_local QHash<const char*, int> places;
    const QLatin1String name(column);
    const int place = places.value(column, -1);
    // The remembered place is only a hint, since another query may have fewer columns or a
    // different order. It is used when it is in range and the name there matches; otherwise the
    // column is searched by name and its new place stored.
    if (place >= 0 && place < dataset->fieldCount()
        && dataset->field(place)->fieldName().compare(name, Qt::CaseInsensitive) == 0)
        return dataset->field(place);
    platform::Field* found = dataset->fieldByName(name);
    places.insert(column, found->index());
    return found;
}

QString text(platform::DataSet* dataset, const char* column)
{
    return field(dataset, column)->asString();
}

int integer(platform::DataSet* dataset, const char* column, int defaultValue)
{
    const platform::Field* found = field(dataset, column);
    return found->isNull() ? defaultValue : ZylVariantToInteger(found->value());
}

bool isEmpty(platform::DataSet* dataset, const char* column)
{
    return text(dataset, column).isEmpty();
}

} // namespace metadatacolumns
