#pragma once
// The one way the program shows a message box. Every plain, information, warning,
// error and confirmation box goes through ZylMessageBox, so one replaceable hook
// sees them all (tests answer boxes through it; nothing else should install one).

#include <QString>
#include <QStringList>

#include <functional>

// The numbers are the message types' numbers in remembered-answer signatures.
enum class ZylMessageType { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4, Plain = 5 };

struct ZylMessageRequest {
    ZylMessageType type = ZylMessageType::Plain;
    QString caption;          // never empty when it reaches the hook: the type's caption fills in
    QString text;
    QStringList buttonCaptions;
    int defaultIndex = 0;     // Enter
    int cancelIndex = -1;     // Esc and the window's close button; -1: none
};

// Answers a request with the index of the pressed button instead of showing a box.
using ZylMessageHook = std::function<int(const ZylMessageRequest&)>;

// Installs the hook (an empty one restores the real boxes) and returns the previous one.
ZylMessageHook ZylSetMessageHook(ZylMessageHook hook);

// Shows the box modally on the GUI thread (a call from another thread waits for it)
// and returns the 0-based index of the pressed button.
int ZylMessageBox(const ZylMessageRequest& request);
int ZylMessageBox(ZylMessageType type, const QString& caption, const QString& text,
                  const QStringList& buttonCaptions, int defaultIndex, int cancelIndex);

// Boxes with one OK button.
void ZylShowMessage(const QString& text);
void ZylShowInfo(const QString& text);
void ZylShowWarning(const QString& text);
void ZylShowError(const QString& text);

// The button captions the program's standard boxes use.
QString ZylButtonOK();
QString ZylButtonYes();
QString ZylButtonNo();
QString ZylButtonCancel();
