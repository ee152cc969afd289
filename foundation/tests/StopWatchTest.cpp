// Elapsed-time texts and the stopwatch results window.
#include "foundation/L1StopWatch.h"

#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

struct ElapsedCase {
    qint64 microseconds;
    const char* text;
};

class FormatElapsedTimeTest : public ::testing::TestWithParam<ElapsedCase> {};

// The expected texts are compared exactly, including the trailing space that follows "ms" when no
// microseconds are shown.
TEST_P(FormatElapsedTimeTest, Text) {
    EXPECT_EQ(FormatElapsedTime(GetParam().microseconds).toStdString(), GetParam().text);
}

// Microseconds appear up to 49999 and are gone from 50000 on. Zero seconds are left out, as in "1
// min 0 ms ", while milliseconds stay even when zero. 3723004000 is 3600 + 120 + 3 seconds and 4
// ms.
INSTANTIATE_TEST_SUITE_P(Table, FormatElapsedTimeTest,
                         ::testing::Values(ElapsedCase{12345, "12 ms 345 mikrosec"},
                                           ElapsedCase{60000000, "1 min 0 ms "},
                                           ElapsedCase{3723004000, "1 h 2 min 3 sec 4 ms "},
                                           ElapsedCase{49999, "49 ms 999 mikrosec"},
                                           ElapsedCase{50000, "50 ms "},
                                           ElapsedCase{0, "0 ms 0 mikrosec"}));

// item() returns null for a cell that was never filled, so this works only on a grid with an item
// in every column of the row.
QStringList row(const QTableWidget& grid, int r) {
    QStringList cells;
    for (int c = 0; c < grid.columnCount(); ++c)
        cells << grid.item(r, c)->text();
    return cells;
}

TEST(StopWatchResults, OneRowPerWatchUnderTheHeadings) {
    TL1StopWatch watches;
    watches.TicksPerMicrosecond = 1000;
    // Only watch 1 is asked for, yet two rows are expected: watch 0 comes along with zero counts
    // and an empty description.
    watches.GetWatch(1).Description = "Søk";
    watches.GetWatch(1).NumStarts = 3;
    watches.GetWatch(1).TotalElapsed = 12345499;  // ticks: 12345.499 µs, rounded to 12345

    const std::unique_ptr<QDialog> window = CreateStopWatchResultsWindow(watches);
    EXPECT_EQ(window->windowTitle(), "StopWatch results");
    EXPECT_EQ(window->size(), QSize(633, 424));
    auto* grid = window->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    QStringList headings;
    QList<int> widths;
    for (int c = 0; c < grid->columnCount(); ++c) {
        headings << grid->horizontalHeaderItem(c)->text();
        widths << grid->columnWidth(c);
    }
    EXPECT_EQ(headings, QStringList({"WatchNr", "NumStarts", "Total Elapsed time", "Description"}));
    EXPECT_EQ(widths, QList<int>({67, 86, 125, 326}));
    // The window is never shown, so isVisible() would be false for any child. isVisibleTo() tells
    // whether the header would appear once the window is shown.
    EXPECT_FALSE(grid->verticalHeader()->isVisibleTo(window.get()));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(row(*grid, 0), QStringList({"0", "0", "0 ms 0 mikrosec", ""}));
    EXPECT_EQ(row(*grid, 1), QStringList({"1", "3", "12 ms 345 mikrosec", "Søk"}));

    auto* close = window->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Close");
    // click() emits its signals before it returns, so the dialog's result can be read at once
    // without running the dialog.
    close->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST(StopWatchResults, NoWatchesNoRows) {
    const TL1StopWatch watches;
    const std::unique_ptr<QDialog> window = CreateStopWatchResultsWindow(watches);
    EXPECT_EQ(window->findChild<QTableWidget*>()->rowCount(), 0);
}

TEST(StopWatch, StartStopCountsStartsAndAddsTime) {
    TL0SingleWatch watch;
    watch.Stop();  // never started: nothing to add
    EXPECT_EQ(watch.TotalElapsed, 0);
    watch.Start();
    watch.Stop();
    watch.Start();
    watch.Stop();
    EXPECT_EQ(watch.NumStarts, 2);
    // This needs a clock fine enough to advance during at least one of the two very short
    // intervals.
    EXPECT_GT(watch.TotalElapsed, 0);
}

} // namespace
