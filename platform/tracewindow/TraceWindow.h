#pragma once
// Lists trace lines as they come: blocks indent what lies inside them, warnings
// stand out.

#include <QMainWindow>

class QListWidget;

class TraceWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TraceWindow(QWidget* parent = nullptr);

    void addMessage(const QString& method, const QString& text);

private:
    void addLine(const QString& text, bool warning);

    QListWidget* lines_;
    int depth_ = 0;
};
