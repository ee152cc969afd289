// Drag and drop of the search window: result rows dragged to other windows, objects
// dropped on the grid (an operation, the list, or a search for them), and the query
// dragged from the header or the search page to another window of the table.
#include "shell/Forms/ZYLF_FObjektRedigering.h"

#include "foundation/L1ExpressGrid.h"
#include "foundation/L1StringList.h"
#include "foundation/ZYL_Errors.h"
#include "foundation/ZylGrid.h"
#include "platform/DragEngine.h"
#include "platform/DragEvents.h"
#include "platform/Field.h"
#include "schema/ZYL_ExpressGrid.h"
#include "schema/ZYL_MetaController.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_OperationSystem.h"
#include "schema/ZYL_QueryDragObject.h"
#include "schema/ZYL_QueryInspector.h"
#include "schema/ZYL_QueryInterfaces.h"
#include "schema/ZYL_TableObjectIterators.h"
#include "shell/Units/ZYL_ObjectViewerBrowser.h"
#include "shell/Units/ZylApplication.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>

#include <exception>

namespace {

// The query drag of the program: the next one frees it.
QPointer<TZylStandardQueryDragObject>& currentQueryDrag()
{
    // The guarded pointer turns null when the drag object is destroyed some other way, for
    // instance along with its parent control, so the delete in StartQueryDrag then does nothing.
    static QPointer<TZylStandardQueryDragObject> current;
    return current;
}

// Rows that a Shift-drop would move out of the list look cut.
void showRowsCut(TZylGrid* grid, bool cut)
{
    // The colours come from the application's palette for the grid, not from its current one, so
    // calling this with false restores the normal look however many times it was called with true.
    QPalette palette = grid->palette();
    const QPalette normal = QApplication::palette(grid);
    palette.setColor(QPalette::HighlightedText,
                     cut ? normal.color(QPalette::Highlight) : normal.color(QPalette::HighlightedText));
    grid->setPalette(palette);
}

// Turns the mouse and drag events of the window's controls into its drag handlers.
class TfrmObjektRedigeringDragFilter final : public QObject {
public:
    // The form is the filter's Qt parent and so owns it, which is why form_ is a plain pointer.
    explicit TfrmObjektRedigeringDragFilter(TfrmObjektRedigering* form) : QObject(form), form_(form) {}

protected:
    // Returning true stops an event here; returning false lets it go on to the control. The
    // drag-over branches therefore pass on whatever their handler did not accept.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == form_->Grid()) {
            if (type == platform::DragOverEvent::eventType()) {
                ZylHandled([&] { form_->grid1DragOver(static_cast<platform::DragOverEvent*>(event)); });
                return event->isAccepted();
            }
            if (type == platform::DragDropEvent::eventType()) {
                ZylHandled([&] { form_->grid1DragDrop(static_cast<platform::DragDropEvent*>(event)); });
                return true;
            }
            if (type == platform::DragEndEvent::eventType()) {
                ZylHandled([&] { form_->grid1EndDrag(static_cast<platform::DragEndEvent*>(event)->dragObject()); });
                return true;
            }
            // The grid widget itself starts no drag: its mouse events arrive at the viewport,
            // which is watched separately and falls through to startsDrag.
            return false;
        }
        if (watched == form_->Panel3) {
            if (type == platform::DragOverEvent::eventType()) {
                form_->Panel3DragOver(static_cast<platform::DragOverEvent*>(event));
                return event->isAccepted();
            }
            if (type == platform::DragDropEvent::eventType()) {
                ZylHandled([&] { form_->Panel3DragDrop(static_cast<platform::DragDropEvent*>(event)); });
                return true;
            }
        }
        // Reached for the viewport, the header and the search page. All watched objects are
        // widgets, so the cast holds.
        return startsDrag(static_cast<QWidget*>(watched), event);
    }

