/*
 * Writes down, as lines of text, where the visible widgets of the running program are on the
 * screen. A timer calls ZylGeometryMapLines, which starts at each exposed top-level window;
 * addWidget walks down from there and hands each widget to the helpers for its type. The helpers
 * append to one shared list and format through line(), so the order of the lines is that of the
 * walk. Nothing is kept between two runs.
 */
#include "shell/Units/ZylGeometryMap.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kIntervalMs = 100;

// A tab or line feed inside a text would split the record, so each becomes a blank.
QString clean(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Ten fields are written even when some are empty, so a reader can split at the tabs and count. A
// current tab 0 "Info" of "pages" at 10,20 sized 80 by 24 gives tab, pages, 0, an empty column,
// Info, 10, 20, 80, 24, 1.
QString line(const QString& kind, const QString& owner, const QString& key, const QString& column, const QString& text,
             const QRect& global, bool flag) {
    return QStringList{kind, clean(owner), clean(key), clean(column), clean(text),
                       QString::number(global.x()), QString::number(global.y()), QString::number(global.width()),
                       QString::number(global.height()), flag ? QStringLiteral("1") : QStringLiteral("0")}
        .join(QLatin1Char('\t'));
}

QRect globalRect(const QWidget* widget, const QRect& local) {
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// The first source that applies wins. The "text" and "plainText" properties are looked up by name,
// so labels, line edits and editors need no casts; a class without the property gives an invalid
// value and falls through. A button returns at once, even with an empty caption.
QString widgetText(const QWidget* widget) {
    if (const auto* tool = qobject_cast<const QToolButton*>(widget); tool && tool->defaultAction())
        return tool->defaultAction()->text().remove(QLatin1Char('&'));
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().remove(QLatin1Char('&'));
    const QVariant text = widget->property("text");
    if (text.canConvert<QString>() && !text.toString().isEmpty())
        return text.toString();
    // A text editor by its first line.
    const QVariant plain = widget->property("plainText");
    if (plain.canConvert<QString>() && !plain.toString().isEmpty())
        return plain.toString().section(QLatin1Char('\n'), 0, 0);
    // A subwindow inside a workspace is not a window to Qt, so it is asked for by class to get its
    // title.
    return widget->isWindow() || widget->inherits("QMdiSubWindow") ? widget->windowTitle() : QString();
}

// Menu items are actions, not widgets, so the walk over child widgets would miss them; their
// rectangles come from the menu itself.
void addMenuItems(QStringList& out, const QWidget* widget) {
    if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
        for (QAction* item : menu->actions())
            if (item->isVisible() && !item->isSeparator())
                out << line(QStringLiteral("menu"), menu->title().remove(QLatin1Char('&')), QString(), QString(),
                            item->text().remove(QLatin1Char('&')), globalRect(menu, menu->actionGeometry(item)),
                            item->isEnabled());
    } else if (const auto* bar = qobject_cast<const QMenuBar*>(widget)) {
        for (QAction* item : bar->actions())
            if (item->isVisible() && !bar->actionGeometry(item).isEmpty())
                out << line(QStringLiteral("menu"), QStringLiteral("menubar"), QString(), QString(),
                            item->text().remove(QLatin1Char('&')), globalRect(bar, bar->actionGeometry(item)),
                            item->isEnabled());
    }
}

// The key is the index among all tabs, hidden ones included: with tab 1 of three hidden, the keys
// are 0 and 2.
void addTabs(QStringList& out, const QTabBar* bar) {
    const QWidget* owner = bar->parentWidget() ? bar->parentWidget() : bar;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i))
            out << line(QStringLiteral("tab"), owner->objectName(), QString::number(i), QString(), bar->tabText(i).remove(QLatin1Char('&')),
                        globalRect(bar, bar->tabRect(i)), i == bar->currentIndex());
}

