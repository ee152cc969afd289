// The search window's reports: the table's report entries in the "Rapporter" menu, and
// the items of the report service, which exist only when a service is registered.
#include "shell/Forms/ZYLF_FObjektRedigering.h"

#include "foundation/ZYL_Errors.h"
#include "foundation/ZylMessage.h"
#include "platform/Field.h"
#include "schema/ZYL_ExpressGrid.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_Reports.h"
#include "schema/ZYL_TableObjects.h"
#include "shell/Forms/ZYLF_FMain.h"
#include "shell/Units/ZYL_ListQuery.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// The menu starts hidden and carries the merge-group property on its action. Its three service
// items are created whether or not a service is registered, so their member pointers are set
// either way and only visibility differs.
void TfrmObjektRedigering::CreateReportMenu()
{
    mniReports = menuBar_->addMenu(QStringLiteral("Rapporter"));
    mniReports->setObjectName(QStringLiteral("mniReports"));
    mniReports->menuAction()->setVisible(false);
    mniReports->menuAction()->setProperty(kZylMenuGroupProperty, kZylMergedMenuGroup);
    addAction(mniReports->menuAction());

    // Read once while the menu is built: registering a service afterwards leaves these items and
    // separators hidden.
    const bool serviced = bool(ZylReportService);
    const auto item = [&](const QString& caption, void (TfrmObjektRedigering::*handler)()) {
        QAction* action = mniReports->addAction(caption);
        action->setVisible(serviced);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    mniReports->addSeparator()->setVisible(serviced);
    mniExecuteReportOfSelected =
        item(QStringLiteral("Lage rapport av markerte"), &TfrmObjektRedigering::mniExecuteReportOfSelectedClick);
    mniExecuteReportOfAll = item(QStringLiteral("Lage rapport av søkeresultat/liste"),
                                 &TfrmObjektRedigering::mniExecuteReportOfAllClick);
    mniReports->addSeparator()->setVisible(serviced);
    mniEditReportTemplates =
        item(QStringLiteral("Opprette/redigere rapportmaler"), &TfrmObjektRedigering::mniEditReportTemplatesClick);
}

// Adds the table's own reports to mniReports, so CreateReportMenu must have run first. The browser
// has to offer the iterator-provider interface, which is how the menu entries get at the objects.
void TfrmObjektRedigering::AddReportActions()
{
    const zyl::Ref<IZylTableObjectIteratorProvider> objectsSource =
        zyl::queryInterface<IZylTableObjectIteratorProvider>(browser_);
    ZYL_ASSERT(objectsSource);
    AddReportActionsToMenu(GetTable()->GetReports(), mniReports, objectsSource);
}

// Marked rows with ids 3, 7 and 12 give "3,7,12". Without an iterator the result is an empty
// string, which the callers take as no selection.
QString TfrmObjektRedigering::SelectedIdsJoined()
{
    TZylMetaData_Table* table = GetTable();
    zyl::Ref<IZylTableObjectIterator> iterator;
    // The id column is named by keyField_ when it is set, otherwise by the table's primary key.
    ZylExpressGrid_GetSelectedObjectIDs(grid1, table, keyField_ ? keyField_->fieldName() : table->PrimaryKeyFieldName(),
                                        &iterator);
    return iterator ? FillObjectIdList(iterator.get()).join(u',') : QString();
}

void TfrmObjektRedigering::mniEditReportTemplatesClick()
{
    ZYL_ASSERT(ZylReportService);
    QString ids = SelectedIdsJoined();
    // With nothing marked, the SQL for the whole result goes into the same argument that otherwise
    // carries the ids.
    if (ids.isEmpty())
        ids = GetResultObjectsSQL();
    ZylReportService->EditReportTemplates(metaController_->ApplicationID(), GetTable(), ids, metaController_);
}

void TfrmObjektRedigering::mniExecuteReportOfSelectedClick()
{
    ZYL_ASSERT(ZylReportService);
    const QString ids = SelectedIdsJoined();
    if (ids.isEmpty()) {
        ZylShowMessage(QStringLiteral("Ingen objekter er merket"));
        return;
    }
    ZylReportService->ExecuteReport(metaController_->ApplicationID(), GetTable(), ids, metaController_);
}

// Hands over SQL text instead of an id list, so nothing needs to be marked in the grid.
void TfrmObjektRedigering::mniExecuteReportOfAllClick()
{
    ZYL_ASSERT(ZylReportService);
    ZylReportService->ExecuteReport(metaController_->ApplicationID(), GetTable(), GetResultObjectsSQL(),
                                    metaController_);
}

// Picks the source of the result: the search builder when no list is open, the stored XML when the
// open list is kept as a query, otherwise the SQL that ZylListObjectIdSql makes for the list.
QString TfrmObjektRedigering::GetResultObjectsSQL()
{
    // A separate builder loads the XML, so making the SQL leaves the window's own builder_ as it
    // is.
    const auto builtFrom = [this](const QString& xml) {
        const zyl::Ref<IZylQueryBuilder> builder(new TZylQueryBuilder(metaController_->MetaData(), GetTable()));
        builder->LoadFromXML(xml);
        return builder->GetSQL();
    };
    QString sql;
    if (!openList_)
        sql = builtFrom(builder_->SaveToXML());
    else if (openList_->GetQueryKind() == lqkQueryXml)
        sql = builtFrom(openList_->GetQuery());
    else
        sql = ZylListObjectIdSql(openList_->GetListID(), openList_->GetQuery(), nullptr);
    // Blank SQL, whitespace included, counts as an internal error and not as a result without
    // rows.
    if (sql.trimmed().isEmpty())
        ZylInternalError(QStringLiteral("Tom SQL for resultatet."), QStringLiteral("TfrmObjektRedigering.GetResultSQL"));
    return sql;
}
