#pragma once
// Field routines shared by the metadata model and the editors: flag fields read as
// Booleans, and the dataset field type of an Oracle type name.

#include "platform/FieldType.h"

#include <QAnyStringView>
#include <QString>
#include <QVariant>

namespace platform {
class Field;
}

// "0" is false and "1" true; NULL gives the default; any other text raises naming the field.
bool L1FieldAsBoolean(const platform::Field* field, bool defaultValue);
// The same for a value read without a dataset; the field's name goes into the message.
bool L1ValueAsBoolean(const QVariant& value, QAnyStringView fieldName, bool defaultValue);

// The field type of an Oracle type name (any case); an unknown name raises.
platform::TFieldType L1FieldTypeNameToFieldType(const QString& typeName);

// Whether fields of the type take text search.
bool IsTextFieldType(platform::TFieldType type);
