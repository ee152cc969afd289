#pragma once
// The window in which an administrator writes the operations message that goes to every
// running copy of the program.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TBroadcastMessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit TBroadcastMessageDialog(QWidget* parent = nullptr);

    // The message as written, trimmed.
    QString MessageText() const;

    QPlainTextEdit* Message;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
};
