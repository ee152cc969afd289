#include "foundation/ZylMainMdiArea.h"

#include <QLayout>
#include <QMdiArea>
#include <QPointer>

namespace {
QPointer<QMdiArea> mainArea;
}

void ZylSetMainMdiArea(QMdiArea* area) { mainArea = area; }

QMdiArea* ZylMainMdiArea() { return mainArea.data(); }

void ZylCentreOnMainForm(QWidget* window) {
    if (!mainArea)
        return;
    // The size the window is shown with, which its layout may still change.
    if (window->layout())
        window->layout()->activate();
    const QRect main = mainArea->window()->frameGeometry();
    window->move(main.center() - window->rect().center());
}
