#pragma once
// One field of a metadata table. Id, name and table are known from the build; the
// other attributes are read, for all fields of the table at once, the first time
// any of them is asked for.

#include "platform/FieldType.h"

#include <QString>

#include <memory>

namespace platform {
class DataSet;
}

class TZylMetaData_Table;
class TZylMetaDataResultRow;

// The editor letter case of a field.
enum TEditCharCase { ecNormal = 0, ecUpperCase = 1, ecLowerCase = 2 };

// The picture format of a field that holds pictures.
class TZylMetaData_ImageInfoForField {
public:
    QString Format() const { return format_; }
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    // Case-insensitive.
    bool SameFormat(const QString& name) const;
    void LoadFromDataset(platform::DataSet* dataset);

private:
    QString format_;
    int maxWidth_ = 0;
    int maxHeight_ = 0;
};

class TZylMetaData_Field {
public:
    TZylMetaData_Field(TZylMetaData_Table* table, const QString& name);
    ~TZylMetaData_Field();
    TZylMetaData_Field(const TZylMetaData_Field&) = delete;
    TZylMetaData_Field& operator=(const TZylMetaData_Field&) = delete;

    // Known from the build; asking for them loads nothing.
    int FieldID() const { return fieldId_; }
    void SetFieldID(int id) { fieldId_ = id; }
    QString Name() const { return name_; }
    TZylMetaData_Table* Table() const { return table_; }

    // Each loads the table's field metadata first.
    QString GetDisplayName();
    int GetDefaultWidth();
    QString GetDataTypeName();
    platform::TFieldType GetFieldType();
    int GetDataLength();
    bool GetIgnore();
    bool IsContextField();
    bool GetIncludeInCopy();
    bool GetMandatory();
    TEditCharCase GetLetterCase();
    // 0 for the stored kinds 0 and 1, 1 for 2, 2 for 3.
    int GetDefaultSearchKind();
    QString GetPopupQuery();
    // 0 plain text, 1 lookup pick list (shows TEKST, stores ID), 2 pick list of TEKST values.
    int GetPopupType();
    QString GetShortDescription();
    int GetSortNo();
    // None when the field holds no pictures.
    TZylMetaData_ImageInfoForField* GetImageInfo();

    bool HasDefaultWidth();
    bool IsTextType();
    // "(K)" for a context field, else "(%)" for a text field, else empty.
    QString GetFieldKindSuffix();
    QString GetDisplayNameWithSuffix();

    void EnsureLoaded();
    // Replaces the picture record with a new, empty one.
    TZylMetaData_ImageInfoForField* CreateImageInfo();
    // Reads the attributes from a row of the field query.
    void LoadFromRow(const TZylMetaDataResultRow& row);

private:
    TZylMetaData_Table* table_;
    int fieldId_ = 0;
    QString name_;
    QString displayName_;
    int defaultWidth_ = 0;
    QString dataTypeName_;
    platform::TFieldType fieldType_ = platform::ftUnknown;
    int dataLength_ = 0;
    bool ignore_ = false;
    bool isContextField_ = false;
    bool includeInCopy_ = false;
    bool mandatory_ = false;
    TEditCharCase letterCase_ = ecNormal;
    int defaultSearchKind_ = 0;
    QString popupQuery_;
    int popupType_ = 0;
    QString shortDescription_;
    int sortNo_ = 0;
    std::unique_ptr<TZylMetaData_ImageInfoForField> imageInfo_;
};
