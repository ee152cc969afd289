#pragma once
// A status bar with two faces: one simple text across the whole bar, or a row of
// panels (labels of fixed width). The simple-panel switch chooses which shows.

#include <QList>
#include <QStatusBar>

class QLabel;

namespace platform {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    bool simplePanel() const { return simplePanel_; }
    void setSimplePanel(bool on);

    QString simpleText() const;
    QLabel* simpleLabel() const { return simple_; }
    void setSimpleText(const QString& text);

    // Appends a panel of the given width; the last one may be given stretch.
    QLabel* addPanel(int width, bool stretch = false);
    int panelCount() const { return int(panels_.size()); }
    QLabel* panel(int index) const;

    // A width the window gives a panel as the bar's size changes: the panel keeps it while
    // the bar has room and gives way, down to nothing, to a panel that fits its text.
    void setPanelWidth(int index, int width);
    // The stretching panel is never narrower than its text, whatever its text becomes.
    void setPanelFitsText(int index);

private:
    class Panel;
    void showFace();

    QLabel* simple_;
    QList<Panel*> panels_;
    bool simplePanel_ = false;
};

} // namespace platform
