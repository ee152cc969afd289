#pragma once
// The all-rows pair of FirstRowsBench, which the search cases run as well: the dataset
// reading every row at open, and PQexec with every value turned into the program's types.
namespace benchmark {
class State;
}

namespace bench {

void AllRowsDataSet(benchmark::State& state);
void AllRowsLibpqExecKeepAll(benchmark::State& state);

} // namespace bench
