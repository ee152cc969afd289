/*
 * Shows the progress of a task on a progress bar and a message in a status bar, either of which
 * may be absent. BeginProgress saves the status text and shows the stored message; EndProgress
 * puts the saved text back and sets the position to 0. The message must therefore be set before
 * BeginProgress.
 */
#include "foundation/L1StatusReporter.h"

#include "platform/StatusBar.h"

#include <QLabel>
#include <QProgressBar>

// The base reporter accepts calls and shows nothing, so derived reporters override only what they
// support.
void TL1StatusReporter::SetPosition(int) {}
int TL1StatusReporter::GetPosition() { return 0; }
void TL1StatusReporter::SetMessage(const QString&) {}
QString TL1StatusReporter::GetMessage() { return {}; }
void TL1StatusReporter::BeginProgress(int) {}
void TL1StatusReporter::EndProgress() {}

QString TL1AbstractProgressBarStatusReporter::GetStatusText() { return {}; }
void TL1AbstractProgressBarStatusReporter::SetStatusText(const QString&) {}

void TL1ProgressBarStatusReporter::SetProgressBar(QProgressBar* bar) { progressBar_ = bar; }

void TL1ProgressBarStatusReporter::SetStatusBar(platform::StatusBar* bar) { statusBar_ = bar; }

void TL1ProgressBarStatusReporter::SetPosition(int position) {
    if (progressBar_)
        progressBar_->setValue(position);
}

int TL1ProgressBarStatusReporter::GetPosition() {
    return progressBar_ ? progressBar_->value() : 0;
}

// Only stored; a message set while progress runs is not shown until the next BeginProgress.
void TL1ProgressBarStatusReporter::SetMessage(const QString& message) { message_ = message; }

QString TL1ProgressBarStatusReporter::GetMessage() { return message_; }

void TL1ProgressBarStatusReporter::BeginProgress(int count) {
    // Positions run from 0, so 10 steps give a maximum of 9 and the last step fills the bar. A
    // count of 0 is held at 0 instead of -1.
    if (progressBar_)
        progressBar_->setMaximum(qMax(count - 1, 0));
    // There is room for one saved text, so Begin and End pairs must not nest: an inner Begin would
    // overwrite the original text with the outer message.
    savedStatusText_ = GetStatusText();
    SetStatusText(message_);
}

void TL1ProgressBarStatusReporter::EndProgress() {
    SetStatusText(savedStatusText_);
    SetPosition(0);
}

QString TL1ProgressBarStatusReporter::GetStatusText() {
    if (!statusBar_)
        return {};
    if (statusBar_->simplePanel())
        return statusBar_->simpleText();
    return statusBar_->panelCount() > 0 ? statusBar_->panel(0)->text() : QString();
}

void TL1ProgressBarStatusReporter::SetStatusText(const QString& text) {
    if (!statusBar_)
        return;
    // Picks the same place GetStatusText() reads, so the text is restored where it was taken from
    // as long as the bar keeps its mode.
    QLabel* label = statusBar_->simplePanel() ? statusBar_->simpleLabel()
                    : statusBar_->panelCount() > 0 ? statusBar_->panel(0) : nullptr;
    if (!label)
        return;
    label->setText(text);
    // Painted at once, without running events: a nested event pass may be started
    // from work the event loop itself runs, and would hold back the user's input.
    label->repaint();
}

TL1ProgressBarStatusReporter& L1StatusReporter() {
    // Made on first use and shared by the program; until a bar is set, its calls show nothing.
    static TL1ProgressBarStatusReporter reporter;
    return reporter;
}