private:
    // A press and a move of the drag distance with the left button held start a drag.
    bool startsDrag(QWidget* control, QEvent* event)
    {
        // A press only records where a drag might begin and is passed on, so the control still
        // handles the click. A press of another button clears the record.
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            pressed_ = mouse->button() == Qt::LeftButton ? control : nullptr;
            pressPos_ = mouse->position().toPoint();
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            pressed_ = nullptr;
            return false;
        }
        if (event->type() != QEvent::MouseMove || pressed_ != control)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The distance is the sum of the horizontal and vertical moves. With a drag distance of
        // 10, a press at (50,20) and a move to (54,25) gives 9 and does nothing; a move to (55,25)
        // gives 10 and starts the drag.
        if (!mouse->buttons().testFlag(Qt::LeftButton)
            || (mouse->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
            return false;
        // Cleared before the drag starts, so one press starts at most one drag. It is also spent
        // when the grid has no selected rows: later moves of the same press do nothing.
        pressed_ = nullptr;
        if (control == form_->Grid()->viewport()) {
            if (form_->Grid()->selectedRowCount() == 0)
                return false;
            ZylHandled([this] { form_->grid1StartDrag(); });
        } else if (control == form_->Header1)
            ZylHandled([this] { form_->Header1StartDrag(); });
        else
            ZylHandled([this] { form_->Panel3StartDrag(); });
        return true;
    }

    // pressed_ is the control under the current left press, or null when there is none or its drag
    // has begun. pressPos_ is in that control's own coordinates, so it may be compared only with
    // moves over the same control.
    TfrmObjektRedigering* form_;
    QPointer<QWidget> pressed_;
    QPoint pressPos_;
};

} // namespace

void TfrmObjektRedigering::SetupDragDrop()
{
    // The grid is watched twice on purpose: eventFilter matches the drag events against the grid
    // and the mouse events against its viewport. Leaving out either one would lose half of the
    // grid's handling.
    dragFilter_ = new TfrmObjektRedigeringDragFilter(this);
    for (QObject* watched : {static_cast<QObject*>(grid1), static_cast<QObject*>(grid1->viewport()),
                             static_cast<QObject*>(Header1), static_cast<QObject*>(Panel3)})
        watched->installEventFilter(dragFilter_);
    // A press on a selected row keeps the selection for the drag.
    grid1->setDragEnabled(true);
}

// ------------------------------------------------------------ rows dragged out

void TfrmObjektRedigering::grid1StartDrag()
{
    // Rows travel as single key values, so both a key column in the result and a one-field primary
    // key are needed. The check comes before the drag object is created, so a refusal leaves
    // nothing behind.
    TZylMetaData_Table* table = GetTable();
    if (!keyField_ || !table->GetSinglePrimaryKeyField())
        throw Exception(QStringLiteral("Tabellen må ha primærnøkkel bestående av nøyaktig ett felt for drag'n-drop"));
    auto* drag = new TZylTableObjectsDragObject_FromBrowser(grid1, grid1, table);
    L1ExpressGrid_AddIDsOfSelectedRecords(grid1, keyField_->fieldName(), *drag->GetObjectIDs());
    // Shift moves the rows out of a list this window may change.
    drag->UseKeyboardDropKinds = openList_ && openList_->IsWritable();
    // The callback belongs to the drag object and may be called after the grid is gone, hence the
    // guarded pointer. Kind 2 is the one that moves rows; grid1EndDrag tests for the same value
    // before it removes them.
    const QPointer<TZylGrid> grid = grid1;
    drag->OnDropKindChanging = [grid](TZylDragControlObject*, QWidget*, int, int, int newKind, bool& accept) {
        if (grid)
            showRowsCut(grid, newKind == 2);
        accept = true;
    };
    platform::DragEngine::instance().start(drag);
}

// Finishes a drag that began in this grid. The normal colours come back first, whatever the
// outcome. Rows leave the list only when the list is writable, the target did not leave the drop
// marked as failed, and the kind is 2; otherwise the rows stay.
void TfrmObjektRedigering::grid1EndDrag(platform::DragControlObject* drag)
{
    showRowsCut(grid1, false);
    auto* rows = qobject_cast<TZylDragControlObject*>(drag);
    if (rows && openList_ && openList_->IsWritable() && !rows->dropFailed() && rows->DropKind == 2)
        DeleteSelectedRows();
}

