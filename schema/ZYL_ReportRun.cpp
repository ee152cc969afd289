// The report menu and a report's run: the block on a clone of the table's session, the
// style sheet on the report package's session, the result in the print preview.
#include "schema/ZYL_Reports.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/Query.h"
#include "schema/F_HTMLPrint.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_ReportPlaceholders.h"
#include "schema/ZYL_TableObjects.h"

#include <QMenu>

// The action holds references to everything a run needs, so RunReport can work from the action
// alone.
TZylReportAction::TZylReportAction(QObject* owner, const zyl::Ref<IZylReport>& report,
                                   const zyl::Ref<IZylReportFormat>& format, const zyl::Ref<IZylDBServices>& dbServices,
                                   const zyl::Ref<IZylTableObjectIteratorProvider>& objectsSource, bool allObjects)
    : QAction(owner), report_(report), format_(format), dbServices_(dbServices), objectsSource_(objectsSource),
      allObjects_(allObjects)
{
    ZYL_ASSERT(report);
    ZYL_ASSERT(format);
    UpdateReportActionCaption();
}

TZylReportAction::~TZylReportAction() = default;

zyl::Ref<IZylReport> TZylReportAction::Report() const { return report_; }
zyl::Ref<IZylReportFormat> TZylReportAction::Format() const { return format_; }
zyl::Ref<IZylDBServices> TZylReportAction::DBServices() const { return dbServices_; }
zyl::Ref<IZylTableObjectIteratorProvider> TZylReportAction::ObjectsSource() const { return objectsSource_; }

// A report "Liste" in format XHTML with style sheet "Enkel" reads "Liste  [XHTML, Enkel]  (alle)"
// when it covers all objects, and ends in "(markerte)" otherwise.
void TZylReportAction::UpdateReportActionCaption()
{
    setText(report_->GetTitle() + QStringLiteral("  [") + format_->GetFormatName() + QStringLiteral(", ")
            + format_->GetStylesheetName() + QStringLiteral("]  ")
            + (allObjects_ ? QStringLiteral("(alle)") : QStringLiteral("(markerte)")));
    setEnabled(true);
}

namespace {

// Adds one action for each pair of report and format, so three reports with two formats each give
// six menu entries.
void addReportGroup(IZylReportsForObjectType* reports, QMenu* menu,
                    const zyl::Ref<IZylTableObjectIteratorProvider>& objectsSource, bool allObjects)
{
    for (int i = 0; i < reports->GetCount(); ++i) {
        const zyl::Ref<IZylReport> report = reports->GetReport(i);
        const zyl::Ref<IZylReportFormats> formats = report->GetFormats();
        for (int f = 0; f < formats->GetCount(); ++f) {
            // QMenu does not take ownership of an action added to it, so the action needs an
            // owner: the menu's parent if it has one, otherwise the menu itself.
            auto* action = new TZylReportAction(menu->parent() ? menu->parent() : menu, report, formats->GetItem(f),
                                                report->GetTable()->GetDBServices(), objectsSource, allObjects);
            // An error reaches the application's error box from the event loop.
            QObject::connect(action, &QAction::triggered, action, [action] { RunReport(action); });
            menu->addAction(action);
        }
    }
}

} // namespace

void AddReportActionsToMenu(const zyl::Ref<IZylReportsForObjectType>& reports, QMenu* menu,
                            const zyl::Ref<IZylTableObjectIteratorProvider>& objectsSource)
{
    ZYL_ASSERT(reports);
    ZYL_ASSERT(menu);
    // Without reports the menu is left untouched, and its visibility is not changed either.
    if (reports->GetCount() == 0)
        return;
    menu->menuAction()->setVisible(true);
    // Each report appears twice, first for the selected objects and, below the separator, for all
    // of them.
    addReportGroup(reports.get(), menu, objectsSource, false);
    menu->addSeparator();
    addReportGroup(reports.get(), menu, objectsSource, true);
}

// Starts from the first object wherever the iterator stood. The ids keep the iterator's order and
// any duplicates, and an iterator without objects gives an empty list.
QStringList FillObjectIdList(IZylTableObjectIterator* iterator)
{
    ZYL_ASSERT(iterator);
    QStringList ids;
    for (iterator->First(); !iterator->Eof(); iterator->Next())
        ids << iterator->GetObjectID();
    return ids;
}

