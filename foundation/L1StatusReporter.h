#pragma once
// Reporting progress of long work: a family of reporters whose base reports nowhere,
// and one that drives a progress bar and a status bar. The status text shown before
// BeginProgress returns with EndProgress.

#include <QPointer>
#include <QString>

class QProgressBar;
namespace platform { class StatusBar; }

class TL1StatusReporter {
public:
    virtual ~TL1StatusReporter() = default;
    virtual void SetPosition(int position);
    virtual int GetPosition();
    virtual void SetMessage(const QString& message);
    virtual QString GetMessage();
    virtual void BeginProgress(int count);
    virtual void EndProgress();
};

class TL1AbstractProgressBarStatusReporter : public TL1StatusReporter {
public:
    virtual QString GetStatusText();
    virtual void SetStatusText(const QString& text);
};

class TL1ProgressBarStatusReporter : public TL1AbstractProgressBarStatusReporter {
public:
    void SetProgressBar(QProgressBar* bar);
    void SetStatusBar(platform::StatusBar* bar);

    void SetPosition(int position) override;
    int GetPosition() override;
    void SetMessage(const QString& message) override;
    QString GetMessage() override;
    // The bar runs to count - 1 (never below 0); the message shows as status text.
    void BeginProgress(int count) override;
    void EndProgress() override;
    // The simple text when the bar shows its simple panel, else the first panel's.
    QString GetStatusText() override;
    // Paints the text at once, without letting clicks into the running work.
    void SetStatusText(const QString& text) override;

private:
    QPointer<QProgressBar> progressBar_;
    QPointer<platform::StatusBar> statusBar_;
    QString savedStatusText_;
    QString message_;
};

// The reporter of the program, made on first use with no bars attached.
TL1ProgressBarStatusReporter& L1StatusReporter();
