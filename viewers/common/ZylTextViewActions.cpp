/*
 * Joins copy and select-all to one text view through a single action handler, whose three
 * callbacks decide whether an action is taken, whether it is enabled and what it does.
 */
#include "viewers/common/ZylTextViewActions.h"

#include "schema/Zyl_Actions.h"

#include <QTextBrowser>

void ZylServeCopyAndSelectAll(QObject* owner, QTextBrowser* view) {
    auto* handler = new TZylActionHandler(owner);
    handler->SetComponent(view);
    handler->OnHandlesAction = [view](QAction* action, QObject* target, bool& handles) {
        handles = target == view && (qobject_cast<TZylActionCopy*>(action) || qobject_cast<TZylActionSelectAll*>(action));
    };
    handler->OnUpdate = [view](QAction* action, QObject*) {
        action->setEnabled(qobject_cast<TZylActionSelectAll*>(action) || view->textCursor().hasSelection());
    };
    // The else branch relies on OnHandlesAction: a third action claimed there would select all.
    handler->OnExecute = [view](QAction* action, QObject*) {
        if (qobject_cast<TZylActionCopy*>(action))
            view->copy();
        else
            view->selectAll();
    };
}
