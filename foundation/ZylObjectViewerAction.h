#pragma once
// Keyboard actions that step the object viewer holding the focus to the next or the
// previous object of its browser (Alt+Down, Alt+Up). They apply only where the
// focus lies inside a viewer that has a browser; at the end of the list they beep.

#include "platform/TargetAction.h"

class IZYLObjectViewer;

class TZylObjectViewerAction : public platform::TargetAction {
    Q_OBJECT
public:
    bool HandlesTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

protected:
    using platform::TargetAction::TargetAction;
    // Steps the viewer; false when there was no further object.
    virtual bool Browse(IZYLObjectViewer& viewer) = 0;
};

class TZylObjectViewerActionNextObject final : public TZylObjectViewerAction {
    Q_OBJECT
public:
    explicit TZylObjectViewerActionNextObject(QObject* owner);

protected:
    bool Browse(IZYLObjectViewer& viewer) override;
};

class TZylObjectViewerActionPreviousObject final : public TZylObjectViewerAction {
    Q_OBJECT
public:
    explicit TZylObjectViewerActionPreviousObject(QObject* owner);

protected:
    bool Browse(IZYLObjectViewer& viewer) override;
};
