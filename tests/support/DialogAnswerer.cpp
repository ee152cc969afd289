/*
 * Answers the dialogs a test brings up. The test arranges the answer first and then triggers the
 * dialog, because the arranging calls return at once. Message boxes are answered through the
 * program's message hook, which returns the index of the button with the wanted caption. Other
 * modal dialogs are found by timers that poll from the event loop, which also runs inside a
 * dialog's own loop. When such a timer has answered and the dialog still exists, a second timer
 * watches it until it closes.
 */
#include "tests/support/DialogAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

namespace {

QString withoutAccelerator(QString text) {
    return text.remove(QLatin1Char('&'));
}

QAbstractButton* findButton(QWidget* top, const QString& wanted) {
    for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
        if (button->isVisible() && withoutAccelerator(button->text()) == wanted)
            return button;
    return nullptr;
}

// An answer that left its dialog open (one that refused it, say) would otherwise hang
// the test in the dialog's loop.
void expectClosedAfterAnswer(QWidget* modal) {
    constexpr int kMs = 60000;
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    const QDeadlineTimer deadline(kMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, watched = QPointer<QWidget>(modal)] {
        const bool open = watched && watched->isVisible();
        // Time alone does not fail the dialog: while another modal dialog lies on top of it,
        // polling goes on past the deadline. Only an open dialog that is itself the active one
        // fails once the minute is over.
        if (open && (QApplication::activeModalWidget() != watched || !deadline.hasExpired()))
            return;
        timer->stop();
        timer->deleteLater();
        if (!open)
            return;
        ADD_FAILURE() << "The dialog \"" << watched->windowTitle().toStdString() << "\" stayed open after its answer";
        watched->close();
    });
    timer->start();
}

} // namespace

int buttonIndex(const ZylMessageRequest& request, const QString& buttonCaption) {
    const QString wanted = withoutAccelerator(buttonCaption);
    for (int i = 0; i < request.buttonCaptions.size(); ++i)
        if (withoutAccelerator(request.buttonCaptions[i]) == wanted)
            return i;
    ADD_FAILURE() << "No button \"" << buttonCaption.toStdString() << "\" in the box \""
                  << request.text.toStdString() << "\" (buttons: "
                  << request.buttonCaptions.join(QStringLiteral(", ")).toStdString() << ")";
    return request.cancelIndex;
}

MessageRecorder::MessageRecorder()
    : previous_(ZylSetMessageHook([this](const ZylMessageRequest& r) { return answer(r); })) {}

// The installed hook holds this object, so it has to go before the members do. Nested recorders
// must end in reverse order, or an older hook is put back over a newer one.
MessageRecorder::~MessageRecorder() {
    ZylSetMessageHook(std::move(previous_));
}

void MessageRecorder::answerNext(const QString& buttonCaption) {
    answers_ << buttonCaption;
}

QStringList MessageRecorder::texts() const {
    QStringList result;
    for (const ZylMessageRequest& r : messages_)
        result << r.text;
    return result;
}

// The request is recorded before it is answered, so a box whose queued caption matches no button
// still shows up in messages().
int MessageRecorder::answer(const ZylMessageRequest& request) {
    messages_ << request;
    if (answers_.isEmpty())
        return request.defaultIndex;
    return buttonIndex(request, answers_.takeFirst());
}

// Calls stack, the newest first: after answerNextMessage("A") and then answerNextMessage("B"), the
// first box gets B and the second A. The earlier hook is known only once the new one is installed,
// so the lambda holds a shared pointer that is filled afterwards.
void answerNextMessage(const QString& buttonCaption) {
    // Boxes run a copy of the hook, so the hook may replace itself while it answers.
    auto previous = std::make_shared<ZylMessageHook>();
    *previous = ZylSetMessageHook([previous, buttonCaption](const ZylMessageRequest& r) {
        ZylSetMessageHook(*previous);
        return buttonIndex(r, buttonCaption);
    });
}

// The time-out also ends the wait for focus: a modal widget that is there but not active by then
// is acted on all the same. A given shown must live until the timer has finished, as it is written
// from there.
void inNextModal(const std::function<void(QWidget*)>& act, int timeoutMs, bool* shown) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, deadline, shown] {
        QWidget* modal = QApplication::activeModalWidget();
        // A user acts on a dialog once it has the focus; what the dialog does with a click
        // can depend on where its focus is, and on a loaded machine the activation comes late.
        if ((!modal || !modal->isActiveWindow()) && !deadline.hasExpired())
            return;
        // Stopped before act runs, since act may run an event loop of its own in which a live
        // timer would fire and act a second time.
        timer->stop();
        timer->deleteLater();
        if (shown)
            *shown = modal != nullptr;
        if (modal) {
            const QPointer<QWidget> answered(modal);
            act(modal);
            if (answered)
                expectClosedAfterAnswer(answered);
        } else if (!shown)
            ADD_FAILURE() << "no dialog showed";
    });
    timer->start();
}

void chooseFile(QFileDialog* dialog, const QString& fileName) {
    // A shown dialog leaves the name box alone while it has the focus.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    dialog->selectFile(fileName);
    // QFileDialog declares accept protected and QDialog declares it public; the call is virtual,
    // so the cast changes only the access.
    static_cast<QDialog*>(dialog)->accept();   // the file dialog's accept checks the name first
}

// A modal widget without the button does not end the search, so another dialog may come first as
// long as the wanted one follows in time.
void clickInNextModal(const QString& buttonText, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    const QString wanted = withoutAccelerator(buttonText);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, wanted, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        QAbstractButton* button = modal ? findButton(modal, wanted) : nullptr;
        if (!button && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (button) {
            // The click may close and delete the dialog before it returns; the guarded pointer is
            // then null and nothing is left to watch.
            const QPointer<QWidget> answered(modal);
            button->click();
            if (answered)
                expectClosedAfterAnswer(answered);
            return;
        }
        ADD_FAILURE() << "No modal dialog with the button \"" << wanted.toStdString() << "\" appeared";
        if (modal)
            modal->close();
    });
    timer->start();
}

} // namespace testsupport
