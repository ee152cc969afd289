/*
 * Gives the editor frames of tree-node objects their shared behaviour. The constructor builds the
 * panel around the frame, ShowNodeObject remembers the object and brings the panel forward, and
 * DeleteNodeObject accepts that same object only. The object is held by a QPointer, so it reads as
 * null once freed.
 */
#include "viewers/common/Frm_TreeNodeObjects.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_StackedPanelControl.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

TZylStackedPanelControl* stackOf(QObject* owner)
{
    auto* control = qobject_cast<TZylStackedPanelControl*>(owner);
    ZYL_ASSERT_MSG(control, QStringLiteral("a tree-node object frame's owner must be a stacked-panel control"));
    return control;
}

} // namespace

// The frame starts without a parent; addWidget hands it to the panel, which then owns it.
TZylBasicTreeNodeObjectViewerFrame::TZylBasicTreeNodeObjectViewerFrame(QObject* owner)
    : QWidget(nullptr), panel_(new TZylStackedPanel(stackOf(owner)))
{
    panel_->setWindowTitle(QString());
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    resize(320, 240);
}

void TZylBasicTreeNodeObjectViewerFrame::SetDBServices(const zyl::Ref<IZylDBServices>& services)
{
    if (dbServices_.get() != services.get())
        dbServices_ = services;
}

void TZylBasicTreeNodeObjectViewerFrame::ShowNodeObject(TZylBasicTreeNodeObject* obj)
{
    currentObject_ = obj;
    panel_->SetActive(true);
}

void TZylBasicTreeNodeObjectViewerFrame::DeleteNodeObject(TZylBasicTreeNodeObject* obj)
{
    // Null is refused separately, since it would equal currentObject_ when nothing is shown.
    ZYL_ASSERT_MSG(obj && obj == currentObject_, QStringLiteral("only the object shown can be deleted"));
}

void TZylBasicTreeNodeObjectViewerFrame::FocusFirstControl()
{
    // The focus chain is the tab order of the whole window; the frame's own controls come
    // in it in their order.
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        // Enabled and visible are judged relative to the frame, so this also works before the
        // window is shown. The chain is circular, and the loop ends on coming back to the frame.
        if (!isAncestorOf(widget) || !widget->isEnabledTo(this) || !widget->isVisibleTo(this)
            || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        widget->setFocus(Qt::TabFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            line->selectAll();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            plain->selectAll();
        else if (auto* rich = qobject_cast<QTextEdit*>(widget))
            rich->selectAll();
        return;
    }
}
