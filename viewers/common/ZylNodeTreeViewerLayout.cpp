/*
 * Builds the parts that node tree viewers have in common: named actions, node marks, the tool bar
 * and the splitter layout. The widgets and actions are given a Qt parent, which deletes them. The
 * tool bar is made first and then handed to the layout function, while a frame is brought forward
 * later, whenever it is to be seen.
 */
#include "viewers/common/ZylNodeTreeViewerLayout.h"

#include <QAction>
#include <QColor>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

QAction* ZylNamedViewerAction(QObject* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint.isEmpty() ? caption : hint);
    return action;
}

QImage ZylNodeMarkImage(const QColor& fill, const std::function<void(QPainter&)>& draw)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before the mark is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(fill);
    draw(painter);
    return image;
}

QToolBar* ZylNodeTreeViewerToolBar(QWidget* viewer, QWidget* newButton, QAction* commit, QAction* rollback,
                                   QAction* remove, QAction* previous, QAction* next)
{
    auto* bar = new QToolBar(viewer);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->addWidget(newButton);
    bar->addSeparator();
    bar->addAction(commit);
    bar->addAction(rollback);
    bar->addSeparator();
    bar->addAction(remove);
    bar->addSeparator();
    bar->addAction(previous);
    bar->addAction(next);
    bar->addSeparator();
    return bar;
}

void ZylLayOutNodeTreeViewer(QWidget* viewer, QToolBar* bar, QWidget* tree, QWidget* stack)
{
    auto* splitter = new QSplitter(viewer);
    splitter->addWidget(tree);
    stack->setObjectName(QStringLiteral("ZylStackedPanelControl"));
    splitter->addWidget(stack);
    // Index 1 is the stack; the tree at index 0 keeps its width when the viewer grows.
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(viewer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
}

void ZylBringFrameToFront(QWidget* frame) {
    // Only direct children are hidden, so the contents of the frames keep their own state.
    // Children that are windows, such as dialogs, stay open. A frame without a parent is simply
    // shown.
    if (QWidget* cell = frame->parentWidget())
        for (QWidget* other : cell->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != frame && !other->isWindow())
                other->hide();
    frame->show();
    frame->raise();
}
