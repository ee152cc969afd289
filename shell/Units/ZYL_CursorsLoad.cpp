/*
 * Reads four built-in pictures and puts each into the screen-cursor table under its own number,
 * replacing the need for callers to know the resource names.
 */
#include "shell/Units/ZYL_CursorsLoad.h"

#include "foundation/ZylBuiltInImage.h"
#include "foundation/ZylScreenCursors.h"
#include "shell/Units/ZylShellResources.h"

#include <QPixmap>

void LoadZylCursors() {
    // Comes first because the pictures below are read from the shell's resources.
    ZylInitShellResources();
    static const struct { int number; const char* resource; } cursors[] = {
        {crZylDragPlus, "ZYLDRAGPLUS"},
        {crZylDragMinus, "ZYLDRAGMINUS"},
        {crZylMultiDragPlus, "ZYLMULTIDRAGPLUS"},
        {crZylMultiDragMinus, "ZYLMULTIDRAGMINUS"},
    };
    for (const auto& c : cursors) {
        // The pictures' hot spot is the arrow's tip at the top left.
        const QPixmap picture =
            QPixmap::fromImage(ZylReadBuiltInImage(QStringLiteral(":/shell/cursors/") + QLatin1String(c.resource), "png"));
        ZylSetScreenCursor(c.number, QCursor(picture, 0, 0));
    }
}
