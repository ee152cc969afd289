#pragma once
// The look of a viewer that shows its object as a tree of nodes beside the frame of the
// focused node: its nodes' pictures, named tool-bar actions, the record part of the tool
// bar, and the tool bar over the tree and the frames.

#include <QImage>
#include <QString>

#include <functional>

class QAction;
class QColor;
class QObject;
class QPainter;
class QToolBar;
class QWidget;

// A node's 16 x 16 picture: draw paints a mark in fill, outlined in dark grey, smoothed.
QImage ZylNodeMarkImage(const QColor& fill, const std::function<void(QPainter&)>& draw);

// An action the tests and the tool bar find by name; its hint is the caption unless given.
QAction* ZylNamedViewerAction(QObject* parent, const char* name, const QString& caption, const QString& hint = {});

// The viewer's tool bar with its record part: the "Ny" button, save and undo, delete, previous
// and next, each group closed by a separator; the viewer's own actions go after.
QToolBar* ZylNodeTreeViewerToolBar(QWidget* viewer, QWidget* newButton, QAction* commit, QAction* rollback,
                                   QAction* remove, QAction* previous, QAction* next);

// Lays the viewer out: the bar at the top, below it the tree and, taking what width is
// left, the stack of frames (named "ZylStackedPanelControl"), with a splitter between.
void ZylLayOutNodeTreeViewer(QWidget* viewer, QToolBar* bar, QWidget* tree, QWidget* stack);

// Shows the frame in front of the others that share its cell and hides those, so nothing of
// them shows through where it paints no background.
void ZylBringFrameToFront(QWidget* frame);
