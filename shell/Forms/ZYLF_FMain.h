#pragma once
// The program's MDI frame window: every other window is a child of its workspace.

#include <QMainWindow>

class QLabel;
class QMdiArea;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);

    QMdiArea* MdiArea;
    // The status bar's panels 0 to 2: hints, free, user@database.
    QLabel* StatusPanel(int index) const;

private:
    QList<QLabel*> statusPanels_;
};

// The main window while it exists, else null.
extern TFormMain* FormMain;
