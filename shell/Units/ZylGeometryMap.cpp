#include "shell/Units/ZylGeometryMap.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kIntervalMs = 100;

QString clean(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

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

QString widgetText(const QWidget* widget) {
    if (const auto* tool = qobject_cast<const QToolButton*>(widget); tool && tool->defaultAction())
        return tool->defaultAction()->text().remove(QLatin1Char('&'));
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().remove(QLatin1Char('&'));
    const QVariant text = widget->property("text");
    if (text.canConvert<QString>() && !text.toString().isEmpty())
        return text.toString();
    return widget->isWindow() || widget->inherits("QMdiSubWindow") ? widget->windowTitle() : QString();
}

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
    const auto addRow = [&](const QModelIndex& first, int visibleRow) {
        for (int column = 0; column < model->columnCount(first.parent()); ++column) {
            if (hidden(column))
                continue;
            const QModelIndex index = first.siblingAtColumn(column);
            const QRect rect = view->visualRect(index).intersected(shown);
            if (rect.isEmpty())
                continue;
            out << line(tree ? QStringLiteral("node") : QStringLiteral("cell"), view->objectName(),
                        QString::number(visibleRow), caption(column),
                        index.data().toString(), globalRect(viewport, rect),
                        index.row() == current && index.parent() == currentParent);
        }
    };
    int visibleRow = 0;
    if (tree) {
        for (QModelIndex index = tree->indexAt(QPoint(1, 1)); index.isValid(); index = tree->indexBelow(index)) {
            if (tree->visualRect(index).top() > shown.bottom())
                break;
            addRow(index.siblingAtColumn(0), visibleRow++);
        }
        return;
    }
    const int top = view->indexAt(QPoint(1, 1)).row();
    for (int row = std::max(top, 0); row < model->rowCount(); ++row) {
        if (table && table->isRowHidden(row))
            continue;
        const QModelIndex first = model->index(row, 0);
        if (table && table->rowViewportPosition(row) > shown.bottom())
            break;
        addRow(first, visibleRow++);
    }
}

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
    // A child window (a menu, a dialog) is listed once, as a top-level window.
    for (const QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            addWidget(out, static_cast<const QWidget*>(child));
}

} // namespace

QStringList ZylGeometryMapLines() {
    QStringList out;
    // Only windows the window system shows: one shown but not yet mapped would take no click.
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->windowHandle() && window->windowHandle()->isExposed())
            addWidget(out, window);
    return out;
}

QTimer* ZylStartGeometryMap(QObject* owner) {
    const QString path = qEnvironmentVariable("ZYL_TEST_GEOMETRY");
    if (path.isEmpty())
        return nullptr;
    auto* timer = new QTimer(owner);
    timer->setInterval(kIntervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path] {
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
