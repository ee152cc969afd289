#pragma once
// An action that decides for itself whether it can act on the focused widget. The
// focus widget is offered as the target, and when the action does not handle it, the
// form holding it (an MDI child's form, or the window): `HandlesTarget` says whether the action
// applies, `UpdateTarget` sets its enabled state, `ExecuteTarget` does the work.
// The enabled state follows the focus, so a disabled action leaves its shortcut
// to the focused widget (an Alt+Down meant for a combo box is not swallowed), and to
// an action of a widget around the focus bound to the same key.

#include <QAction>
#include <QList>

#include <functional>

namespace platform {

class TargetAction : public QAction {
    Q_OBJECT
public:
    explicit TargetAction(QObject* parent = nullptr);

    virtual bool HandlesTarget(QObject* target);
    virtual void UpdateTarget(QObject* target);
    virtual void ExecuteTarget(QObject* target);

    // Recomputes the enabled state for the widget that has the focus now; called on
    // every focus change, and by owners whose targets change under a steady focus.
    void updateForFocus();

    // Replaces, for this action, the targets offered in turn (the focused widget, then
    // its form) by the provider's; an empty list handles nothing. Without one: unchanged.
    using TargetProvider = std::function<QList<QObject*>()>;
    void setTargetProvider(TargetProvider provider) { targetProvider_ = std::move(provider); }

private:
    // Sets the target to the focused widget or its form, whichever the action handles
    // first; false when it handles neither.
    bool handledTarget(QObject*& target);
    void executeForFocus();
    // A widget around the focus holds an action of its own with one of this action's
    // keys: Qt would fire neither of two enabled actions, so this one steps back.
    bool keyTakenAtFocus() const;

    TargetProvider targetProvider_;
};

} // namespace platform
