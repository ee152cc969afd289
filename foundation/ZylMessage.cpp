/*
 * Turns a message request into the index of the pressed button. ZylMessageBox completes the
 * request, moves to the application's thread if needed and calls answer, which prefers the
 * installed hook, then a real box, and falls back to stderr when there is no widget application.
 * The hook is shared by all threads and is read and replaced under hookLock.
 */
#include "foundation/ZylMessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <utility>

namespace {

QMutex hookLock;
// Returned by reference so that ZylSetMessageHook can exchange it in place; callers hold hookLock
// while they use it.
ZylMessageHook& installedHook() {
    static ZylMessageHook hook;
    return hook;
}

QString defaultCaption(ZylMessageType type) {
    switch (type) {
    case ZylMessageType::Warning: return QStringLiteral("Advarsel");
    case ZylMessageType::Error: return QStringLiteral("Feil");
    case ZylMessageType::Information: return QStringLiteral("Informasjon");
    case ZylMessageType::Confirmation: return QStringLiteral("Bekreft");
    case ZylMessageType::Custom:
    case ZylMessageType::Plain: break;
    }
    // Custom and plain messages have no caption of their own and take the application's display
    // name, or a fixed name when that is empty.
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Zylvard") : name;
}

QMessageBox::Icon iconOf(ZylMessageType type) {
    switch (type) {
    case ZylMessageType::Warning: return QMessageBox::Warning;
    case ZylMessageType::Error: return QMessageBox::Critical;
    case ZylMessageType::Information: return QMessageBox::Information;
    case ZylMessageType::Confirmation: return QMessageBox::Question;
    case ZylMessageType::Custom:
    case ZylMessageType::Plain: break;
    }
    return QMessageBox::NoIcon;
}

bool validIndex(const ZylMessageRequest& r, int index) {
    // With three captions 0 to 2 are valid; -1, meaning no such button, is not.
    return index >= 0 && index < r.buttonCaptions.size();
}

int showRealBox(const ZylMessageRequest& r) {
    QMessageBox box(iconOf(r.type), r.caption, r.text, QMessageBox::NoButton, QApplication::activeWindow());
    QList<QPushButton*> buttons;
    // One role for all keeps the buttons in the caller's order.
    for (const QString& caption : r.buttonCaptions)
        buttons << box.addButton(caption, QMessageBox::ActionRole);
    if (validIndex(r, r.defaultIndex))
        box.setDefaultButton(buttons[r.defaultIndex]);
    if (validIndex(r, r.cancelIndex))
        box.setEscapeButton(buttons[r.cancelIndex]);
    box.exec();
    // The buttons were added in caption order, so the position in the list is the caption's index.
    // When none of them was clicked indexOf gives -1, and the cancel index is answered, which may
    // itself be -1.
    const int pressed = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    return pressed >= 0 ? pressed : r.cancelIndex;
}

int answer(const ZylMessageRequest& r) {
    ZylMessageHook hook;
    {
        // Only the copy is made under the lock. The hook runs after it is released, so it may
        // install another hook or open a further box without blocking on this mutex.
        QMutexLocker lock(&hookLock);
        hook = installedHook();
    }
    if (hook)
        return hook(r);
    // The cast also fails when there is no application object at all.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No widgets to show: the text must still reach someone.
        std::fprintf(stderr, "%s: %s\n", qPrintable(r.caption), qPrintable(r.text));
        // Answers as if Enter had been pressed.
        return r.defaultIndex;
    }
    return showRealBox(r);
}

} // namespace

ZylMessageHook ZylSetMessageHook(ZylMessageHook hook) {
    QMutexLocker lock(&hookLock);
    return std::exchange(installedHook(), std::move(hook));
}

int ZylMessageBox(const ZylMessageRequest& request) {
    // A copy, so that the caption and buttons can be filled in without touching the caller's
    // request.
    ZylMessageRequest r = request;
    if (r.caption.isEmpty())
        r.caption = defaultCaption(r.type);
    if (r.buttonCaptions.isEmpty()) {
        r.buttonCaptions = {ZylButtonOK()};
        // Whatever indexes the caller gave, the single OK button is now both default and cancel.
        r.defaultIndex = r.cancelIndex = 0;
    }
    auto* app = QCoreApplication::instance();
    // A blocking queued call to the own thread would wait for ever, so this thread answers
    // directly.
    if (!app || QThread::currentThread() == app->thread())
        return answer(r);
    // Widgets belong to the GUI thread: hand the request over and wait for the answer.
    int result = r.cancelIndex;
    // The lambda may refer to locals because this thread waits until it has run. The GUI thread
    // must be processing events and must not itself be waiting for the caller.
    QMetaObject::invokeMethod(app, [&] { result = answer(r); }, Qt::BlockingQueuedConnection);
    return result;
}

int ZylMessageBox(ZylMessageType type, const QString& caption, const QString& text,
                  const QStringList& buttonCaptions, int defaultIndex, int cancelIndex) {
    // The values are matched by position to the fields of ZylMessageRequest, so the two orders
    // must stay the same.
    return ZylMessageBox(ZylMessageRequest{type, caption, text, buttonCaptions, defaultIndex, cancelIndex});
}

namespace {
void showWithOK(ZylMessageType type, const QString& text) {
    // The empty caption makes ZylMessageBox fill in the one for the type.
    ZylMessageBox(type, QString(), text, {ZylButtonOK()}, 0, 0);
}
} // namespace

void ZylShowMessage(const QString& text) { showWithOK(ZylMessageType::Plain, text); }
void ZylShowInfo(const QString& text) { showWithOK(ZylMessageType::Information, text); }
void ZylShowWarning(const QString& text) { showWithOK(ZylMessageType::Warning, text); }
void ZylShowError(const QString& text) { showWithOK(ZylMessageType::Error, text); }

QString ZylButtonOK() { return QStringLiteral("OK"); }
// The "&" marks the letter that serves as the button's access key.
QString ZylButtonYes() { return QStringLiteral("&Ja"); }
QString ZylButtonNo() { return QStringLiteral("&Nei"); }
QString ZylButtonCancel() { return QStringLiteral("Avbryt"); }
