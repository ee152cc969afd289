/*
 * Keeps one table for the whole program, made on first use, which all the functions here read or
 * change.
 */
#include "foundation/ZylScreenCursors.h"

#include <QHash>

namespace {

// Used from the GUI thread only, like every cursor.
QHash<int, QCursor>& cursorTable() {
    static QHash<int, QCursor> table;
    return table;
}

} // namespace

QCursor ZylScreenCursor(int number) {
    return cursorTable().value(number, QCursor(Qt::ArrowCursor));
}

bool ZylHasScreenCursor(int number) {
    return cursorTable().contains(number);
}

void ZylSetScreenCursor(int number, const QCursor& cursor) {
    // A number that is already in the table gets the new cursor in place of the old one.
    cursorTable().insert(number, cursor);
}

void ZylClearScreenCursors() {
    cursorTable().clear();
}
