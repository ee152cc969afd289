/*
 * Keeps what is known of one table and answers lookups of its fields, key, links and reports.
 * LoadFromDataset fills the table's own values from its row, AddField creates the fields, and
 * LoadFieldMetadata later fills their attributes from rows matched by field id. The table id must
 * be set before foreign keys are linked to it or its rows are taken, because both are found by
 * that id. Reports are loaded at the first request and then kept.
 */
#include "schema/ZYL_MetaDataTable.h"

#include "foundation/L1StringList.h"
#include "foundation/L1TraceBlock.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "schema/ZYL_MetaDataColumns.h"
#include "schema/ZYL_MetaDataField.h"
#include "schema/ZYL_MetaDataFieldRows.h"
#include "schema/ZYL_MetaDataForeignKey.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_Reports.h"

namespace col = metadatacolumns;

QString TZylMetaData_Key::GetFieldName(int index) const
{
    ZYL_ASSERT(index >= 0 && index < fieldNames_.size());
    return fieldNames_.at(index);
}

// Clears first, so a repeated load replaces the key instead of adding to it. The result has one
// field name, or none when the column is empty.
void TZylMetaData_Key::LoadFromDataset(platform::DataSet* dataset)
{
    fieldNames_.clear();
    const QString name = col::text(dataset, "PRIMAER_NOKKEL_FELT");
    if (!name.isEmpty())
        fieldNames_.append(name);
}

// The display name starts as the plain name, so a table that is only named still has something to
// show. The field rows are not used until LoadFieldMetadata, and must be alive then.
TZylMetaData_Table::TZylMetaData_Table(IZYLMetaData* metaData, const QString& name,
                                       TZylMetaDataFieldRows* fieldRows)
    : metaData_(metaData), fieldRows_(fieldRows), name_(name), displayName_(name), foreignKeys_(new TZylMetaData_ForeignKeys)
{
}

TZylMetaData_Table::~TZylMetaData_Table() = default;

zyl::Ref<IZylMetaData_ForeignKeys> TZylMetaData_Table::ForeignKeys() const
{
    return foreignKeys_;
}

void TZylMetaData_Table::LinkForeignKey(TZylMetaData_ForeignKey* key, TZylMetaData_Table* relatedTable)
{
    // Looking up a new id inserts an empty entry, which the next lines fill. The map key is the id
    // as decimal text, 42 as "42", and GetForeignKeysToRelatedTable must build it the same way.
    zyl::Ref<IZylMetaData_ForeignKeys>& entry = relatedTableKeys_[QString::number(relatedTable->TableID())];
    if (!entry)
        entry = zyl::Ref<IZylMetaData_ForeignKeys>(new TZylMetaData_ForeignKeys);
    entry->Add(key);
    foreignKeys_->Add(key);
}

TZylMetaData_Field* TZylMetaData_Table::GetField(int index) const
{
    ZYL_ASSERT(index >= 0 && index < int(fields_.size()));
    return fields_[size_t(index)].get();
}

TZylMetaData_Field* TZylMetaData_Table::FindFieldByID(int fieldId) const
{
    for (const auto& field : fields_)
        if (field->FieldID() == fieldId)
            return field.get();
    return nullptr;
}

