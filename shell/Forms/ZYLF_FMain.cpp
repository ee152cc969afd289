#include "shell/Forms/ZYLF_FMain.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
    resize(908, 692);
    MdiArea = new QMdiArea(this);
    setCentralWidget(MdiArea);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(this);
        panel->setMinimumWidth(50);
        statusBar()->addWidget(panel, i == 0 ? 1 : 0);
        statusPanels_ << panel;
    }
}

QLabel* TFormMain::StatusPanel(int index) const {
    return statusPanels_.value(index);
}
