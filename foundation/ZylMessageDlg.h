#pragma once
// Message dialogs built in code. ZylMessageDlgEx offers, given a registry key, the
// box "&Ikke vis denne meldingen igjen": when it is ticked and the default button is
// pressed, the message is remembered for the user under that key and later calls
// with the same message answer the default at once without showing anything.
// ZylCustomButtonDialog is a plainer box with free buttons, no icon and no memory.
// Both answer through the program's message hook when one is installed.

#include "foundation/ZylMessage.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class QWidget;
class ZylButtonDialog;

// The 0-based index of the pressed button. The message is a format filled with the
// arguments; an empty registry key offers no box and remembers nothing.
int ZylMessageDlgEx(const QString& caption, ZylMessageType type, const QString& message, const QVariantList& args,
                    const QStringList& buttonCaptions, int defaultIndex, int cancelIndex,
                    const QString& registryKey);

// The 0-based index of the pressed button; cancelIndex -1 for none.
int ZylCustomButtonDialog(const QString& caption, const QString& text, const QStringList& buttonCaptions,
                          int cancelIndex);

// Forgets every remembered answer under the key. A key holding anything but
// remembered answers raises "Ukjent registernøkkel [name]" and keeps all.
void ZylClearSuppressedMessages(const QString& registryKey);

// The dialogs as the two routines build them, unshown.
std::unique_ptr<ZylButtonDialog> ZylCreateMessageDlg(const QString& caption, ZylMessageType type,
                                                     const QString& text, const QStringList& buttonCaptions,
                                                     int defaultIndex, int cancelIndex, bool offerSuppress,
                                                     QWidget* parent = nullptr);
std::unique_ptr<ZylButtonDialog> ZylCreateCustomButtonDialog(const QString& caption, const QString& text,
                                                             const QStringList& buttonCaptions, int cancelIndex,
                                                             QWidget* parent = nullptr);
