#pragma once
// The base frame of the article editor's sub-editors: the bound tree node, the caption
// its container shows, the read-only flag, and the dock actions of its pop-up menu. Its
// owner is the editor, asked for IZylLeksOrdbokViewer.

#include "foundation/ZylInterface.h"

#include <QWidget>

class IZylLeksOrdbokViewer;
class IZylTreeNode;
class QAction;
class QMenu;

namespace platform {
class DataSet;
}

class TZylLeksBrimlexSubViewer : public QWidget {
    Q_OBJECT
public:
    // Dock places as bits of SetAllowedDockPlaces.
    enum DockPlace : quint8 { DockTabs = 1, DockBottom = 2, DockRight = 4, DockFloating = 8 };

    explicit TZylLeksBrimlexSubViewer(QWidget* owner);
    ~TZylLeksBrimlexSubViewer() override;

    virtual zyl::Ref<IZylTreeNode> GetTreeNode();
    // Binds the node and calls DoTreeNodeChanged unless it is the bound one already.
    virtual void SetTreeNode(const zyl::Ref<IZylTreeNode>& node);
    virtual QString GetCaption();
    virtual void SetCaption(const QString& caption);
    // The window or tab page that holds the frame takes its caption.
    virtual void UpdateContainerCaption();
    virtual void DoTreeNodeChanged();
    virtual bool GetReadOnly();
    virtual void SetReadOnly(bool value);
    // Runs when the frame's tab page becomes the active one and after every docking.
    virtual void PageActivated();
    virtual void DeleteNode(const zyl::Ref<IZylTreeNode>& node);
    virtual void HideFieldGroup(quint8 group);
    virtual void ShowFieldGroup(quint8 group);
    virtual platform::DataSet* DataSetForNode(const zyl::Ref<IZylTreeNode>& node);

    void SetAllowedDockPlaces(quint8 places);
    quint8 AllowedDockPlaces() const { return allowedDockPlaces_; }
    // Called by the editor once it has docked the frame, and before it moves it.
    void AfterDock();
    void BeforeUndock() {}
    // Brings the sub-editor to the front: its window, or its tab page when that is not
    // the active one. Not QWidget::setFocus: no control gets the keyboard focus.
    void SetFocus();

    IZylLeksOrdbokViewer* Editor() const { return editor_.get(); }
    QAction* ActionDockPanelControl() const { return actionDockPanelControl_; }
    QAction* ActionDockRight() const { return actionDockRight_; }
    QAction* ActionDockBottom() const { return actionDockBottom_; }
    QAction* ActionFloat() const { return actionFloat_; }
    QMenu* PopupMenu() const { return popupMenu_; }

protected:
    // Binds another node in place of the bound one without a change notice.
    void ReplaceTreeNode(const zyl::Ref<IZylTreeNode>& node);

private:
    QAction* dockAction(const QString& caption, quint8 position);
    // The window that holds the frame, unless that is its owner (where a floating
    // sub-editor waits, hidden).
    QWidget* containingForm() const;

    QWidget* owner_;
    zyl::Ref<IZylLeksOrdbokViewer> editor_;
    QString caption_;
    quint8 allowedDockPlaces_ = 0;
    zyl::Ref<IZylTreeNode> treeNode_;
    bool readOnly_ = false;
    QAction* actionDockPanelControl_ = nullptr;
    QAction* actionDockRight_ = nullptr;
    QAction* actionDockBottom_ = nullptr;
    QAction* actionFloat_ = nullptr;
    QMenu* popupMenu_ = nullptr;
};

// The tab widget and index of the tab page that holds widget directly; {nullptr, -1}
// when its parent is no tab page.
struct ZylTabPage {
    class QTabWidget* tabs = nullptr;
    int index = -1;
};
ZylTabPage ZylTabPageOf(const QWidget* widget);
