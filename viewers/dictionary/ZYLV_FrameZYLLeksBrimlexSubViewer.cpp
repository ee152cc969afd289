/*
 * Gives sub-editors their shared behaviour: a bound node, a caption, a read-only flag and a menu
 * of dock actions. The frame does not dock itself: an action asks the editor to do it, and
 * AfterDock then activates the frame and gives the new container its caption. Where the frame sits
 * is not stored but read from its parent widgets each time, as a window or a tab page.
 */
#include "viewers/dictionary/ZYLV_FrameZYLLeksBrimlexSubViewer.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "viewers/dictionary/ZYLV_LeksBrimlexViewerInterfaces.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

// QTabWidget keeps its pages in an inner QStackedWidget, so the chain checked is widget, page,
// stack, tab widget. A null widget or a break in the chain gives the empty result.
ZylTabPage ZylTabPageOf(const QWidget* widget) {
    QWidget* page = widget ? widget->parentWidget() : nullptr;
    QWidget* stack = page ? page->parentWidget() : nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
    if (!tabs || !qobject_cast<QStackedWidget*>(stack))
        return {};
    const int index = tabs->indexOf(page);
    return index < 0 ? ZylTabPage{} : ZylTabPage{tabs, index};
}

namespace {

// The cast goes sideways from QWidget to the interface base, so it works only for an owner whose
// class derives from both.
zyl::Ref<IZylLeksOrdbokViewer> editorOf(QWidget* owner) {
    const zyl::Ref<IZylLeksOrdbokViewer> editor =
        zyl::queryInterface<IZylLeksOrdbokViewer>(dynamic_cast<zyl::IUnknown*>(owner));
    ZYL_ASSERT_MSG(editor, QStringLiteral("Owner is not a viewer"));
    return editor;
}

} // namespace

TZylLeksBrimlexSubViewer::TZylLeksBrimlexSubViewer(QWidget* owner)
    : QWidget(owner), owner_(owner), editor_(editorOf(owner)) {
    resize(320, 240);
    // The menu must exist before the dockAction calls, which add to it. The numbers passed there
    // are positions, not DockPlace bits: the bit is 1 shifted left by the position, so position 2
    // (right) matches bit 4.
    popupMenu_ = new QMenu(this);
    actionDockPanelControl_ = dockAction(QStringLiteral("Vis blant &faner"), 0);
    actionDockRight_ = dockAction(QStringLiteral("Vis til &høgre"), 2);
    actionDockBottom_ = dockAction(QStringLiteral("Vis &nede"), 1);
    actionFloat_ = dockAction(QStringLiteral("Vis &flytande"), 3);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu_->popup(mapToGlobal(at)); });
    SetCaption(objectName());
    readOnly_ = false;
}

TZylLeksBrimlexSubViewer::~TZylLeksBrimlexSubViewer() = default;

QAction* TZylLeksBrimlexSubViewer::dockAction(const QString& caption, quint8 position) {
    auto* action = new QAction(caption, this);
    connect(action, &QAction::triggered, this, [this, position] { editor_->DockSubViewer(this, position); });
    popupMenu_->addAction(action);
    return action;
}

zyl::Ref<IZylTreeNode> TZylLeksBrimlexSubViewer::GetTreeNode() { return treeNode_; }

void TZylLeksBrimlexSubViewer::ReplaceTreeNode(const zyl::Ref<IZylTreeNode>& node) { treeNode_ = node; }

void TZylLeksBrimlexSubViewer::SetTreeNode(const zyl::Ref<IZylTreeNode>& node) {
    if (node == treeNode_)
        return;
    // Stored before the notice, so that an override of DoTreeNodeChanged already reads the new
    // node.
    treeNode_ = node;
    DoTreeNodeChanged();
}

QString TZylLeksBrimlexSubViewer::GetCaption() { return caption_; }

void TZylLeksBrimlexSubViewer::SetCaption(const QString& caption) {
    caption_ = caption;
    UpdateContainerCaption();
}

QWidget* TZylLeksBrimlexSubViewer::containingForm() const {
    QWidget* parent = parentWidget();
    // The owner is excluded because it may itself be a window, whose title would otherwise be
    // overwritten with this caption.
    return parent && parent != owner_ && parent->isWindow() ? parent : nullptr;
}

void TZylLeksBrimlexSubViewer::UpdateContainerCaption() {
    if (QWidget* form = containingForm()) {
        form->setWindowTitle(caption_);
        return;
    }
    const ZylTabPage page = ZylTabPageOf(this);
    if (page.tabs)
        page.tabs->setTabText(page.index, caption_);
}

void TZylLeksBrimlexSubViewer::DoTreeNodeChanged() {}
bool TZylLeksBrimlexSubViewer::GetReadOnly() { return readOnly_; }
// Only the flag is stored here; a subclass with controls to lock must override this.
void TZylLeksBrimlexSubViewer::SetReadOnly(bool value) { readOnly_ = value; }
void TZylLeksBrimlexSubViewer::PageActivated() {}
void TZylLeksBrimlexSubViewer::DeleteNode(const zyl::Ref<IZylTreeNode>&) {}
void TZylLeksBrimlexSubViewer::HideFieldGroup(quint8) {}
void TZylLeksBrimlexSubViewer::ShowFieldGroup(quint8) {}
platform::DataSet* TZylLeksBrimlexSubViewer::DataSetForNode(const zyl::Ref<IZylTreeNode>&) { return nullptr; }

void TZylLeksBrimlexSubViewer::SetAllowedDockPlaces(quint8 places) {
    // Limits only what the menu offers; a frame already docked stays where it is.
    allowedDockPlaces_ = places;
    actionDockPanelControl_->setVisible(places & DockTabs);
    actionDockBottom_->setVisible(places & DockBottom);
    actionDockRight_->setVisible(places & DockRight);
    actionFloat_->setVisible(places & DockFloating);
}

void TZylLeksBrimlexSubViewer::AfterDock() {
    PageActivated();
    UpdateContainerCaption();
}

void TZylLeksBrimlexSubViewer::SetFocus() {
    if (QWidget* form = containingForm()) {
        form->activateWindow();
        return;
    }
    const ZylTabPage page = ZylTabPageOf(this);
    if (!page.tabs || page.tabs->currentIndex() == page.index)
        return;
    {
        // The page control's change handler is for the user's switches; this one calls
        // PageActivated itself, once.
        const QSignalBlocker quiet(page.tabs);
        page.tabs->setCurrentIndex(page.index);
    }
    // Runs after the blocker's scope has ended, so the tab widget's signals work again during the
    // activation.
    PageActivated();
}
