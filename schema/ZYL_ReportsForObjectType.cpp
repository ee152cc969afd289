// The reports of one table with their formats, read from the report catalogue.
#include "schema/ZYL_Reports.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_SQLText.h"

#include <QList>

#include <memory>

namespace {

// One row of a report's format list; both values are set by the constructor and do not change
// afterwards.
class TZylReportFormat final : public zyl::InterfacedObject, public IZylReportFormat {
public:
    TZylReportFormat(QString formatName, QString stylesheetName)
        : formatName_(std::move(formatName)), stylesheetName_(std::move(stylesheetName)) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylReportFormat>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    QString GetFormatName() override { return formatName_; }
    QString GetStylesheetName() override { return stylesheetName_; }

private:
    QString formatName_;
    QString stylesheetName_;
};

class TZylReportFormats final : public zyl::InterfacedObject, public IZylReportFormats {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylReportFormats>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    int GetCount() override { return int(items_.size()); }
    zyl::Ref<IZylReportFormat> GetItem(int index) override
    {
        // Valid indexes run from 0 to GetCount() - 1; an empty list has none.
        ZYL_ASSERT(index >= 0 && index < items_.size());
        return items_.at(index);
    }
    // Accepts any statement whose result has the columns Formatnavn and Stylesheetnavn. Rows are
    // added behind those already there, so running the same statement twice lists each format
    // twice.
    void LoadFromSQL(const zyl::Ref<IZylDBServices>& dbServices, const QString& sql) override
    {
        ZYL_ASSERT(dbServices);
        // The unique_ptr frees the dataset on the way out, also when reading a field raises.
        const std::unique_ptr<platform::DataSet> dataset = dbServices->OpenDataSet(sql);
        for (dataset->first(); !dataset->eof(); dataset->next())
            items_ << zyl::Ref<IZylReportFormat>(
                new TZylReportFormat(dataset->fieldByName(QStringLiteral("Formatnavn"))->asString(),
                                     dataset->fieldByName(QStringLiteral("Stylesheetnavn"))->asString()));
    }

private:
    QList<zyl::Ref<IZylReportFormat>> items_;
};

// A report is filled in stages: Load sets name and title and fills the formats, while the block
// itself waits until GetImplementation is first called.
class TZylReport final : public zyl::InterfacedObject, public IZylReport {
public:
    explicit TZylReport(TZylMetaData_Table* table)
        : table_(table), formats_(new TZylReportFormats)
    {
        // The table is kept as a plain pointer and used later by GetImplementation, so it must
        // exist and outlive the report.
        ZYL_ASSERT(table);
    }
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylReport>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    QString GetName() override { return name_; }
    QString GetTitle() override { return title_; }
    QString GetImplementation() override
    {
        // The flag, not the text, tells whether the block was read: an empty block would otherwise
        // be queried on every call. It is set after the query, so a call that raises leaves it
        // false and the next one tries again.
        if (!implementationLoaded_) {
            implementation_ = table_->GetDBServices()->SelectString(
                QStringLiteral("select implementasjon from zyl_metadata.rapport__rapport where rapportnavn=")
                    + ZylQuotedSQLText(name_),
                QString());
            implementationLoaded_ = true;
        }
        return implementation_;
    }
    zyl::Ref<IZylReportFormats> GetFormats() override { return formats_; }
    TZylMetaData_Table* GetTable() override { return table_; }

    // The setters are not in IZylReport, so code that holds only the interface cannot rename a
    // report. The name must be in place before GetImplementation, which uses it as the key.
    void SetName(const QString& name) { name_ = name; }
    void SetTitle(const QString& title) { title_ = title; }

private:
    TZylMetaData_Table* table_;
    zyl::Ref<IZylReportFormats> formats_;
    QString name_;
    QString title_;
    QString implementation_;
    bool implementationLoaded_ = false;
};

class TZylReportsForObjectType final : public zyl::InterfacedObject, public IZylReportsForObjectType {
public:
    explicit TZylReportsForObjectType(TZylMetaData_Table* table) : table_(table) { ZYL_ASSERT(table); }
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylReportsForObjectType>(this, iid, out)
               || InterfacedObject::queryInterface(iid, out);
    }
    TZylMetaData_Table* GetTable() override { return table_; }
    int GetCount() override { return int(reports_.size()); }
    zyl::Ref<IZylReport> GetReport(int index) override
    {
        ZYL_ASSERT(index >= 0 && index < reports_.size());
        return reports_.at(index);
    }

    // Runs one query for the reports and then one per report for its formats, so five reports cost
    // six queries. Reports are appended without clearing the list; call it once per catalogue.
    void Load() override
    {
        // The same services serve the outer query and each format query inside the loop.
        const zyl::Ref<IZylDBServices> dbServices = table_->GetDBServices();
        ZYL_ASSERT(dbServices);
        const std::unique_ptr<platform::DataSet> dataset = dbServices->OpenDataSet(
            QStringLiteral("select t.rapportnavn, t.tittel from zyl_metadata.rapport__rapport t, "
                           "zyl_metadata.rapport__rapport_objekttype rop where t.rapportnavn=rop.rapportnavn "
                           "and rop.tabell_id=")
            + QString::number(table_->TableID()));
        for (dataset->first(); !dataset->eof(); dataset->next()) {
            auto* report = new TZylReport(table_);
            // The list takes its reference before the fields are read, so the report has an owner
            // if a read raises. The plain pointer stays valid through the loop body because the
            // list holds the object, and it gives access to the setters.
            reports_ << zyl::Ref<IZylReport>(report);
            report->SetName(dataset->fieldByName(QStringLiteral("RAPPORTNAVN"))->asString());
            report->SetTitle(dataset->fieldByName(QStringLiteral("TITTEL"))->asString());
            // Needs the name set just above. It is quoted on its way into the statement: a report
            // called Salg 'A' is looked up as 'Salg ''A'''. The formats arrive by sorteringsnr,
            // which becomes their index in GetItem.
            report->GetFormats()->LoadFromSQL(
                dbServices,
                QStringLiteral("select f.formatnavn, rf.stylesheetnavn from zyl_metadata.rapport__rapport_med_format rf, "
                               "zyl_metadata.rapport__format f  where rf.rapportnavn= ")
                    + ZylQuotedSQLText(report->GetName())
                    + QStringLiteral(" and rf.formatnavn=f.formatnavn order by f.sorteringsnr"));
        }
    }

private:
    // Not owned; the table must live as long as this catalogue and the reports it hands out.
    TZylMetaData_Table* table_;
    QList<zyl::Ref<IZylReport>> reports_;
};

} // namespace

// The new catalogue has a count of 0 until the caller runs Load.
zyl::Ref<IZylReportsForObjectType> CreateReportsForObjectType(TZylMetaData_Table* table)
{
    return zyl::Ref<IZylReportsForObjectType>(new TZylReportsForObjectType(table));
}
