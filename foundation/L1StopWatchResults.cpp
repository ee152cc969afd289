// The stopwatch results window.
#include "foundation/L1StopWatch.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

// The rows are a snapshot of the totals at this moment: a watch still running shows the time up to
// its last Stop.
std::unique_ptr<QDialog> CreateStopWatchResultsWindow(const TL1StopWatch& stopWatch, QWidget* parent) {
    auto window = std::make_unique<QDialog>(parent);
    window->setWindowTitle(QStringLiteral("StopWatch results"));
    window->resize(633, 424);

    // Widgets made here get the window as parent, which deletes them with itself, so the plain
    // pointers need no freeing.
    auto* grid = new QTableWidget(0, 4, window.get());
    grid->setHorizontalHeaderLabels({QStringLiteral("WatchNr"), QStringLiteral("NumStarts"),
                                     QStringLiteral("Total Elapsed time"), QStringLiteral("Description")});
    const int widths[] = {67, 86, 125, 326};
    for (int column = 0; column < 4; ++column)
        grid->setColumnWidth(column, widths[column]);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    for (int index = 0; index < stopWatch.Count(); ++index) {
        const TL0SingleWatch& watch = stopWatch.Watch(index);
        // Rounds to the nearest microsecond instead of cutting off: 1500 ticks at 1000 per
        // microsecond give 2.
        const qint64 microseconds =
            std::llround(double(watch.TotalElapsed) / double(stopWatch.TicksPerMicrosecond));
        // The row must exist before setItem can place cells in it; the table then owns the items.
        grid->insertRow(index);
        const QString cells[] = {QString::number(index), QString::number(watch.NumStarts),
                                 FormatElapsedTime(microseconds), watch.Description};
        for (int column = 0; column < 4; ++column)
            grid->setItem(index, column, new QTableWidgetItem(cells[column]));
    }

    auto* close = new QPushButton(QStringLiteral("Close"), window.get());
    // Accepting ends the modal exec that ShowResults waits in.
    QObject::connect(close, &QPushButton::clicked, window.get(), &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    // The stretch takes up the free width and so keeps the button at the right.
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(grid);
    layout->addLayout(buttons);
    return window;
}
