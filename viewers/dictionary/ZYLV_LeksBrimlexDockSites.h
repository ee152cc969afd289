#pragma once
// The article editor's dock sites: the page control (one tab page per sub-editor), the
// bottom dock panel and the right dock panel, each panel a splitter whose members stand
// side by side (bottom) or top to bottom (right). The editor embeds one and docks its
// sub-editors through it; a floating sub-editor waits hidden on the editor.

#include <QPointer>
#include <QWidget>

class QSplitter;
class QSplitterHandle;
class QTabWidget;

class TZylLeksBrimlexDockSites : public QWidget {
    Q_OBJECT
public:
    // host: the editor, where floating sub-editors are kept.
    explicit TZylLeksBrimlexDockSites(QWidget* host);

    // Takes the control out of its place and docks it at position: 0 a new tab page,
    // 1 the bottom panel, 2 the right panel, 3 floating. Another position is refused
    // before anything moves. Sub-editors hear BeforeUndock and AfterDock.
    void DockSubViewer(QWidget* control, quint8 position);
    // Every sub-editor on the page that became active hears PageActivated.
    void PageControlMainChange(int index);

    QTabWidget* PageControlMain() const { return pageControlMain_; }
    QSplitter* PanelDockSiteBottom() const { return bottom_.panel; }
    QSplitter* PanelDockSiteRight() const { return right_.panel; }
    // The handles between each panel and the page control.
    QSplitterHandle* SplitterDockSiteBottom() const;
    QSplitterHandle* SplitterDockSiteRight() const;
    // The member that took the panel's remaining space last.
    QWidget* ClientOf(const QSplitter* panel) const;

private:
    struct Panel {
        QSplitter* panel = nullptr;
        QPointer<QWidget> client;
    };
    Panel* panelOf(const QWidget* widget);
    void takeOut(QWidget* control);
    void removeFromPanel(Panel& panel, QWidget* control);
    void insertIntoPanel(Panel& panel, QWidget* control);
    void addTabPage(QWidget* control);
    void updatePanelVisibility();

    QWidget* host_;
    QSplitter* outer_;
    QSplitter* inner_;
    QTabWidget* pageControlMain_;
    Panel bottom_;
    Panel right_;
    bool docking_ = false;
};
