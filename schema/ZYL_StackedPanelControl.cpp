/*
 * Keeps a stack of child panels where activating one shows it on top at full size and hides and
 * disables the others. Panels drive the control: reparenting or activating one calls
 * SetActivePanel, which updates active_ and the child order together. Loss of the active child
 * arrives as a child event, and ActivePanel restores the order when another widget was put on top.
 */
#include "schema/ZYL_StackedPanelControl.h"

#include "foundation/ZYL_Errors.h"

#include <QChildEvent>

namespace {

void assertStackParent(QWidget* parent) {
    ZYL_ASSERT_MSG(!parent || qobject_cast<TZylStackedPanelControl*>(parent),
                   QStringLiteral("a stacked panel's parent must be a stacked-panel control"));
}

// The first child as a panel for the control to activate; a plain widget there counts as
// no panel, which leaves the topmost child active.
TZylStackedPanel* firstPanel(TZylStackedPanelControl* control) {
    for (QObject* child : control->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            return qobject_cast<TZylStackedPanel*>(widget);
    return nullptr;
}

} // namespace

TZylStackedPanelControl::TZylStackedPanelControl(QWidget* parent) : QWidget(parent) {}

QList<QWidget*> TZylStackedPanelControl::childWidgets() const {
    QList<QWidget*> widgets;
    for (QObject* child : children())
        if (child->isWidgetType())
            widgets.append(static_cast<QWidget*>(child));
    return widgets;
}

TZylStackedPanel* TZylStackedPanelControl::ActivePanel() {
    const QList<QWidget*> widgets = childWidgets();
    if (widgets.isEmpty())
        active_ = nullptr;
    else if (widgets.last() != active_)
        SetActivePanel(active_);
    return active_;
}

void TZylStackedPanelControl::SetActivePanel(TZylStackedPanel* panel) {
    const QList<QWidget*> widgets = childWidgets();
    if (panel) {
        bool matched = false;
        for (QWidget* widget : widgets) {
            if (widget == panel) {
                matched = true;
                active_ = panel;
            } else {
                widget->setEnabled(false);
                widget->hide();
            }
        }
        // A panel that is no child has led to all children being hidden by now, so the topmost one
        // takes its place. If that is a plain widget, active_ keeps its earlier value.
        if (!matched && !widgets.isEmpty())
            if (auto* last = qobject_cast<TZylStackedPanel*>(widgets.last()))
                active_ = last;
    } else if (!widgets.isEmpty()) {
        if (auto* last = qobject_cast<TZylStackedPanel*>(widgets.last()))
            active_ = last;
    }
    // active_ may still name a panel that has left this control, so it is tested against the
    // current children before it is first dereferenced.
    if (active_ && !widgets.contains(active_))
        active_ = nullptr;
    if (!active_)
        return;
    active_->setEnabled(true);
    active_->setGeometry(rect());
    active_->show();
    active_->raise();
    active_->update();
}

void TZylStackedPanelControl::activateNextPanel() {
    // Forgetting the old panel first leaves no active panel when no child widget remains or the
    // topmost one is a plain widget.
    active_ = nullptr;
    if (!childWidgets().isEmpty())
        SetActivePanel(nullptr);
}

void TZylStackedPanelControl::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->removed() && event->child() == static_cast<QObject*>(active_))
        activateNextPanel();
}

void TZylStackedPanelControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* widget : childWidgets())
        if (qobject_cast<TZylStackedPanel*>(widget))
            widget->setGeometry(rect());
}

// The base gets no parent, so that SetParent does the attaching with its assertion and activation.
TZylStackedPanel::TZylStackedPanel(QWidget* parent) : QWidget(nullptr) {
    SetParent(parent);
}

TZylStackedPanelControl* TZylStackedPanel::StackedPanelControl() const {
    return qobject_cast<TZylStackedPanelControl*>(parentWidget());
}

bool TZylStackedPanel::Active() const {
    TZylStackedPanelControl* control = StackedPanelControl();
    return control && control->ActivePanel() == this;
}

void TZylStackedPanel::SetActive(bool active) {
    TZylStackedPanelControl* control = StackedPanelControl();
    if (!control)
        return;
    // Deactivating a panel that is the sole child leaves it active, as it is the first child too.
    if (active)
        control->SetActivePanel(this);
    else if (Active())
        control->SetActivePanel(firstPanel(control));
}

void TZylStackedPanel::SetParent(QWidget* parent) {
    assertStackParent(parent);
    TZylStackedPanelControl* old = StackedPanelControl();
    if (parent == old && parent)
        return;
    setParent(parent);
    if (auto* control = qobject_cast<TZylStackedPanelControl*>(parent))
        control->SetActivePanel(this);
    // Runs after the move, so this panel is no longer among the old control's children and cannot
    // be chosen again.
    if (old)
        old->SetActivePanel(firstPanel(old));
}
