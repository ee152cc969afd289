#pragma once
// A panel holding a stack of panels that fill it, exactly one of which - the active
// panel - is visible and enabled. The z-order is the child order: the last child is
// topmost.

#include <QWidget>

class TZylStackedPanel;

class TZylStackedPanelControl : public QWidget {
    Q_OBJECT
public:
    explicit TZylStackedPanelControl(QWidget* parent = nullptr);

    // Brings the active panel back to the top first when something else got there; nil
    // when the control holds no children.
    TZylStackedPanel* ActivePanel();

    // Hides and disables every other child and shows, enables and raises the panel. A
    // panel that is not a child, or nil, makes the topmost child active when it is a
    // stacked panel.
    void SetActivePanel(TZylStackedPanel* panel);

protected:
    void childEvent(QChildEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QWidget*> childWidgets() const;
    void activateNextPanel();

    // Compared by address only: a removed child is reported after it has left.
    TZylStackedPanel* active_ = nullptr;
};

class TZylStackedPanel : public QWidget {
    Q_OBJECT
public:
    // The parent must be nil or a stacked-panel control (assertion).
    explicit TZylStackedPanel(QWidget* parent = nullptr);

    // Whether this is the active panel of the stacked-panel control holding it.
    bool Active() const;
    // True activates it; false while active hands the stack to the control's first child.
    void SetActive(bool active);

    // The parent when it is a stacked-panel control, else nil.
    TZylStackedPanelControl* StackedPanelControl() const;
    void SetStackedPanelControl(TZylStackedPanelControl* control) { SetParent(control); }

    // The new parent (nil or a stacked-panel control, assertion) activates this panel; the
    // old one activates its first child.
    void SetParent(QWidget* parent);
};
