#include "tests/support/DialogAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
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

int MessageRecorder::answer(const ZylMessageRequest& request) {
    messages_ << request;
    if (answers_.isEmpty())
        return request.defaultIndex;
    return buttonIndex(request, answers_.takeFirst());
}

void answerNextMessage(const QString& buttonCaption) {
    // Boxes run a copy of the hook, so the hook may replace itself while it answers.
    auto previous = std::make_shared<ZylMessageHook>();
    *previous = ZylSetMessageHook([previous, buttonCaption](const ZylMessageRequest& r) {
        ZylSetMessageHook(*previous);
        return buttonIndex(r, buttonCaption);
    });
}

void inNextModal(const std::function<void(QWidget*)>& act, int timeoutMs, bool* shown) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, deadline, shown] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (shown)
            *shown = modal != nullptr;
        if (modal)
            act(modal);
        else if (!shown)
            ADD_FAILURE() << "no dialog showed";
    });
    timer->start();
}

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
            button->click();
            return;
        }
        ADD_FAILURE() << "No modal dialog with the button \"" << wanted.toStdString() << "\" appeared";
        if (modal)
            modal->close();
    });
    timer->start();
}

} // namespace testsupport
