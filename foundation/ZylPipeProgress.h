#pragma once
// Reading one progress message of a background pipe. A message is a flat list read in
// pairs (kind, value): kind 0 is a status text, 1 a percent, 2 a message line. Other
// kinds, a percent that is no number and an incomplete last pair are skipped.

#include <QString>
#include <QVariantList>

#include <functional>

struct ZylPipeProgressHandlers {
    std::function<void(const QString&)> status;
    std::function<void(double)> percent;
    std::function<void(const QString&)> messageLine;
};

// Calls the handlers in the order of the pairs; an unset handler skips its kind.
void ZylDispatchPipeMessage(const QVariantList& items, const ZylPipeProgressHandlers& handlers);
