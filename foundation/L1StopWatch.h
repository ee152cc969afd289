#pragma once
// A set of stopwatches for the developer: each watch adds up the ticks between its
// starts and stops; the results window lists them. Ticks come from a monotonic
// nanosecond clock, so a microsecond is 1000 ticks.

#include <QElapsedTimer>
#include <QString>
#include <deque>
#include <memory>

class QDialog;
class QWidget;

class TL0SingleWatch {
public:
    void Start();
    // Adds the ticks since the last Start; a stop without a start adds nothing.
    void Stop();

    int NumStarts = 0;
    qint64 TotalElapsed = 0;  // ticks
    QString Description;

private:
    QElapsedTimer running_;
};

class TL1StopWatch {
public:
    // The watch at index, made (with those before it) when missing.
    TL0SingleWatch& GetWatch(int index);
    const TL0SingleWatch& Watch(int index) const { return watches_.at(index); }
    int Count() const { return int(watches_.size()); }
    // Shows the results window modally.
    void ShowResults(QWidget* parent = nullptr) const;

    int TicksPerMicrosecond = 1000;

private:
    std::deque<TL0SingleWatch> watches_;  // references to watches stay valid as it grows
};

// "1 h 2 min 3 sec 4 ms ": hours, minutes and seconds only when not 0, always the
// milliseconds, and below 50000 µs the rest in microseconds.
QString FormatElapsedTime(qint64 microseconds);

// The results window, unshown: one row per watch under the headings.
std::unique_ptr<QDialog> CreateStopWatchResultsWindow(const TL1StopWatch& stopWatch, QWidget* parent = nullptr);

// The stopwatch set of the program, made on first use.
TL1StopWatch& L1StopWatch();
