/*
 * Answers questions about one field, fetching its attributes only when one is needed. An attribute
 * getter calls EnsureLoaded, which has the table load the metadata of all its fields, and
 * LoadFromRow then fills each field from its row. The id, the name and the picture record are set
 * during the build instead, so they do not depend on that load.
 */
#include "schema/ZYL_MetaDataField.h"

#include "foundation/L1DBMisc.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "schema/ZYL_MetaDataColumns.h"
#include "schema/ZYL_MetaDataResultRow.h"
#include "schema/ZYL_MetaDataTable.h"

namespace col = metadatacolumns;

bool TZylMetaData_ImageInfoForField::SameFormat(const QString& name) const
{
    return format_.compare(name, Qt::CaseInsensitive) == 0;
}

void TZylMetaData_ImageInfoForField::LoadFromDataset(platform::DataSet* dataset)
{
    format_ = col::text(dataset, "FORMAT");
    maxWidth_ = col::integer(dataset, "MAKS_BREDDE");
    maxHeight_ = col::integer(dataset, "MAKS_HOYDE");
}

TZylMetaData_Field::TZylMetaData_Field(TZylMetaData_Table* table, const QString& name)
    : table_(table), name_(name)
{
}

TZylMetaData_Field::~TZylMetaData_Field() = default;

// The loaded state belongs to the table, not the field, so the first getter called on one field
// also spares its sibling fields a load.
void TZylMetaData_Field::EnsureLoaded()
{
    if (!table_->FieldsLoaded())
        table_->LoadFieldMetadata();
}

QString TZylMetaData_Field::GetDisplayName() { EnsureLoaded(); return displayName_; }
int TZylMetaData_Field::GetDefaultWidth() { EnsureLoaded(); return defaultWidth_; }
QString TZylMetaData_Field::GetDataTypeName() { EnsureLoaded(); return dataTypeName_; }
platform::TFieldType TZylMetaData_Field::GetFieldType() { EnsureLoaded(); return fieldType_; }
int TZylMetaData_Field::GetDataLength() { EnsureLoaded(); return dataLength_; }
bool TZylMetaData_Field::GetIgnore() { EnsureLoaded(); return ignore_; }
bool TZylMetaData_Field::IsContextField() { EnsureLoaded(); return isContextField_; }
bool TZylMetaData_Field::GetIncludeInCopy() { EnsureLoaded(); return includeInCopy_; }
bool TZylMetaData_Field::GetMandatory() { EnsureLoaded(); return mandatory_; }
TEditCharCase TZylMetaData_Field::GetLetterCase() { EnsureLoaded(); return letterCase_; }
int TZylMetaData_Field::GetDefaultSearchKind() { EnsureLoaded(); return defaultSearchKind_; }
QString TZylMetaData_Field::GetPopupQuery() { EnsureLoaded(); return popupQuery_; }
int TZylMetaData_Field::GetPopupType() { EnsureLoaded(); return popupType_; }
QString TZylMetaData_Field::GetShortDescription() { EnsureLoaded(); return shortDescription_; }
int TZylMetaData_Field::GetSortNo() { EnsureLoaded(); return sortNo_; }

// Null unless the build found a picture row for the field; LoadFromRow never creates the record.
TZylMetaData_ImageInfoForField* TZylMetaData_Field::GetImageInfo()
{
    EnsureLoaded();
    return imageInfo_.get();
}

bool TZylMetaData_Field::HasDefaultWidth()
{
    return GetDefaultWidth() > 0;
}

bool TZylMetaData_Field::IsTextType()
{
    return IsTextFieldType(GetFieldType());
}

// The context test comes first, so a text field that is also a context field gets "(K)" and not
// "(%)".
QString TZylMetaData_Field::GetFieldKindSuffix()
{
    if (IsContextField())
        return QStringLiteral("(K)");
    if (IsTextType())
        return QStringLiteral("(%)");
    return {};
}

// A text field displayed as Navn becomes "Navn (%)"; without a suffix no trailing space is added.
QString TZylMetaData_Field::GetDisplayNameWithSuffix()
{
    const QString suffix = GetFieldKindSuffix();
    return suffix.isEmpty() ? GetDisplayName() : GetDisplayName() + u' ' + suffix;
}

// The field owns the record, so a pointer from an earlier call is no longer valid after this one.
TZylMetaData_ImageInfoForField* TZylMetaData_Field::CreateImageInfo()
{
    imageInfo_ = std::make_unique<TZylMetaData_ImageInfoForField>();
    return imageInfo_.get();
}

void TZylMetaData_Field::LoadFromRow(const TZylMetaDataResultRow& row)
{
    displayName_ = row.Text("DISPLAY_NAVN");
    defaultWidth_ = row.Integer("DEFAULT_BREDDE");
    dataTypeName_ = row.Text("DATA_TYPE");
    // Derived from the type name just read, so the name has to be assigned first.
    fieldType_ = L1FieldTypeNameToFieldType(dataTypeName_);
    dataLength_ = row.Integer("DATA_LENGDE");
    // Only the exact text 1 means ignored; an empty value leaves the field in use.
    ignore_ = row.Text("IGNORER") == u"1";
    isContextField_ = row.Boolean("ER_KONTEKST_FELT", false);
    includeInCopy_ = row.Boolean("INKLUDER_I_KOPIERING", false);
    mandatory_ = row.Boolean("ER_OBLIGATORISK", false);

    // The range is checked on the plain integer before the cast, so that letterCase_ holds one of
    // the three enum values.
    const int letterCase = row.Integer("BOKSTAV_TYPE");
    ZYL_ASSERT_MSG(letterCase >= ecNormal && letterCase <= ecLowerCase,
                   QStringLiteral("unknown charcase (BOKSTAV_TYPE)"));
    letterCase_ = TEditCharCase(letterCase);

    // Stored kinds 0 and 1 share the result 0, and the higher ones move down by one: 3 becomes 3 -
    // 1 = 2. The check before it keeps the result within 0 to 2.
    const int searchKind = row.Integer("DEFAULT_SOEKE_TYPE");
    ZYL_ASSERT_MSG(searchKind >= 0 && searchKind <= 3,
                   QStringLiteral("unknown default search type. (DEFAULT_SOEKE_TYPE)"));
    defaultSearchKind_ = searchKind <= 1 ? 0 : searchKind - 1;

    popupQuery_ = row.Text("POPUP_QUERY");
    popupType_ = row.Integer("POPUP_TYPE");
    ZYL_ASSERT(popupType_ >= 0 && popupType_ <= 2);
    shortDescription_ = row.Text("BESKRIVELSE_KORT");
    sortNo_ = row.Integer("SORTERINGSNR");
}
