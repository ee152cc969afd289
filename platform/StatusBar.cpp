#include "platform/StatusBar.h"

#include <QLabel>

namespace platform {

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
    auto* label = new QLabel(this);
    label->setMinimumWidth(width);
    if (!stretch)
        label->setMaximumWidth(width);
    addWidget(label, stretch ? 1 : 0);
    panels_.append(label);
    showFace();
    return label;
}

void StatusBar::showFace() {
    simple_->setVisible(simplePanel_);
    for (QLabel* label : panels_)
        label->setVisible(!simplePanel_);
}

} // namespace platform