// The visible cells of a table view, or the visible rows of a tree view, column by column.
void addCells(QStringList& out, const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const auto* table = qobject_cast<const QTableView*>(view);
    const QWidget* viewport = view->viewport();
    const QRect shown = viewport->rect();
    // Without a current index this is -1, which no row equals, so no cell gets the flag.
    const int current = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    const QModelIndex currentParent = view->currentIndex().parent();
    const auto hidden = [&](int column) {
        return tree ? tree->isColumnHidden(column) : table && table->isColumnHidden(column);
    };
    // A column without a caption goes by its number.
    const auto caption = [&](int column) {
        const QString text = model->headerData(column, Qt::Horizontal).toString();
        return text.isEmpty() ? QStringLiteral("#%1").arg(column) : text;
    };
    // Writes one row, a line per shown column. Cells are cut to the viewport: one 100 wide
    // starting at 150 in a viewport 200 wide is given as 50 wide, and one fully outside is left
    // out.
    const auto addRow = [&](const QModelIndex& first, int visibleRow) {
        for (int column = 0; column < model->columnCount(first.parent()); ++column) {
            if (hidden(column))
                continue;
            const QModelIndex index = first.siblingAtColumn(column);
            const QRect rect = view->visualRect(index).intersected(shown);
            if (rect.isEmpty())
                continue;
            // Rows under different parents in a tree share row numbers, so the parent is compared
            // as well.
            out << line(tree ? QStringLiteral("node") : QStringLiteral("cell"), view->objectName(),
                        QString::number(visibleRow), caption(column),
                        index.data().toString(), globalRect(viewport, rect),
                        index.row() == current && index.parent() == currentParent);
        }
    };
    int visibleRow = 0;
    if (tree) {
        // Starts at the node in the top left corner and goes down in shown order, into expanded
        // nodes only. Visible row 0 is therefore the first node in view, not the first of the
        // model; an empty tree gives no valid index and no lines.
        for (QModelIndex index = tree->indexAt(QPoint(1, 1)); index.isValid(); index = tree->indexBelow(index)) {
            if (tree->visualRect(index).top() > shown.bottom())
                break;
            addRow(index.siblingAtColumn(0), visibleRow++);
        }
        return;
    }
    // A point over no cell gives row -1, and the loop then starts at row 0. In a table scrolled to
    // row 5, that row gets the key 0; hidden rows do not count.
    const int top = view->indexAt(QPoint(1, 1)).row();
    for (int row = std::max(top, 0); row < model->rowCount(); ++row) {
        if (table && table->isRowHidden(row))
            continue;
        const QModelIndex first = model->index(row, 0);
        // Rows below the viewport end the loop for a table. Other views go on to the last row, and
        // addRow drops the cells outside.
        if (table && table->rowViewportPosition(row) > shown.bottom())
            break;
        addRow(first, visibleRow++);
    }
}

QString nameOf(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
}

// A label of one line (no wrapping, no rich text) whose text does not fit its room.
void addClippedLabel(QStringList& out, const QLabel* label) {
    const QString text = label->text().remove(QLatin1Char('&'));
    // One measured width says something only about a single plain line, so wrapped, broken and
    // rich texts are passed over. Under AutoText the label decides by the text itself, and the
    // same guess is made here.
    if (text.isEmpty() || label->wordWrap() || text.contains(QLatin1Char('\n')) || label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return;
    // The margin counts on both sides: contents 100 wide with a margin of 4 leave 92, and a text
    // of 93 is clipped.
    const QRect room = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
    if (label->fontMetrics().horizontalAdvance(text) > room.width())
        out << line(QStringLiteral("clipped"), nameOf(label), QStringLiteral("QLabel"), QString(), text,
                    globalRect(label, label->rect()), true);
}

// Header sections whose caption is cut: the view elides it.
void addClippedSections(QStringList& out, const QHeaderView* header) {
    const QAbstractItemModel* model = header->model();
    if (!model || header->orientation() != Qt::Horizontal)
        return;
    const QWidget* view = header->parentWidget() ? header->parentWidget() : header;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
            continue;
        const QString text = model->headerData(section, Qt::Horizontal).toString();
        const int position = header->sectionViewportPosition(section);
        const QRect rect(position, 0, header->sectionSize(section), header->height());
        // The position follows the scrolling, so sections moved out of sight are passed over.
        if (text.isEmpty() || !rect.intersects(header->viewport()->rect()))
            continue;
        // What the style leaves for the text: the margins on both sides, and room for a sort mark.
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        if (header->fontMetrics().horizontalAdvance(text) + 2 * margin > rect.width())
            out << line(QStringLiteral("clipped"), nameOf(view), QStringLiteral("QHeaderView"), QString(), text,
                        globalRect(header->viewport(), rect), true);
    }
}

