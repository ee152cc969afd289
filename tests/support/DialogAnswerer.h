#pragma once
// Answering dialogs in tests. Boxes of the program go through the message hook
// (MessageRecorder, answerNextMessage); other modal dialogs are answered by clicking
// one of their buttons from the event loop (clickInNextModal).

#include "foundation/ZylMessage.h"
#include "tests/support/Patience.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

namespace testsupport {

// Installs the message hook for its lifetime: records every request and answers it
// with the next queued button caption, or with the request's default button.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Queues the caption ("&" ignored) of the button that answers the next box.
    void answerNext(const QString& buttonCaption);
    const QList<ZylMessageRequest>& messages() const { return messages_; }
    // Texts of the recorded boxes, in order.
    QStringList texts() const;

private:
    int answer(const ZylMessageRequest& request);

    ZylMessageHook previous_;
    QStringList answers_;
    QList<ZylMessageRequest> messages_;
};

// Answers only the next box with the button of that caption, then restores the hook.
void answerNextMessage(const QString& buttonCaption);

// The index of the button with that caption ("&" ignored); a test failure and the
// cancel index when there is none.
int buttonIndex(const ZylMessageRequest& request, const QString& buttonCaption);

// Clicks, once a modal widget with such a button shows up, the button whose text ("&"
// ignored) matches. Fails the test and closes the modal widget when none appears
// within the time-out, so a test never hangs.
//
// A modal widget answered by either of these that is still the active one a minute
// later fails the test and is closed too.
void clickInNextModal(const QString& buttonText, int timeoutMs = kPatienceMs);

// Runs act on the next modal widget once it shows and is active. Without one within the time-out: a
// test failure, or, when shown is given, shown := false and nothing else.
void inNextModal(const std::function<void(QWidget*)>& act, int timeoutMs = kPatienceMs, bool* shown = nullptr);

// Accepts a file dialog with the file, as a user typing its name would. The dialog's own
// checks run: a name it does not take leaves it open.
void chooseFile(QFileDialog* dialog, const QString& fileName);

} // namespace testsupport
