#pragma once
// The one statement the row-reading cases read (FirstRows, AllRows, CommitWhileOpen and
// Search): given on the command line, or else the million-row series.
//   --search-sql=<statement>
//   --search-table=<schema.table> [--search-where=<condition>] [--search-order=<columns>]
//     gives "select t.* from <table> t [where ...] [order by ...]"
#include <QByteArray>

namespace bench {

const QByteArray& searchStatement();
// Whether the command line gave the statement.
bool searchStatementGiven();
// Takes the --search-* flags out of argv before Google Benchmark, which refuses flags
// it does not know, sees them.
void takeSearchArguments(int& argc, char** argv);

} // namespace bench
