/*
 * Both actions start at the target widget, climb to the nearest object viewer around it and ask
 * that viewer to step. HandlesTarget uses the same search to say whether the action applies. The
 * subclasses add only the shortcut and the direction. No viewer is stored, so each call finds it
 * anew.
 */
#include "foundation/ZylObjectViewerAction.h"

#include "foundation/ZylObjectViewer.h"

#include <QApplication>
#include <QWidget>

namespace {

// The viewer whose frame holds the target: the first widget from the target up
// that implements the viewer interface.
zyl::Ref<IZYLObjectViewer> viewerAround(QObject* target) {
    for (auto* widget = qobject_cast<QWidget*>(target); widget; widget = widget->parentWidget())
        if (auto* object = dynamic_cast<zyl::IUnknown*>(widget))
            if (zyl::Ref<IZYLObjectViewer> viewer = zyl::queryInterface<IZYLObjectViewer>(object))
                return viewer;
    return {};
}

} // namespace

bool TZylObjectViewerAction::HandlesTarget(QObject* target) {
    const zyl::Ref<IZYLObjectViewer> viewer = viewerAround(target);
    return viewer && viewer->GetBrowser();
}

void TZylObjectViewerAction::UpdateTarget(QObject*) {
    setEnabled(true);
}

void TZylObjectViewerAction::ExecuteTarget(QObject* target) {
    // With no viewer around the target nothing happens, not even a beep.
    if (const zyl::Ref<IZYLObjectViewer> viewer = viewerAround(target))
        if (!Browse(*viewer))
            QApplication::beep();
}

TZylObjectViewerActionNextObject::TZylObjectViewerActionNextObject(QObject* owner)
    : TZylObjectViewerAction(owner) {
    setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
}

bool TZylObjectViewerActionNextObject::Browse(IZYLObjectViewer& viewer) {
    return viewer.BrowseNext();
}

TZylObjectViewerActionPreviousObject::TZylObjectViewerActionPreviousObject(QObject* owner)
    : TZylObjectViewerAction(owner) {
    setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
}

bool TZylObjectViewerActionPreviousObject::Browse(IZYLObjectViewer& viewer) {
    return viewer.BrowsePrevious();
}
