#include "platform/TargetAction.h"

#include <QApplication>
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

void TargetAction::UpdateTarget(QObject*) {}

void TargetAction::ExecuteTarget(QObject*) {}

void TargetAction::updateForFocus() {
    QWidget* target = QApplication::focusWidget();
    if (HandlesTarget(target))
        UpdateTarget(target);
    else
        setEnabled(false);
}

void TargetAction::executeForFocus() {
    QWidget* target = QApplication::focusWidget();
    if (HandlesTarget(target))
        ExecuteTarget(target);
}

} // namespace platform
