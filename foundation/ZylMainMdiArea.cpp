#include "foundation/ZylMainMdiArea.h"

#include <QMdiArea>
#include <QPointer>

namespace {
QPointer<QMdiArea> mainArea;
}

void ZylSetMainMdiArea(QMdiArea* area) { mainArea = area; }

QMdiArea* ZylMainMdiArea() { return mainArea.data(); }
