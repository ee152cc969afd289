#pragma once
// The form of the program's code-built message dialogs: a row of buttons where
// button i ends the dialog with result i + 1. Escape and closing the window press
// the cancel button; without one they are refused (a plain reject would answer -1).

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;

class ZylButtonDialog : public QDialog {
    Q_OBJECT
public:
    ZylButtonDialog(const QString& caption, const QStringList& buttonCaptions, int cancelIndex, QWidget* parent);

    const QList<QPushButton*>& buttons() const { return buttons_; }
    QLabel* textLabel() const { return text_; }
    QLabel* iconLabel() const { return icon_; }
    // The "do not show again" box; none unless added.
    QCheckBox* suppressCheckBox() const { return suppress_; }
    QCheckBox* addSuppressCheckBox();
    QLabel* addIconLabel();

    // The index of the pressed button once the dialog has ended.
    int pressedIndex() const { return result() - 1; }
    // The width every button gets: 60, the captions' widths + 10, and what Qt needs.
    int buttonWidth() const;
    // Places the buttons in one centred row at top, sized to width, and the client
    // height below them.
    void placeButtons(int top, int width);

    void reject() override;

private:
    QList<QPushButton*> buttons_;
    QLabel* text_;
    QLabel* icon_ = nullptr;
    QCheckBox* suppress_ = nullptr;
    int cancelIndex_;
};
