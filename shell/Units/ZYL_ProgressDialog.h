#pragma once
// A progress window for long loops on the main thread that never return to the event
// loop. Each time the loop touches the dialog it takes one look for a cancel (a click on
// its button, Escape, Enter or the button's mnemonic) and reports it through OnCancel;
// meanwhile the rest of the program stays still: other windows' input is dropped and
// other objects' timers wait.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class TZylProgressDialog : public QObject {
    Q_OBJECT
public:
    explicit TZylProgressDialog(QObject* owner = nullptr);
    ~TZylProgressDialog() override;

    int Position();
    void SetPosition(int position);
    int Min();
    void SetMin(int min);
    int Max();
    void SetMax(int max);
    bool Smooth();
    void SetSmooth(bool smooth);
    int Step();
    void SetStep(int step);
    QString Caption();
    void SetCaption(const QString& caption);
    QString Message();
    void SetMessage(const QString& message);
    int Width();
    void SetWidth(int width);
    bool Visible();
    void SetVisible(bool visible);
    // Stored for forms that set it; the dialog does not use it.
    int DelayVisability();
    void SetDelayVisability(int delay);
    // These two never look for a cancel.
    bool CancelEnabled() const;
    void SetCancelEnabled(bool enabled);
    QString CancelCaption();
    void SetCancelCaption(const QString& caption);
    void StepBy(int delta);
    void StepIt();

    std::function<void(TZylProgressDialog* sender)> OnCancel;

    // The window and its parts, for tests and for forms that place it.
    QWidget* Window() const { return window_; }
    QPushButton* CancelButton() const { return button_; }
    QProgressBar* Bar() const { return bar_; }

private:
    void processCancelMessages();
    void arrangeButton();
    void cancelClicked();

    QPointer<QWidget> window_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* button_ = nullptr;
    int step_ = 10;
    int delayVisability_ = 0;
    bool smooth_ = false;
    bool cancelEnabled_ = true;
    bool pumping_ = false;
};
