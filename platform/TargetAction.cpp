/*
 * Ties an action's enabled state and its trigger to whatever holds the focus. A focus change and a
 * trigger both resolve the target afresh through handledTarget, so no target pointer is kept that
 * could outlive its widget. Only a subclass overriding HandlesTarget makes the action usable; the
 * base refuses every target.
 */
#include "platform/TargetAction.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QWidget>

namespace platform {

TargetAction::TargetAction(QObject* parent) : QAction(parent) {
    connect(qApp, &QApplication::focusChanged, this, &TargetAction::updateForFocus);
    connect(this, &QAction::triggered, this, &TargetAction::executeForFocus);
    setEnabled(false);
    // The first decision waits until a subclass is fully built, so its own
    // HandlesTarget is the one asked.
    QMetaObject::invokeMethod(this, &TargetAction::updateForFocus, Qt::QueuedConnection);
}

bool TargetAction::HandlesTarget(QObject*) { return false; }

// updateForFocus only ever disables by itself, so an override has to call setEnabled(true) or the
// action stays disabled.
void TargetAction::UpdateTarget(QObject*) {}

void TargetAction::ExecuteTarget(QObject*) {}

namespace {

// The form holding the widget: the widget inside an MDI sub-window (not the frame),
// or the top-level window.
QWidget* formOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return w;
    return widget ? widget->window() : nullptr;
}

} // namespace

bool TargetAction::handledTarget(QObject*& target) {
    if (targetProvider_) {
        // With a provider set the focus is not consulted, even when its list is empty.
        for (QObject* offered : targetProvider_()) {
            target = offered;
            if (HandlesTarget(offered)) return true;
        }
        target = nullptr;
        return false;
    }
    // Null when nothing in the application has the focus; HandlesTarget is still asked, so
    // overrides must accept null.
    QWidget* focused = QApplication::focusWidget();
    target = focused;
    if (HandlesTarget(focused)) return true;
    QWidget* form = formOf(focused);
    target = form;
    // On false the target may still name the refused form, so callers read it only after true.
    return form && form != focused && HandlesTarget(form);
}

bool TargetAction::keyTakenAtFocus() const {
    const QList<QKeySequence> keys = shortcuts();
    if (keys.isEmpty() || shortcutContext() == Qt::WidgetWithChildrenShortcut)
        return false;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        for (QAction* action : w->actions())
            if (action != this && action->shortcutContext() == Qt::WidgetWithChildrenShortcut)
                for (const QKeySequence& key : action->shortcuts())
                    if (keys.contains(key))
                        return true;
    return false;
}

void TargetAction::updateForFocus() {
    QObject* target = nullptr;
    if (keyTakenAtFocus())
        setEnabled(false);
    else if (handledTarget(target))
        UpdateTarget(target);
    else
        setEnabled(false);
}

void TargetAction::executeForFocus() {
    QObject* target = nullptr;
    if (handledTarget(target))
        ExecuteTarget(target);
}

} // namespace platform
