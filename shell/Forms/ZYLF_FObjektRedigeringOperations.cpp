// The search window's operations: the grid's menu of operations on the result rows,
// and the menu of operations a drop offers.
#include "shell/Forms/ZYLF_FObjektRedigering.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGrid.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_ExpressGrid.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_OperationSystem.h"
#include "schema/ZYL_TableObjects.h"
#include "shell/Units/ZylApplication.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// The menu items carry the operation's id as their data, and this turns the id back into the
// operation. An id that is not found is reported as an internal error naming the id and the
// calling method.
zyl::Ref<IZylOperation> operationOfItem(IZylOperations* operations, QAction* item, const QString& place)
{
    ZYL_ASSERT(item);
    const zyl::Ref<IZylOperation> operation = operations->FindByID(item->data().toInt());
    if (!operation)
        ZylInternalError(QStringLiteral("Klarte ikke finne operasjon med intern-ID=") + item->data().toString(), place);
    return operation;
}

} // namespace

zyl::Ref<IZylOperations> TfrmObjektRedigering::TableOperations() const
{
    ZYL_ASSERT(metaController_);
    ZYL_ASSERT(metaController_->MetaData());
    const zyl::Ref<IZylOperationSystem> system = metaController_->MetaData()->GetOperationSystem();
    ZYL_ASSERT(system);
    const zyl::Ref<IZylOperations> operations = system->GetOperations();
    ZYL_ASSERT(operations);
    return operations;
}

// Neither dropped nor target objects are given, so the choice of operations rests on the table and
// the mode, not on which rows are selected.
void TfrmObjektRedigering::FillOperationsOnRowsMenu()
{
    const zyl::Ref<IZylOperations> applicable =
        TableOperations()->GetApplicable({}, {}, GetTable(), ZylModeOperationOnRow);
    if (applicable->GetCount() == 0)
        return;
    // The menu is created and connected only once, so a repeated fill does not make one
    // right-click open it twice.
    if (!popmOperationsOnRows) {
        popmOperationsOnRows = new QMenu(this);
        popmOperationsOnRows->setObjectName(QStringLiteral("popmOperationsOnRows"));
        // Qt emits customContextMenuRequested only under this policy, so without it the menu would
        // not appear.
        grid1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { popmOperationsOnRows->popup(grid1->viewport()->mapToGlobal(pos)); });
    }
    const QPointer<TfrmObjektRedigering> self = this;
    applicable->FillMenu(
        popmOperationsOnRows, true,
        [self](QObject* sender) {
            if (self)
                ZylHandled([&] { self->HandleOperationOnRowsPopupMenuClick(qobject_cast<QAction*>(sender)); });
        },
        true);
}

// Runs the chosen operation on the selected rows or on the whole result. A drastic operation is
// confirmed before anything else, and a refusal ends the call silently.
void TfrmObjektRedigering::HandleOperationOnRowsPopupMenuClick(QAction* item)
{
    const zyl::Ref<IZylOperation> operation = operationOfItem(
        TableOperations().get(), item, QStringLiteral("TfrmObjektRedigering.HandleOperationOnRowsPopupMenuClick"));
    if (operation->IsDrastic() && !operation->ConfirmDrastic())
        return;
    if (!keyField_)
        throw Exception(QStringLiteral("Du må først utføre et søk."));
    // The item's text decides the scope: "X  (Alle rader)", with two spaces before the bracket,
    // runs on all rows after a further question, while plain "X" of the same operation runs on the
    // selection. Changing the wording of the menu therefore changes what this test finds.
    if (operation->GetAllRowsInResultSet()
        && item->text().endsWith(QStringLiteral("  (Alle rader)"), Qt::CaseInsensitive)) {
        if (!L1ConfirmYesNoCancel(QStringLiteral(
                "Utføre operasjonen på alle radene i resultatsettet? (Det kan ta *LANG* tid, om det er mange rader)")))
            return;
        // The all-rows iterator keeps the grid still and puts the current row back.
        operation->Run(GetTableObjectIterator(true), {}, ZylModeOperationOnRow);
        return;
    }
    zyl::Ref<IZylTableObjectIterator> selected;
    ZylExpressGrid_GetSelectedObjectIDs(grid1, GetTable(), keyField_->fieldName(), &selected);
    operation->Run(selected, {}, ZylModeOperationOnRow);
}

// Works on the objects and targets that grid1DragDrop stored, since the drag itself is over by
// now. A newer drop replaces both members.
void TfrmObjektRedigering::HandleOperationPopupMenuClick(QAction* item)
{
    const zyl::Ref<IZylOperation> operation = operationOfItem(
        TableOperations().get(), item, QStringLiteral("TfrmObjektRedigering.HandleOperationPopupMenuClick"));
    // The menu path has to ask here because it calls Run directly; a drop with a single operation
    // goes through ConfirmAndRun instead.
    if (operation->IsDrastic() && !operation->ConfirmDrastic())
        return;
    operation->Run(droppedObjects_, targetObjects_, ZylModeRowToRow);
}
