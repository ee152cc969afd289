#pragma once
// The cell editor of a grid's memo columns: several lines with a vertical scroll bar.
// Enter ends the edit (the grid commits the text) instead of breaking the line.

#include <QPlainTextEdit>

class TZylGridMemoEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TZylGridMemoEditor(QWidget* parent = nullptr);

signals:
    void editFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
