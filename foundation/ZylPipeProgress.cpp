/*
 * Walks the list two items at a time and hands each value to the handler its kind selects, as text
 * or as a double. A pair that cannot be used does not stop the walk.
 */
#include "foundation/ZylPipeProgress.h"

namespace {

enum PipeItemKind { kStatus = 0, kPercent = 1, kMessageLine = 2 };

}

void ZylDispatchPipeMessage(const QVariantList& items, const ZylPipeProgressHandlers& handlers) {
    // With five items i takes 0 and 2; item 4 has no partner and ends the loop.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        bool isNumber = false;
        const double kindValue = items[i].toDouble(&isNumber);
        if (!isNumber || kindValue != int(kindValue))
            continue;
        const QVariant& value = items[i + 1];
        switch (int(kindValue)) {
        case kStatus:
            if (handlers.status)
                handlers.status(value.toString());
            break;
        case kPercent: {
            const double percent = value.toDouble(&isNumber);
            if (isNumber && handlers.percent)
                handlers.percent(percent);
            break;
        }
        case kMessageLine:
            if (handlers.messageLine)
                handlers.messageLine(value.toString());
            break;
        default:
            break;
        }
    }
}