// Runs in a fixed order: clone the session, replace the placeholders, collect the object ids,
// execute the block, read its buffer back, apply the style sheet and show the preview. Nothing is
// caught here, so a failure in any step ends the run and goes to the caller.
void RunReport(TZylReportAction* action)
{
    ZYL_ASSERT(action);
    const zyl::Ref<IZylReport> report = action->Report();
    ZYL_ASSERT(report);
    ZYL_ASSERT(report->GetTable());
    ZYL_ASSERT(action->DBServices());
    ZYL_ASSERT(action->ObjectsSource());
    // A session of its own for every run, released when the run ends; it reads what the
    // database holds committed, not the window's pending changes.
    const zyl::Ref<IZylDBServices> session = action->DBServices()->CloneConnection();
    // The placeholders become :ResultatObjekt and :ObjektIDListe, the names under which the
    // variables are declared below. A name changed in one place must be changed in the other.
    const QString sql = ReplaceReportPlaceholders(report->GetImplementation(), report->GetTable()->TableID());
    platform::Query query;
    session->AssignConnectionTo(&query);

    QStringList ids;
    {
        // Released before the block runs: a walk over every row puts the grid back.
        const zyl::Ref<IZylTableObjectIterator> iterator =
            action->ObjectsSource()->GetTableObjectIterator(action->AllObjects());
        ZYL_ASSERT(iterator);
        ids = FillObjectIdList(iterator.get());
    }
    query.setSql(sql);
    // Both variables are declared with their database types before they get values, since an
    // object and a collection need a named type.
    query.declareVariable(QStringLiteral("ResultatObjekt"), platform::otObject,
                          QStringLiteral("ZYL_Metadata.zyl_writer_t"));
    query.declareVariable(QStringLiteral("ObjektIDListe"), platform::otCollection,
                          QStringLiteral("ZYL_Metadata.objekt_id_liste_t"));
    // The block appends to the buffer: it starts empty, never NULL.
    query.setVariable(QStringLiteral("ResultatObjekt"), QVariantMap{{QStringLiteral("ResultatBuffer"), QString()}});
    query.setVariable(QStringLiteral("ObjektIDListe"), ids);
    query.execute();
    // The block returns its output through the same object variable it was given, so the text is
    // read from there after execution and not from a result set.
    const QString result =
        query.getVariable(QStringLiteral("ResultatObjekt")).toMap().value(QStringLiteral("ResultatBuffer")).toString();

    const zyl::Ref<IZylReportFormat> format = action->Format();
    // The format name is compared without regard to case, and only XHTML goes on to the preview.
    if (format->GetFormatName().compare(QLatin1String("XHTML"), Qt::CaseInsensitive) != 0)
        throw platform::Exception(
            QStringLiteral("Rapportsystemet er ikke ferdig i denne versjonen av applikasjonen, formatet: ")
            + format->GetFormatName()
            + QStringLiteral(" er ennå ikke støttet. Muligens hjelper det å oppgradere til nyere versjon av "
                             "applikasjonen."));
    // A format without a style sheet shows the block's output as it is.
    const QString text = format->GetStylesheetName().isEmpty()
                             ? result
                             : ApplyStylesheetForReport(result, format->GetStylesheetName());
    ShowReportResult(text);
}

// Looks the style sheet up by name in the catalogue and passes its URL, not its content, to the
// report package, which does the transformation.
QString ApplyStylesheetForReport(const QString& xml, const QString& styleSheetName)
{
    const zyl::Ref<IZylReports_Internal> reports = GetReportsInternal();
    // The catalogue is another interface of the same reports object, so the query can fail, and
    // the assertion below covers that.
    const zyl::Ref<IZylReports> catalogue = zyl::queryInterface<IZylReports>(reports);
    ZYL_ASSERT(catalogue && catalogue->GetStylesheets());
    const zyl::Ref<IZylReportStylesheet> stylesheet = catalogue->GetStylesheets()->FindStylesheet(styleSheetName);
    // The name comes from the report's format, so a missing style sheet means that the two do not
    // agree. The message names the one that was sought.
    if (!stylesheet)
        throw platform::Exception(QStringLiteral("Intern feil, fant ikke stylesheet for denne rapporten: ")
                                  + styleSheetName);
    ZYL_ASSERT(reports->GetRapportPackage());
    return reports->GetRapportPackage()->ApplyStylesheet(xml, stylesheet->GetURL());
}

// Starts from the default print arguments and replaces only the text and the top margin.
void ShowReportResult(const QString& html)
{
    const zyl::Ref<IZylHTMLPrintArgs> args = CreateDefaultPrintArgs();
    args->SetHTML(html);
    args->SetTopMargin(0.5);
    ShowHTMLPrintPreview(args.get());
}
