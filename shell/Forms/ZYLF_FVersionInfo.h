#pragma once
// The about box: the program's name, version, web address and picture, and the version
// records of every module the process has loaded, read anew at each showing.

#include <QDialog>

class QAction;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QTabWidget;

class TFormVersionInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFormVersionInfo(QWidget* parent = nullptr);

    // Fills the module page: one block per loaded module with a version record, the
    // program first.
    void FillVersionInfo();

    QTabWidget* Pages;
    QLabel* LblApplicationName;
    QLabel* LblVersion;
    QLabel* LblHttpLink;
    QFrame* PanelImage;
    QLabel* Image;
    QPlainTextEdit* VersionInfo;
    QAction* ActionCopy;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Made by the run routine, shown by the main window's "&Om...".
extern TFormVersionInfo* FormVersionInfo;

// The lines of the module page for these module files, in their order.
QStringList ZylVersionInfoLines(const QStringList& moduleFiles);