// Ignores case and gives the first match, or null. The foreign key load relies on the null to
// raise its own error.
TZylMetaData_Field* TZylMetaData_Table::FindFieldByName(const QString& name) const
{
    for (const auto& field : fields_)
        if (field->Name().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TZylMetaData_Field* TZylMetaData_Table::MustFindFieldByName(const QString& name) const
{
    TZylMetaData_Field* field = FindFieldByName(name);
    if (!field)
        ZylInternalError(QStringLiteral("Forventet å finne feltet: %1 i tabellen: %2, men gjorde det ikke").arg(name, name_),
                         QStringLiteral("TZylMetaData_Table.MustFindFieldByName"));
    return field;
}

TZylMetaData_Field* TZylMetaData_Table::GetSinglePrimaryKeyField() const
{
    // Null in two cases: the key has no field, or it names a field that this table does not have.
    return key_.GetFieldCount() == 1 ? FindFieldByName(key_.GetFieldName(0)) : nullptr;
}

TZylMetaData_Field* TZylMetaData_Table::MustGetSinglePrimaryKeyField(const QString& place) const
{
    TZylMetaData_Field* field = GetSinglePrimaryKeyField();
    if (!field)
        ZylInternalError(QStringLiteral("Systemet krever at det er en primærnøkkel bestående av ett felt i tabellen: ")
                             + name_ + QStringLiteral(" men dette var ikke tilfelle"),
                         place);
    return field;
}

QString TZylMetaData_Table::PrimaryKeyFieldName() const
{
    return MustGetSinglePrimaryKeyField(QStringLiteral("TZylMetaData_Table.PrimaryKeyFieldName"))->Name();
}

zyl::Ref<IZylDBServices> TZylMetaData_Table::GetDBServices() const
{
    zyl::Ref<IZylDBServices> services = metaData_->GetDBServices();
    ZYL_ASSERT(services);
    return services;
}

zyl::Ref<IZylReportsForObjectType> TZylMetaData_Table::GetReports()
{
    if (!reports_) {
        const zyl::Ref<IZylReportsForObjectType> reports = CreateReportsForObjectType(this);
        reports->Load();
        // Stored only after Load has returned, so a load that raises is tried again at the next
        // call.
        reports_ = reports;
    }
    return reports_;
}

// Without a schema the whole stored name is compared, prefix included. A table stored as "A.B"
// with schema "A" matches ("B", "A") and ("A.B", ""), but not ("B", "").
bool TZylMetaData_Table::SameName(const QString& name, const QString& schema) const
{
    if (schema.isEmpty())
        return name_.compare(name, Qt::CaseInsensitive) == 0;
    return GetNameWithoutSchema().compare(name, Qt::CaseInsensitive) == 0
        && schema_.compare(schema, Qt::CaseInsensitive) == 0;
}

QString TZylMetaData_Table::GetNameWithoutSchema() const
{
    // Cuts at the first dot: "A.B.C" gives "B.C".
    const qsizetype dot = name_.indexOf(u'.');
    return dot < 0 ? name_ : name_.mid(dot + 1);
}

// The schema column wins over a prefix in the name: "A.B" with schema "S" gives "S.B".
QString TZylMetaData_Table::GetSQLName() const
{
    if (schema_.isEmpty())
        throw Exception(QStringLiteral("Mangler skjema-prefiks på tabellen: ") + name_);
    return schema_ + u'.' + GetNameWithoutSchema();
}

// Does not raise for a missing schema as GetSQLName does, so it can be used in error and trace
// texts.
QString TZylMetaData_Table::GetQualifiedName() const
{
    return schema_.isEmpty() ? name_ : GetSQLName();
}

QString TZylMetaData_Table::GetObjectTypeKey() const
{
    return QStringLiteral("ObjectType:") + GetQualifiedName();
}

// A null reference, not an empty list, when no key links the two tables.
zyl::Ref<IZylMetaData_ForeignKeys> TZylMetaData_Table::GetForeignKeysToRelatedTable(
    const TZylMetaData_Table* relatedTable) const
{
    return relatedTableKeys_.value(QString::number(relatedTable->TableID()));
}

// Appends to strings without clearing it and returns how many lines this call added, not the
// total. Each line carries its layout id as its object.
int TZylMetaData_Table::GetSearchLayouts(TStringList* strings) const
{
    ZYL_ASSERT(strings);
    const std::unique_ptr<platform::DataSet> dataset = GetDBServices()->OpenDataSet(
        QStringLiteral("SELECT SOEKE_OPPSETT_ID, NAVN FROM SKJEMA__SOEKE_OPPSETT WHERE TYPE_ID=")
        + QString::number(tableId_));
    int count = 0;
    for (; !dataset->eof(); dataset->next(), ++count)
        strings->addObject(col::text(dataset.get(), "NAVN"), qint64(col::integer(dataset.get(), "SOEKE_OPPSETT_ID")));
    return count;
}

void TZylMetaData_Table::SetDefaultFieldLayoutID(int layoutId)
{
    setDefaultLayoutColumn("DEFAULT_FELT_OPPSETT_ID", layoutId, defaultFieldLayoutId_);
}

void TZylMetaData_Table::SetDefaultSearchLayoutID(int layoutId)
{
    setDefaultLayoutColumn("DEFAULT_SOEKE_OPPSETT_ID", layoutId, defaultSearchLayoutId_);
}

// The column name becomes part of the statement text, so callers pass fixed literals.
void TZylMetaData_Table::setDefaultLayoutColumn(const char* column, int layoutId, int& stored)
{
    // An unchanged id costs no statement.
    if (layoutId == stored)
        return;
    GetDBServices()->ExecSQL(QStringLiteral("UPDATE %1 SET %2=%3 WHERE %4=%5")
                                 .arg(QStringLiteral("MA_SKJEMA__TABELL"), QLatin1String(column))
                                 .arg(layoutId)
                                 .arg(QStringLiteral("TABELL_ID"))
                                 .arg(tableId_),
                             true);
    // Reached only when the update did not raise, so a failed write leaves the old id in memory.
    stored = layoutId;
}

// Null means that no search field is named; a name that matches no field is an internal error
// instead.
TZylMetaData_Field* TZylMetaData_Table::GetPrimarySearchField() const
{
    return primarySearchFieldName_.isEmpty() ? nullptr : MustFindFieldByName(primarySearchFieldName_);
}

TZylMetaData_Field* TZylMetaData_Table::AddField(const QString& name)
{
    // Each field has its own allocation, so pointers handed out earlier stay valid when the vector
    // grows.
    fields_.push_back(std::make_unique<TZylMetaData_Field>(this, name));
    return fields_.back().get();
}

void TZylMetaData_Table::LoadFieldMetadata()
{
    const TL1TraceBlock trace(QStringLiteral("Leser felt-metadata for tabell: ") + GetQualifiedName());
    // Set first: a load that fails is not tried again.
    fieldsLoaded_ = true;
    ZYL_ASSERT(fieldRows_);
    fieldRows_->TakeRowsOfTable(this, [this](const TZylMetaDataResultRow& row) {
        // The fields must already exist with their ids: a row never creates one, and a row for an
        // unknown id is an internal error.
        TZylMetaData_Field* field = FindFieldByID(row.Integer("FELT_ID"));
        if (!field)
            ZylInternalError(QStringLiteral("Felt under innlesing av tabell: ") + GetQualifiedName()
                             + QStringLiteral(" ble ikke funnet"));
        field->LoadFromRow(row);
    });
}

void TZylMetaData_Table::LoadFromDataset(platform::DataSet* dataset)
{
    tableId_ = col::integer(dataset, "TABELL_ID");
    name_ = col::text(dataset, "NAVN");
    displayName_ = col::text(dataset, "DISPLAY_NAVN");
    if (displayName_.isEmpty())
        displayName_ = name_;
    // Kept one lower than the column: 1 becomes 0, and NULL, read as 0, becomes -1.
    tableKind_ = col::integer(dataset, "TABELL_TYPE") - 1;
    const QString normalisation = col::text(dataset, "NORMALISERING");
    // Any text other than empty or "0" counts as normalised.
    normalised_ = !normalisation.isEmpty() && normalisation != u"0";
    defaultFieldLayoutId_ = col::integer(dataset, "DEFAULT_FELT_OPPSETT_ID");
    defaultSearchLayoutId_ = col::integer(dataset, "DEFAULT_SOEKE_OPPSETT_ID");
    viewerTabTitle_ = col::text(dataset, "OBJEKTVISER_FLAPP_TITTEL");
    if (viewerTabTitle_.isEmpty())
        viewerTabTitle_ = QStringLiteral("Objektvisning");
    key_.LoadFromDataset(dataset);
    categoryId_ = col::integer(dataset, "KATEGORI_ID");
    listQuery_ = col::text(dataset, "LISTE_QUERY");
    sequenceName_ = col::text(dataset, "SEKVENS");
    schema_ = col::text(dataset, "SKJEMA");
    // Falls back on the prefix: "A.B" without a schema gives "A". With no dot either, the schema
    // stays empty and GetSQLName raises.
    if (schema_.isEmpty() && name_.contains(u'.'))
        schema_ = name_.left(name_.indexOf(u'.'));
    bool isNumber = false;
    // Read as text so that a missing number differs from 0: " 7 " gives 7 and "0" gives 0, but
    // empty text or one that is no integer gives kUnsortedSortNo.
    sortNo_ = col::text(dataset, "SORTERINGSNR").trimmed().toInt(&isNumber);
    if (!isNumber)
        sortNo_ = kUnsortedSortNo;
    shortDescription_ = col::text(dataset, "BESKRIVELSE_KORT");
    primarySearchFieldName_ = col::text(dataset, "PRIMAER_SOEKE_FELT");
}