// Whether the widget is a workspace's viewport, which holds its windows.
bool isWorkspaceViewport(const QWidget* widget) {
    const auto* area = qobject_cast<const QMdiArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// Visible sibling widgets that cover each other. A workspace's windows, a stack's pages,
// the parts of a scroll area, a tool bar or a tab bar and a splitter's handles lie on each
// other by design.
void addOverlaps(QStringList& out, const QWidget* parent) {
    // The test by class name also holds for subclasses. A workspace is itself a scroll area; its
    // viewport is not, and needs a test of its own.
    if (isWorkspaceViewport(parent) || parent->inherits("QAbstractScrollArea")
        || parent->inherits("QStackedWidget") || parent->inherits("QMdiSubWindow") || parent->inherits("QToolBar")
        || parent->inherits("QTabBar"))
        return;
    // A picture under captions (a splash screen's) is their background.
    const auto isPicture = [](const QWidget* widget) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        return label && !label->pixmap().isNull();
    };
    QList<const QWidget*> shown;
    for (const QObject* child : parent->children())
        if (child->isWidgetType()) {
            const auto* widget = static_cast<const QWidget*>(child);
            // A child window's geometry is in screen coordinates and cannot be compared with its
            // siblings'.
            if (!widget->isWindow() && widget->isVisible() && !widget->geometry().isEmpty()
                && !widget->inherits("QFocusFrame") && !widget->inherits("QRubberBand")
                && !widget->inherits("QSplitterHandle"))
                shown << widget;
        }
    // Each pair is tested once, so three widgets over each other give three lines. Rectangles that
    // only touch do not count: 0 to 9 and 10 to 19 share no pixel.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()) && !isPicture(shown[i]) && !isPicture(shown[j]))
                out << line(QStringLiteral("overlap"), nameOf(parent), nameOf(shown[i]), QString(), nameOf(shown[j]),
                            globalRect(parent, shown[i]->geometry().intersected(shown[j]->geometry())), true);
}

void addWorkspace(QStringList& out, const QMdiArea* area) {
    out << line(QStringLiteral("workspace"), area->objectName(), QString(), QString(), QString(),
                globalRect(area->viewport(), area->viewport()->rect()), true);
    for (const QMdiSubWindow* child : area->subWindowList())
        if (child->isVisible() && !child->isMinimized())
            out << line(QStringLiteral("child"), area->objectName(), QString(), QString(), child->windowTitle(),
                        globalRect(child, child->rect()), child->isMaximized());
}

// A hidden widget ends its whole branch. One without name and text gets no "widget" line, but its
// parts and children are still listed.
void addWidget(QStringList& out, const QWidget* widget) {
    if (!widget->isVisible())
        return;
    const QString text = widgetText(widget);
    if (!widget->objectName().isEmpty() || !text.isEmpty())
        out << line(QStringLiteral("widget"), widget->objectName(), QString::fromLatin1(widget->metaObject()->className()),
                    QString(), text, globalRect(widget, widget->rect()), widget->isEnabled());
    addMenuItems(out, widget);
    if (const auto* bar = qobject_cast<const QTabBar*>(widget))
        addTabs(out, bar);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget))
        addCells(out, view);
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        addClippedLabel(out, label);
    if (const auto* header = qobject_cast<const QHeaderView*>(widget))
        addClippedSections(out, header);
    if (const auto* area = qobject_cast<const QMdiArea*>(widget))
        addWorkspace(out, area);
    addOverlaps(out, widget);
    // A child window (a menu, a dialog) is listed once, as a top-level window.
    for (const QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            addWidget(out, static_cast<const QWidget*>(child));
}

} // namespace

// windowHandle() is null until a top-level widget has a native window, hence the test before
// isExposed().
QStringList ZylGeometryMapLines() {
    QStringList out;
    // Only windows the window system shows: one shown but not yet mapped would take no click.
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->windowHandle() && window->windowHandle()->isExposed())
            addWidget(out, window);
    return out;
}

// The owner becomes the timer's parent and deletes it. The path is read once, here; the first map
// comes one interval later and needs a running event loop.
QTimer* ZylStartGeometryMap(QObject* owner) {
    const QString path = qEnvironmentVariable("ZYL_TEST_GEOMETRY");
    if (path.isEmpty())
        return nullptr;
    auto* timer = new QTimer(owner);
    timer->setInterval(kIntervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path] {
        // QSaveFile puts the new file in place only on commit(), so a reader sees the old map or
        // the new one whole. commit() also fails after a failed write, so the result of write()
        // needs no test.
        QSaveFile file(path);
        bool written = file.open(QIODevice::WriteOnly);
        if (written) {
            file.write(ZylGeometryMapLines().join(QLatin1Char('\n')).toUtf8() + '\n');
            written = file.commit();
        }
        if (!written) {
            std::fprintf(stderr, "zylvard: cannot write the geometry map %s: %s\n", qPrintable(path),
                         qPrintable(file.errorString()));
            timer->stop();
        }
    });
    timer->start();
    return timer;
}
