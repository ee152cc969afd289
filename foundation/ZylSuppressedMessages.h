#pragma once
// Remembered answers of ZylMessageDlgEx: one value "Msg" + n per message under the
// caller's key, holding the message's signature.

#include "foundation/ZylMessage.h"

#include <QString>
#include <QStringList>

// Caption, type, unformatted message, each button caption followed by "#", then
// default and cancel index, joined by "#".
QString ZylMessageSignature(const QString& caption, ZylMessageType type, const QString& message,
                            const QStringList& buttonCaptions, int defaultIndex, int cancelIndex);

// Whether the key remembers that signature; an unreadable or missing key does not.
bool ZylIsMessageSuppressed(const QString& registryKey, const QString& signature);

// Stores the signature under the first free "Msg" + n from 1; a failed write is silent.
void ZylSuppressMessage(const QString& registryKey, const QString& signature);
