#pragma once
// The look of a viewer that shows its object as a tree of nodes beside the frame of the
// focused node: named tool-bar actions, and the tool bar over the tree and the frames.

#include <QString>

class QAction;
class QObject;
class QToolBar;
class QWidget;

// An action the tests and the tool bar find by name; its hint is the caption unless given.
QAction* ZylNamedViewerAction(QObject* parent, const char* name, const QString& caption, const QString& hint = {});

// Lays the viewer out: the bar at the top, below it the tree and, taking what width is
// left, the stack of frames (named "ZylStackedPanelControl"), with a splitter between.
void ZylLayOutNodeTreeViewer(QWidget* viewer, QToolBar* bar, QWidget* tree, QWidget* stack);
