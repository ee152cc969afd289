#pragma once
// The shared edit commands of the main window (copy, cut, paste, select all, undo,
// redo, clear, delete, print). The focused widget is offered as the target; a target
// that answers IZylActionHandler, or has a TZylActionHandler registered for it,
// decides for itself; otherwise the command falls back to its inner edit actions.

#include "foundation/ZylInterface.h"
#include "platform/TargetAction.h"
#include "schema/Zyl_ObjectLockAction.h"   // the lock action of one object belongs to this unit

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class IZylActionHandler : public virtual zyl::IUnknown {
public:
    ZYL_INTERFACE_ID("{ADF44212-24D9-11D5-9174-005004558D68}")
    virtual bool HandlesAction(QAction* action, QObject* target) = 0;
    virtual void UpdateAction(QAction* action, QObject* target) = 0;
    virtual void ExecuteAction(QAction* action, QObject* target) = 0;
};

using TZylActionHandlerHandlesEvent = std::function<void(QAction* action, QObject* sender, bool& handles)>;
using TZylActionHandlerEvent = std::function<void(QAction* action, QObject* sender)>;

// Serves the commands for one widget (or form) through its events, so a form can take
// them over for a control without deriving from it. A handler without OnExecute serves
// nothing and disables every action it is asked to update.
class TZylActionHandler final : public QObject, public zyl::OwnedInterfacedObject, public IZylActionHandler {
    Q_OBJECT
public:
    explicit TZylActionHandler(QObject* owner = nullptr);
    ~TZylActionHandler() override;

    // Held weakly: a destroyed component is no longer served, and a new object at its
    // address is never mistaken for it.
    QObject* Component() const { return component_; }
    void SetComponent(QObject* component) { component_ = component; }

    TZylActionHandlerHandlesEvent OnHandlesAction;
    TZylActionHandlerEvent OnUpdate;
    TZylActionHandlerEvent OnExecute;

    bool HandlesAction(QAction* action, QObject* target) override;
    void UpdateAction(QAction* action, QObject* target) override;
    void ExecuteAction(QAction* action, QObject* target) override;
    bool queryInterface(const zyl::Guid& iid, void** out) override;

private:
    QPointer<QObject> component_;
};

// A widget's own step in the update of the shared commands: while the focus lies in the
// widget (on it or a control inside it), OnUpdate runs before each command decides for
// the focused target. A child of the widget; OnUpdate must not throw.
class TZylActionUpdateHook final : public QObject {
    Q_OBJECT
public:
    explicit TZylActionUpdateHook(QWidget* widget);
    ~TZylActionUpdateHook() override;

    std::function<void(QAction* action)> OnUpdate;

    // Runs the hooks of the focus widget and of the widgets holding it, innermost first.
    static void RunFor(QAction* action, QWidget* focus);

private:
    QWidget* widget_;
};

// The first living handler whose Component is the object; nullptr when none.
TZylActionHandler* FindActionHandler(const QObject* component);

// Frees the handlers and update hooks that are the owner's own children. Their events
// reach back into the owner and the registry finds them until ~QObject: the owner calls
// this in its own destructor.
void ReleaseActionHandlers(QObject* owner);

class TZylAction : public platform::TargetAction {
    Q_OBJECT
public:
    bool HandlesTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

    // The target as a widget; an assertion when it is something else.
    virtual QWidget* TargetControl(QObject* target);

protected:
    // The inner actions become children of the action; either may be absent.
    TZylAction(QObject* parent, platform::TargetAction* primary, platform::TargetAction* secondary);

    bool InnerHandlesTarget(QObject* target);
    bool InnerUpdate(QObject* target);
    void InnerExecute(QObject* target);
    platform::TargetAction* PrimaryAction() const { return primary_; }
    // The target's own handler, else the one registered for it; none.
    static zyl::Ref<IZylActionHandler> HandlerFor(QObject* target);

private:
    platform::TargetAction* primary_;
    platform::TargetAction* secondary_;
};

class TZylActionCopy final : public TZylAction {
    Q_OBJECT
public:
    explicit TZylActionCopy(QObject* parent);
};

class TZylActionCut final : public TZylAction {
    Q_OBJECT
public:
    explicit TZylActionCut(QObject* parent);
};

class TZylActionPaste final : public TZylAction {
    Q_OBJECT
public:
    explicit TZylActionPaste(QObject* parent);
};

class TZylActionSelectAll final : public TZylAction {
    Q_OBJECT
public:
    explicit TZylActionSelectAll(QObject* parent);
};

class TZylActionUndo final : public TZylAction {
    Q_OBJECT
public:
    explicit TZylActionUndo(QObject* parent);
};

class TZylActionRedo final : public TZylAction {
    Q_OBJECT
public:
    explicit TZylActionRedo(QObject* parent);
};

class TZylActionClear final : public TZylAction {
    Q_OBJECT
public:
    explicit TZylActionClear(QObject* parent);
};

// Deletes the current row of a grid's dataset, unless a handler takes it over.
class TZylActionDelete final : public TZylAction {
    Q_OBJECT
public:
    explicit TZylActionDelete(QObject* parent);
};

// Works only through action handlers.
class TZylActionPrint final : public TZylAction {
    Q_OBJECT
public:
    explicit TZylActionPrint(QObject* parent);
};
