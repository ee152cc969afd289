/*
 * Looks up style sheets in the metadata tables, caches them by name, and has the database apply
 * them to report XML. Connect must come first: it builds the style sheet lookup on the given
 * services and puts the package wrapper on their connection. After that a caller finds a sheet by
 * name and passes its URL with the XML to ApplyStylesheet. GetReportsInternal reaches the reports
 * object through the current metadata and returns the interface that exposes the package and its
 * session.
 */
#include "schema/ZYL_Reports.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Query.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_SQLText.h"

#include <QHash>

#include <memory>

namespace {

class TZylReportStylesheet final : public zyl::InterfacedObject, public IZylReportStylesheet {
public:
    TZylReportStylesheet(QString name, QString displayName, QString url)
        : name_(std::move(name)), displayName_(std::move(displayName)), url_(std::move(url)) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylReportStylesheet>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    QString GetName() override { return name_; }
    QString GetDisplayName() override { return displayName_; }
    QString GetURL() override { return url_; }

private:
    QString name_;
    QString displayName_;
    QString url_;
};

class TZylReportStylesheets final : public zyl::InterfacedObject, public IZylReportStylesheets {
public:
    explicit TZylReportStylesheets(zyl::Ref<IZylDBServices> dbServices) : dbServices_(std::move(dbServices)) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylReportStylesheets>(this, iid, out)
               || InterfacedObject::queryInterface(iid, out);
    }

    // Queries only when the cache has no entry. The cache key is the name as the caller wrote it,
    // while the server compares in lower case, so 'Liste' and 'LISTE' find the same row but take
    // one query and one cache entry each.
    zyl::Ref<IZylReportStylesheet> FindStylesheet(const QString& name) override
    {
        // A miss is cached as none, so a report without its sheet asks the server once.
        if (const auto found = cache_.constFind(name); found != cache_.constEnd())
            return *found;
        const std::unique_ptr<platform::DataSet> dataset = dbServices_->OpenDataSet(
            QStringLiteral("select display_navn, url from zyl_metadata.rapport__stylesheet where lower(navn)=lower(")
            + ZylQuotedSQLText(name) + u')');
        zyl::Ref<IZylReportStylesheet> stylesheet;
        if (!dataset->isEmpty())
            stylesheet = zyl::Ref<IZylReportStylesheet>(
                new TZylReportStylesheet(name, dataset->fieldByName(QStringLiteral("Display_Navn"))->asString(),
                                         dataset->fieldByName(QStringLiteral("URL"))->asString()));
        // Reached only when the query succeeded: if it raises, nothing is cached and the next call
        // asks again.
        cache_.insert(name, stylesheet);
        return stylesheet;
    }

private:
    zyl::Ref<IZylDBServices> dbServices_;
    QHash<QString, zyl::Ref<IZylReportStylesheet>> cache_;
};

class TZylReports final : public zyl::InterfacedObject, public IZylReports, public IZylReports_Internal {
public:
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylReports, IZylReports_Internal>(this, iid, out)
               || InterfacedObject::queryInterface(iid, out);
    }

    zyl::Ref<IZylReportStylesheets> GetStylesheets() override { return stylesheets_; }

    // Before this call GetStylesheets returns an empty reference, GetRapportPackage returns null
    // and GetSession stops on its assertion.
    void Connect(const zyl::Ref<IZylDBServices>& dbServices) override
    {
        ZYL_ASSERT(dbServices);
        stylesheets_ = zyl::Ref<IZylReportStylesheets>(new TZylReportStylesheets(dbServices));
        // One connection per object: GetRapportPackage hands out a plain pointer, which replacing
        // the package would leave dangling.
        ZYL_ASSERT(!package_);
        package_ = std::make_unique<TZylRapport>();
        dbServices->AssignConnectionTo(package_.get());
    }

    TZylRapport* GetRapportPackage() override { return package_.get(); }
    platform::Session* GetSession() override
    {
        // The package exists only after Connect, and its session only if the services assigned
        // one, so both are checked before use.
        ZYL_ASSERT(package_);
        ZYL_ASSERT(package_->session());
        return package_->session();
    }

private:
    zyl::Ref<IZylReportStylesheets> stylesheets_;
    std::unique_ptr<TZylRapport> package_;
};

} // namespace

TZylRapport::TZylRapport(QObject* parent) : platform::CustomPackage(parent)
{
    setPackageName(QStringLiteral("ZYL_RAPPORT"));
}

QString TZylRapport::ApplyStylesheet(const QString& xml, const QString& styleSheetUrl)
{
    platform::Query* q = query();
    // The query belongs to the package and may still carry variables from an earlier call, so they
    // are dropped before this call declares its three.
    q->deleteVariables();
    q->declareVariable(QStringLiteral("I_XML"), platform::otCLOB);
    q->declareVariable(QStringLiteral("I_STYLESHEETURL"), platform::otString);
    q->declareVariable(QStringLiteral("O_RESULT"), platform::otCLOB);
    // XML and URL travel as bind variables, so neither needs quoting in the block below.
    q->setVariable(QStringLiteral("I_XML"), xml);
    q->setVariable(QStringLiteral("I_STYLESHEETURL"), styleSheetUrl);
    q->setSql(QStringLiteral("begin\n"
                             "  call zyl_rapport.apply_stylesheet(\n"
                             "    I_XML => :I_XML,\n"
                             "    I_STYLESHEETURL => :I_STYLESHEETURL,\n"
                             "    O_RESULT => :O_RESULT);\n"
                             "end;"));
    q->execute();
    return q->getVariable(QStringLiteral("O_RESULT")).toString();
}

zyl::Ref<IZylReports> CreateReports()
{
    return zyl::Ref<IZylReports>(new TZylReports);
}

zyl::Ref<IZylReports_Internal> GetReportsInternal()
{
    // Missing metadata and a reports object without the internal interface both end as an empty
    // reference, so the one check below covers the two.
    const zyl::Ref<IZYLMetaData> metaData = ZylCurrentMetaData();
    const zyl::Ref<IZylReports_Internal> reports =
        metaData ? zyl::queryInterface<IZylReports_Internal>(metaData->GetReports()) : zyl::Ref<IZylReports_Internal>();
    if (!reports)
        ZylInternalError(QStringLiteral("Fant ikke rapportsystemet."), QStringLiteral("GetReportsInternal"));
    return reports;
}
