#include "platform/StatusBar.h"

#include <QLabel>

namespace platform {

// The bar's layout sizes a panel by its hints. A panel that gives way prefers the width
// it was given and takes down to nothing; a panel that fits its text takes no less than
// the text; any other keeps the width its minimum says. A text set later asks the layout
// anew.
class StatusBar::Panel : public QLabel {
public:
    Panel(int width, QWidget* parent) : QLabel(parent), width_(width) {}

    enum Least { OwnWidth, Nothing, Text };

    void setWidth(int width) {
        width_ = width;
        updateGeometry();
    }
    void setLeast(Least least) {
        least_ = least;
        updateGeometry();
    }

    QSize sizeHint() const override {
        const QSize text = QLabel::sizeHint();
        return least_ == Nothing ? QSize(width_, text.height()) : text;
    }
    QSize minimumSizeHint() const override {
        const int height = QLabel::minimumSizeHint().height();
        switch (least_) {
        case Nothing: return {0, height};
        case Text: return {qMax(width_, QLabel::sizeHint().width()), height};
        case OwnWidth: break;
        }
        return {width_, height};
    }

private:
    int width_;
    Least least_ = OwnWidth;
};

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), simple_(new QLabel(this)) {
    addWidget(simple_, 1);
    showFace();
}

void StatusBar::setSimplePanel(bool on) {
    simplePanel_ = on;
    showFace();
}

QString StatusBar::simpleText() const { return simple_->text(); }

void StatusBar::setSimpleText(const QString& text) { simple_->setText(text); }

QLabel* StatusBar::addPanel(int width, bool stretch) {
    auto* label = new Panel(width, this);
    label->setMinimumWidth(width);
    if (!stretch)
        label->setMaximumWidth(width);
    addWidget(label, stretch ? 1 : 0);
    panels_.append(label);
    showFace();
    return label;
}

QLabel* StatusBar::panel(int index) const { return panels_.at(index); }

void StatusBar::setPanelWidth(int index, int width) {
    Panel* label = panels_.at(index);
    // The hints rule from here on: an explicit minimum would outweigh them.
    label->setMinimumWidth(0);
    label->setMaximumWidth(width);
    label->setWidth(width);
    label->setLeast(Panel::Nothing);
}

void StatusBar::setPanelFitsText(int index) {
    Panel* label = panels_.at(index);
    label->setMinimumWidth(0);
    label->setLeast(Panel::Text);
}

void StatusBar::showFace() {
    simple_->setVisible(simplePanel_);
    for (QLabel* label : panels_)
        label->setVisible(!simplePanel_);
}

} // namespace platform