// ------------------------------------------------------------ objects dropped

namespace {

// Table objects that do not come from the window's own grid; none otherwise.
TZylTableObjectsDragObject* foreignObjects(platform::DragControlObject* drag, TZylGrid* ownGrid)
{
    // Another search window on the same table still counts as foreign, because the source grid is
    // compared and not the table.
    auto* objects = qobject_cast<TZylTableObjectsDragObject*>(drag);
    if (!objects)
        return nullptr;
    if (auto* fromBrowser = dynamic_cast<TZylTableObjectsDragObject_FromBrowser*>(objects))
        if (fromBrowser->SourceGrid() == ownGrid)
            return nullptr;
    return objects;
}

// Tables are compared by name and schema, not by pointer, so two description objects of one table
// count as the same. A null on either side gives false.
bool sameTable(TZylMetaData_Table* a, TZylMetaData_Table* b)
{
    return a && b && a->SameName(b->Name(), b->Schema());
}

} // namespace

// Decides only whether a drop would be taken; grid1DragDrop decides what happens. Objects of this
// table are welcome as a search when no list is open, or as additions when the open list is
// writable. Failing that, one applicable row-to-row operation is enough. Drags that foreignObjects
// rejects leave the event untouched.
void TfrmObjektRedigering::grid1DragOver(platform::DragOverEvent* event)
{
    TZylTableObjectsDragObject* drag = foreignObjects(event->dragObject(), grid1);
    if (!drag)
        return;
    TZylMetaData_Table* table = GetTable();
    bool accept = sameTable(drag->GetSourceTable(), table);
    if (openList_) {
        // Objects join a list only when this window may change it.
        accept = accept && openList_->IsWritable();
        if (accept && event->state() != platform::DragState::Leave)
            drag->SetTargetForm(this);
    }
    // The operations are asked only when the table test has said no, which spares the lookup for
    // ordinary drops.
    if (!accept)
        accept = TableOperations()->AnyApplicable(
            zyl::Ref<IZylTableObjectIterator>(new TZylTableObjectIterator_DragObjectWrapper(drag)), ZylModeRowToRow,
            table);
    event->setDropAccepted(accept);
}

