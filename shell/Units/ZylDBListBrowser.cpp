/*
 * Moves a list window's selection one object forward or back for the viewer below it, and makes
 * the meta controller handed to such viewers. Next and Previous both go through step, which finds
 * the neighbour, selects it, shows it and scrolls to it. The form is held weakly, so once it is
 * gone calls return false or an empty reference.
 */
#include "shell/Units/ZylDBListBrowser.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/ListView.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "shell/Units/ZYL_DBListObject.h"
#include "shell/Units/ZylDBListWindow.h"

bool TZylDBListBrowser::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
}

// The flag is ignored: a call moves by one item whatever it says.
bool TZylDBListBrowser::Next(bool) { return step(true); }

bool TZylDBListBrowser::Previous(bool) { return step(false); }

zyl::Ref<IZylDBServices> TZylDBListBrowser::GetDBServices() {
    if (!form_ || !form_->Session())
        return {};
    return zyl::Ref<IZylDBServices>(new TZYLDOADBServices(form_->Session(), false));
}

bool TZylDBListBrowser::step(bool forward) {
    if (!form_)
        return false;
    platform::ListView* view = form_->ListView();
    if (view->count() == 0)
        return false;
    void* focused = view->focusedData();
    void* target = nullptr;
    // Rows have a neighbour above and below; with nothing focused, forward starts at the first row
    // and back at the last.
    if (!form_->IconStyle()) {
        if (!focused)
            target = view->item(forward ? 0 : view->count() - 1).data;
        else
            target = forward ? view->itemBelow(focused) : view->itemAbove(focused);
    } else {
        const QList<TZylDBListObject*>& byPlace = form_->ObjectsByPlace();
        // indexOf gives -1 when no listed object is focused, and the walk then starts at an end.
        // Of three objects, index 2 going forward gives 3, which is out of range: target stays
        // null and the selection does not move. The item's data pointer must be the object itself,
        // as it is passed to the view below.
        const qsizetype at = byPlace.indexOf(TZylDBListViewForm::ObjectOf(focused));
        if (at < 0)
            target = forward ? byPlace.first() : byPlace.last();
        else if (const qsizetype next = at + (forward ? 1 : -1); next >= 0 && next < byPlace.size())
            target = byPlace.at(next);
    }
    if (!target)
        return false;
    view->selectItem(target, true);
    form_->ShowObject(TZylDBListViewForm::ObjectOf(target));
    view->scrollToItem(target);
    return true;
}

zyl::Ref<IZYLMetaControllerEx> TZylDBListViewInterfacedMetaController::Create(TZYL_MetaController* controller) {
    // A null controller fails here, before anything is made.
    ZYL_ASSERT(controller);
    zyl::Ref<IZYLMetaControllerEx> made(new TZylDBListViewInterfacedMetaController);
    made->SetMetaController(controller);
    return made;
}
