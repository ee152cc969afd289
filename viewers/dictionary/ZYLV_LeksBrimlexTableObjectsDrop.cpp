/*
 * Gives a grid a drop target whose hover and drop handlers recognise a drag by the same test, so
 * both agree on what counts as table objects. Hovering passes the table id and the number of ids
 * to the caller's test; dropping passes the table id and the keys to the caller's action.
 */
#include "viewers/dictionary/ZYLV_LeksBrimlexTableObjectsDrop.h"

#include "foundation/L1StringList.h"
#include "foundation/ZylGridDropTarget.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TableObjectsDragObject.h"

namespace {

// The drag as table objects with a source table; null for any other drag.
TZylTableObjectsDragObject* tableObjects(platform::DragControlObject* drag) {
    auto* objects = qobject_cast<TZylTableObjectsDragObject*>(drag);
    return objects && objects->GetSourceTable() ? objects : nullptr;
}

} // namespace

TZylGridDropTarget* ConnectTableObjectsDrop(TZylGrid* grid, TLeksBrimlexTableObjectsAccept accepts,
                                            TLeksBrimlexTableObjectsDrop drop) {
    auto* target = new TZylGridDropTarget(grid);
    // Both handlers keep their own copy of the caller's function, so whatever that function refers
    // to must live as long as the target can be called.
    target->OnDragOver = [accepts](TZylGrid*, platform::DragControlObject* drag, QPoint, platform::DragState, bool& accept) {
        TZylTableObjectsDragObject* objects = tableObjects(drag);
        accept = objects && accepts(objects->GetSourceTable()->TableID(), objects->GetObjectIDs()->count());
    };
    target->OnDragDrop = [drop](TZylGrid*, platform::DragControlObject* drag, QPoint) {
        if (TZylTableObjectsDragObject* objects = tableObjects(drag))
            drop(objects->GetSourceTable()->TableID(), objects->GetObjectIDs()->toStringList());
    };
    return target;
}