// Operations come first: a single applicable one is confirmed and run, several are offered in a
// menu, and only when there are none do the objects become a search or join the open list.
// Declining the single operation ends the drop; it does not fall through to the list.
void TfrmObjektRedigering::grid1DragDrop(platform::DragDropEvent* event)
{
    TZylMetaData_Table* table = GetTable();
    const zyl::Ref<IZylOperations> operations = TableOperations();
    if (!keyField_)
        throw Exception(QStringLiteral("Du må først utføre søket (ingen PrimaryKeyField)."));
    TZylTableObjectsDragObject* drag = foreignObjects(event->dragObject(), grid1);
    if (!drag)
        return;
    // The member holds an iterator built from the drag's objects and not the wrapper around the
    // drag, since HandleOperationPopupMenuClick uses it after the drag has ended.
    droppedObjects_ = zyl::Ref<IZylTableObjectIterator>(TZylSimpleTableObjectIterator::CreateFromIterator(
        zyl::Ref<IZylTableObjectIterator>(new TZylTableObjectIterator_DragObjectWrapper(drag)).get()).get());
    // Emptied first, so that the targets of an earlier drop cannot linger. The selected rows of
    // this grid are the targets.
    targetObjects_.reset();
    ZylExpressGrid_GetSelectedObjectIDs(grid1, table, keyField_->fieldName(), &targetObjects_);

    // Until something has taken the objects the source keeps its rows.
    drag->setDropFailed(true);
    const zyl::Ref<IZylOperations> applicable =
        operations->GetApplicable(droppedObjects_, targetObjects_, table, ZylModeRowToRow);
    if (applicable->GetCount() == 1) {
        // A refusal returns false and leaves the drop marked as failed, so a source that was
        // moving rows keeps them.
        if (applicable->GetItem(0)->ConfirmAndRun(droppedObjects_, targetObjects_, ZylModeRowToRow))
            drag->setDropFailed(false);
        return;
    }
    if (applicable->GetCount() > 1) {
        // The choice comes after the drag has ended: the source cannot wait for it.
        if (!popmOperations) {
            popmOperations = new QMenu(this);
            popmOperations->setObjectName(QStringLiteral("popmOperations"));
        }
        // The menu entry may fire long after this method has returned, so the callback checks that
        // the window still exists.
        const QPointer<TfrmObjektRedigering> self = this;
        applicable->FillMenu(
            popmOperations, true,
            [self](QObject* sender) {
                if (self)
                    ZylHandled([&] { self->HandleOperationPopupMenuClick(qobject_cast<QAction*>(sender)); });
            },
            false);
        popmOperations->popup(grid1->mapToGlobal(event->pos()));
        // The failure mark stays set here, because nothing has been chosen yet. The source
        // therefore keeps its rows even if an operation is picked from the menu later.
        return;
    }
    if (!sameTable(drag->GetSourceTable(), table))
        return;
    const QStringList ids = drag->GetObjectIDs()->toStringList();
    if (!openList_) {
        // The mark is lifted only after the search call has returned, so an exception leaves the
        // drop failed.
        SearchForObjects(ids, 0);
        drag->setDropFailed(false);
        return;
    }
    if (!openList_->IsWritable())
        return;
    // The exception is held in the queued call until the event loop runs it. With this window as
    // the context object, Qt drops the call if the window is destroyed first.
    try {
        AddObjectsToList(ids);
        drag->setDropFailed(false);
    } catch (...) {
        // Shown once the drag has ended, so the source has kept its rows by then.
        QMetaObject::invokeMethod(
            this, [error = std::current_exception()] { ZylHandled([&] { std::rethrow_exception(error); }); },
            Qt::QueuedConnection);
    }
}

// ------------------------------------------------------------ the query

void TfrmObjektRedigering::StartQueryDrag(QWidget* control)
{
    // The query is written to XML when the drag starts, so later edits in this window do not
    // change what is dropped. The root table's id goes with it for the check in Panel3DragOver.
    if (!builder_)
        throw Exception(QStringLiteral("Ingen queryBuilder aktiv."));
    // The previous drag object is freed here and not when its drag ends. The parent set below also
    // ties it to the control, so the last one goes with the window.
    delete currentQueryDrag().data();
    auto* drag = new TZylStandardQueryDragObject(control, builder_->SaveToXML(), builder_->GetRootTable()->TableID());
    drag->setParent(control);
    currentQueryDrag() = drag;
    platform::DragEngine::instance().start(drag);
}

void TfrmObjektRedigering::Header1StartDrag()
{
    StartQueryDrag(Header1);
}

void TfrmObjektRedigering::Panel3StartDrag()
{
    StartQueryDrag(Panel3);
}

// Only a query for the same table fits: one built for table 12 is accepted by a window whose
// tableId_ is 12 and refused by others. Drags of another type leave the event as it was.
void TfrmObjektRedigering::Panel3DragOver(platform::DragOverEvent* event)
{
    auto* drag = qobject_cast<TZylQueryDragObject*>(event->dragObject());
    if (drag)
        event->setDropAccepted(drag->GetTableID() == tableId_);
}

void TfrmObjektRedigering::Panel3DragDrop(platform::DragDropEvent* event)
{
    auto* drag = qobject_cast<TZylQueryDragObject*>(event->dragObject());
    if (!drag)
        return;
    // The builder must be loaded first, because the inspector takes the search values it shows
    // from the builder.
    builder_->LoadFromXML(drag->GetQuery());
    inspector_->LoadSearchValues(builder_.get());
}
