#include "foundation/ZylMainMdiArea.h"

#include <QApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {
QPointer<QWidget> mainForm;
QPointer<QMdiArea> mainArea;
}

void ZylSetMainForm(QWidget* form, QMdiArea* workspace) {
    mainForm = form;
    mainArea = workspace;
}

QWidget* ZylMainForm() { return mainForm.data(); }

QMdiArea* ZylMainMdiArea() { return mainArea.data(); }

void ZylCentreOnMainForm(QWidget* window) {
    // The size the window is shown with, which its layout may still change.
    if (window->layout())
        window->layout()->activate();
    QRect around;
    if (mainForm)
        around = mainForm->frameGeometry();
    else if (const QScreen* screen = QApplication::primaryScreen())
        around = screen->availableGeometry();
    else
        return;
    window->move(around.center() - window->rect().center());
}

QMdiSubWindow* ZylShowMdiChild(QWidget* window) {
    if (!mainArea)
        return nullptr;
    const QSize designed = window->size();
    QMdiSubWindow* child = mainArea->addSubWindow(window);
    child->show();
    // Shown beside a maximised sibling it comes maximised: a size of its own would leave it
    // maximised in name only, in a corner of the workspace.
    if (child->isMaximized())
        return child;
    const QSize frame = child->size() - window->size();
    QSize size = designed;
    // Never smaller than its layout lays out, where the workspace has the room: a child
    // window's layout does not hold it at its minimum as a top-level window's does, and its
    // controls would lie on each other.
    if (QLayout* layout = window->layout())
        size = size.expandedTo(layout->totalMinimumSize().boundedTo(mainArea->viewport()->size() - frame));
    child->resize(frame + size);
    // Placed at the larger size its contents asked for, it may start left of or above the
    // workspace, its own controls out of reach: brought back within it.
    const QRect room = mainArea->viewport()->rect();
    const QPoint at(qBound(0, child->x(), qMax(0, room.width() - child->width())),
                    qBound(0, child->y(), qMax(0, room.height() - child->height())));
    if (at != child->pos())
        child->move(at);
    return child;
}
