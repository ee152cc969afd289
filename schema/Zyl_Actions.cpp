/*
 * Routes each shared edit command to whoever serves the target. HandlesTarget, UpdateTarget and
 * ExecuteTarget of TZylAction take the same path: routedTarget may put a grid in place of its open
 * cell editor, handlerFor looks for a handler, and the inner actions get their turn when none is
 * found. The path is walked again on each call, so a handler that comes or goes between update and
 * execution counts at once. Handlers and update hooks enter two static lists when constructed and
 * leave them when destroyed; the lists have no lock, so this belongs on the GUI thread.
 */
#include "schema/Zyl_Actions.h"

#include "foundation/ZylGrid.h"

#include "foundation/ZYL_Errors.h"
#include "schema/Zyl_DataSetActions.h"
#include "schema/Zyl_EditActions.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Built on first use, so a handler constructed early still finds a list to enter. The order of
// registration matters: FindActionHandler takes the first match.
std::vector<TZylActionHandler*>& registeredHandlers() {
    static std::vector<TZylActionHandler*> handlers;
    return handlers;
}

// The target's own answer first, then a handler registered for it.
zyl::Ref<IZylActionHandler> handlerFor(QObject* target) {
    // A target that does not implement zyl::IUnknown, or does not answer the interface, falls
    // through to the registry. A null target passes both tests and ends with an empty reference.
    if (auto* object = dynamic_cast<zyl::IUnknown*>(target))
        if (zyl::Ref<IZylActionHandler> handler = zyl::queryInterface<IZylActionHandler>(object))
            return handler;
    if (TZylActionHandler* handler = FindActionHandler(target))
        return zyl::Ref<IZylActionHandler>(handler);
    return {};
}

// The open cell editor of a grid offers the grid first: when the grid has a handler
// that takes the action, the grid is the target; else the editor is, as ever.
QObject* routedTarget(QAction* action, QObject* target) {
    // Item views parent a cell editor to their viewport, and the viewport to the view, so the grid
    // is two steps up. The comparison with viewport() turns away widgets that sit in another child
    // of the grid. A control nested deeper inside a composite editor is not matched and stays the
    // target itself.
    auto* editor = qobject_cast<QWidget*>(target);
    QWidget* viewport = editor ? editor->parentWidget() : nullptr;
    auto* grid = qobject_cast<TZylGrid*>(viewport ? viewport->parentWidget() : nullptr);
    if (!grid || grid->viewport() != viewport)
        return target;
    // The handler must claim this very action. If its mere presence were enough, a grid handler
    // that takes only delete would also pull copy and paste away from the text being edited.
    const zyl::Ref<IZylActionHandler> handler = handlerFor(grid);
    return handler && handler->HandlesAction(action, grid) ? grid : target;
}

std::vector<TZylActionUpdateHook*>& updateHooks() {
    static std::vector<TZylActionUpdateHook*> hooks;
    return hooks;
}

platform::TargetAction* editAction(TZylEditCommand command) {
    return new TZylEditAction(command, nullptr);
}

// Decided afresh for the target: the focus may have kept still while the text or
// the selection changed.
bool readyFor(platform::TargetAction* inner, QObject* target) {
    // A null inner action counts as not ready, so callers can pass an absent secondary without a
    // check. The call also leaves the inner action's enabled state set for this target.
    if (!inner || !inner->HandlesTarget(target)) return false;
    inner->UpdateTarget(target);
    return inner->isEnabled();
}

} // namespace

// Registered at once, but not found for any object until SetComponent has named one.
TZylActionHandler::TZylActionHandler(QObject* owner) : QObject(owner) {
    registeredHandlers().push_back(this);
}

TZylActionHandler::~TZylActionHandler() {
    auto& handlers = registeredHandlers();
    handlers.erase(std::remove(handlers.begin(), handlers.end(), this), handlers.end());
}

bool TZylActionHandler::HandlesAction(QAction* action, QObject* target) {
    // Without OnExecute the handler declines even when OnHandlesAction would accept, and an event
    // that leaves handles untouched declines too.
    if (target == this || !target || target != component_ || !OnExecute || !OnHandlesAction) return false;
    bool handles = false;
    OnHandlesAction(action, target, handles);
    return handles;
}

// OnUpdate has to set the enabled state itself, since nothing is preset here. A handler with
// OnExecute but no OnUpdate leaves the action disabled.
void TZylActionHandler::UpdateAction(QAction* action, QObject* target) {
    if (target && target == component_ && OnExecute && OnUpdate)
        OnUpdate(action, target);
    else
        action->setEnabled(false);
    // No events run here: updates come from the idle pass, and a nested pass there would
    // leave the window system's input set aside. Qt repaints a changed action's buttons
    // in its own next pass.
}

void TZylActionHandler::ExecuteAction(QAction* action, QObject* target) {
    if (target && target == component_ && OnExecute)
        OnExecute(action, target);
}

bool TZylActionHandler::queryInterface(const zyl::Guid& iid, void** out) {
    return zyl::answerInterfaces<IZylActionHandler>(this, iid, out)
           || zyl::OwnedInterfacedObject::queryInterface(iid, out);
}

TZylActionUpdateHook::TZylActionUpdateHook(QWidget* widget) : QObject(widget), widget_(widget) {
    updateHooks().push_back(this);
}

TZylActionUpdateHook::~TZylActionUpdateHook() {
    auto& hooks = updateHooks();
    hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
}

