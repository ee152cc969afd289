#pragma once
// The all-rows pair of FirstRowsBench, which the search cases run as well: the dataset
// reading every row at open, and PQexec with every value turned into the program's types.
#include <QByteArray>

namespace benchmark {
class State;
}

namespace bench {

// The statement both read: the command line's, else the run's 600,000-row table.
QByteArray allRowsStatement();
void AllRowsDataSet(benchmark::State& state);
void AllRowsLibpqExecKeepAll(benchmark::State& state);

} // namespace bench
