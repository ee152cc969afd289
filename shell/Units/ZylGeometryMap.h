#pragma once
// A map of what the program shows, for tests that drive it from outside by real input:
// with ZYL_TEST_GEOMETRY naming a file (and only then) the file is rewritten, whole and
// atomically, every 100 ms. One tab-separated line per visible thing:
//   kind  owner  key  column  text  x  y  width  height  flag
// kind "widget": a named or captioned widget (key its class, text its caption or text, a
// text editor's first line, flag enabled);
// "menu": an item of a shown menu or of a menu bar (owner the menu's title, flag enabled);
// "tab": a tab of a tab bar (owner the bar's widget, key its index, flag current);
// "cell"/"node": a visible cell of a table or tree view (key the visible row, column the
// column's caption or "#" and its number, flag 1 in the current row);
// "child": a window of a workspace (owner the workspace, text its title, flag maximised),
// and "workspace": a workspace's visible area (owner its name);
// "clipped": a label or header section whose one-line text is wider than its room (owner
// the widget or header's view, text the text);
// "overlap": two visible sibling widgets that cover each other (owner their parent, key
// and text their names or classes). Rectangles are global, in pixels.

#include <QString>
#include <QStringList>

class QObject;
class QTimer;

// The map's lines for the top-level windows the window system shows now (exposed).
QStringList ZylGeometryMapLines();

// Starts the writer when ZYL_TEST_GEOMETRY is set and returns its timer (else nullptr); a
// path that cannot be written is reported once on stderr and the timer stops.
QTimer* ZylStartGeometryMap(QObject* owner);
