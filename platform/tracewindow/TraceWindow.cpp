/*
 * Turns a stream of trace calls into an indented list. addMessage sorts them by method name and
 * keeps the nesting depth, and addLine puts four spaces per level before the text and scrolls to
 * it.
 */
#include "TraceWindow.h"

#include <QAction>
#include <QListWidget>
#include <QMenuBar>

TraceWindow::TraceWindow(QWidget* parent) : QMainWindow(parent), lines_(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("Zylvard trace"));
    lines_->setUniformItemSizes(true);
    setCentralWidget(lines_);
    QAction* clear = menuBar()->addAction(QStringLiteral("Clear"));
    connect(clear, &QAction::triggered, lines_, &QListWidget::clear);
    resize(700, 500);
}

void TraceWindow::addMessage(const QString& method, const QString& text) {
    // The opening line is added before the depth grows and the closing one after it shrinks, so
    // both stand at the same indent.
    if (method == QLatin1String("xBegin")) {
        addLine(QStringLiteral("> ") + text, false);
        ++depth_;
    } else if (method == QLatin1String("xEnd")) {
        // An end without a begin stays at depth 0.
        depth_ = qMax(0, depth_ - 1);
        addLine(QStringLiteral("< ") + text, false);
    } else {
        addLine(text, method == QLatin1String("Warning"));
    }
}

void TraceWindow::addLine(const QString& text, bool warning) {
    auto* item = new QListWidgetItem(QString(depth_ * 4, QLatin1Char(' ')) + text, lines_);
    if (warning) {
        item->setForeground(Qt::darkRed);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    lines_->scrollToItem(item);
}