// Walks from the focus widget up through its parents. The list is copied for each widget because
// OnUpdate may create a hook, and growing the list in mid-loop would invalidate its iterators.
void TZylActionUpdateHook::RunFor(QAction* action, QWidget* focus) {
    for (QWidget* w = focus; w; w = w->parentWidget())
        for (TZylActionUpdateHook* hook : std::vector<TZylActionUpdateHook*>(updateHooks()))
            if (hook->widget_ == w && hook->OnUpdate)
                hook->OnUpdate(action);
}

TZylActionHandler* FindActionHandler(const QObject* component) {
    // A handler whose component was destroyed reports a null Component, so without this test a
    // null query would match it.
    if (!component) return nullptr;
    for (TZylActionHandler* handler : registeredHandlers())
        if (handler->Component() == component)
            return handler;
    return nullptr;
}

// Each deletion takes the object out of its registry through the destructor. findChildren returns
// a list of its own, so the owner's child list may shrink meanwhile. Handlers owned by deeper
// children stay.
void ReleaseActionHandlers(QObject* owner) {
    qDeleteAll(owner->findChildren<TZylActionHandler*>(Qt::FindDirectChildrenOnly));
    qDeleteAll(owner->findChildren<TZylActionUpdateHook*>(Qt::FindDirectChildrenOnly));
}

zyl::Ref<IZylActionHandler> TZylAction::HandlerFor(QObject* target) { return handlerFor(target); }

TZylAction::TZylAction(QObject* parent, platform::TargetAction* primary, platform::TargetAction* secondary)
    : platform::TargetAction(parent), primary_(primary), secondary_(secondary) {
    // The inner actions arrive without a parent; adopting them here ties their lifetime to this
    // action.
    for (platform::TargetAction* inner : {primary_, secondary_})
        if (inner) inner->setParent(this);
}

bool TZylAction::HandlesTarget(QObject* target) {
    if (!target) return false;
    target = routedTarget(this, target);
    // A handler's answer is final: when it declines, the inner actions are not asked.
    if (const zyl::Ref<IZylActionHandler> handler = handlerFor(target))
        return handler->HandlesAction(this, target);
    return InnerHandlesTarget(target);
}

void TZylAction::UpdateTarget(QObject* target) {
    if (!target) return;
    // Hooks run for the focus widget rather than the target, and before routing, so what they
    // change is already in place when the handler or inner action decides.
    TZylActionUpdateHook::RunFor(this, QApplication::focusWidget());
    target = routedTarget(this, target);
    if (const zyl::Ref<IZylActionHandler> handler = handlerFor(target))
        handler->UpdateAction(this, target);
    else
        setEnabled(InnerUpdate(target));
}

void TZylAction::ExecuteTarget(QObject* target) {
    target = routedTarget(this, target);
    if (const zyl::Ref<IZylActionHandler> handler = handlerFor(target))
        handler->ExecuteAction(this, target);
    else
        InnerExecute(target);
}

// Null passes through as null; only a non-null object that is no widget breaks the assertion.
QWidget* TZylAction::TargetControl(QObject* target) {
    auto* control = qobject_cast<QWidget*>(target);
    ZYL_ASSERT(control || !target);
    return control;
}

bool TZylAction::InnerHandlesTarget(QObject* target) {
    if (!primary_) return false;
    return primary_->HandlesTarget(target) || (secondary_ && secondary_->HandlesTarget(target));
}

bool TZylAction::InnerUpdate(QObject* target) {
    if (!primary_ || !primary_->HandlesTarget(target)) return false;
    return readyFor(primary_, target) || readyFor(secondary_, target);
}

// Readiness is worked out again at the moment of execution, and at most one inner action runs, the
// primary first.
void TZylAction::InnerExecute(QObject* target) {
    if (readyFor(primary_, target))
        primary_->ExecuteTarget(target);
    else if (readyFor(secondary_, target))
        secondary_->ExecuteTarget(target);
}

TZylActionCopy::TZylActionCopy(QObject* parent)
    : TZylAction(parent, editAction(TZylEditCommand::Copy), nullptr) {}

TZylActionCut::TZylActionCut(QObject* parent)
    : TZylAction(parent, editAction(TZylEditCommand::Cut), nullptr) {}

TZylActionPaste::TZylActionPaste(QObject* parent)
    : TZylAction(parent, editAction(TZylEditCommand::Paste), nullptr) {}

TZylActionSelectAll::TZylActionSelectAll(QObject* parent)
    : TZylAction(parent, editAction(TZylEditCommand::SelectAll), nullptr) {}

TZylActionUndo::TZylActionUndo(QObject* parent)
    : TZylAction(parent, editAction(TZylEditCommand::Undo), nullptr) {}

TZylActionRedo::TZylActionRedo(QObject* parent)
    : TZylAction(parent, editAction(TZylEditCommand::Redo), nullptr) {}

// Clear has its own inner action because a data-bound editor may need its dataset put into edit
// state first.
TZylActionClear::TZylActionClear(QObject* parent) : TZylAction(parent, new TZylDxEditClearFix(nullptr), nullptr) {}

TZylActionDelete::TZylActionDelete(QObject* parent) : TZylAction(parent, new TZylDataSetDelete(nullptr), nullptr) {}

// With no primary, InnerHandlesTarget and InnerUpdate both return false, so the command stays
// disabled wherever no handler serves the target.
TZylActionPrint::TZylActionPrint(QObject* parent) : TZylAction(parent, nullptr, nullptr) {}
