#pragma once
// Reading the columns of the metadata queries' current row, with the metadata's rules
// for NULL: Oracle does not tell NULL from '', so both read as empty text or 0.

#include <QString>

namespace platform {
class DataSet;
class Field;
}

namespace metadatacolumns {

// The column of the current row; raises naming an unknown column. Found again at the
// place it had in the dataset asked before, so reading many rows of one dataset does not
// search its columns for every value.
platform::Field* field(platform::DataSet* dataset, const char* column);

QString text(platform::DataSet* dataset, const char* column);
// 0 (or the default) for NULL.
int integer(platform::DataSet* dataset, const char* column, int defaultValue = 0);
bool isEmpty(platform::DataSet* dataset, const char* column);

} // namespace metadatacolumns
