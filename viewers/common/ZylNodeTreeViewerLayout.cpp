#include "viewers/common/ZylNodeTreeViewerLayout.h"

#include <QAction>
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

void ZylLayOutNodeTreeViewer(QWidget* viewer, QToolBar* bar, QWidget* tree, QWidget* stack)
{
    auto* splitter = new QSplitter(viewer);
    splitter->addWidget(tree);
    stack->setObjectName(QStringLiteral("ZylStackedPanelControl"));
    splitter->addWidget(stack);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(viewer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
}
