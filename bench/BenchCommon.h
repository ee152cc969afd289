#pragma once
// Names and helpers several benchmarks share.

#include <QtGlobal>

namespace bench {

// The demo's work directory and the article table the list, catalogue, navigator and
// report benchmarks open.
constexpr int kWorkDirectory = 12;
constexpr int kArticleTable = 101;

// Nanoseconds as milliseconds, for counters.
inline double ms(qint64 ns) { return double(ns) / 1e6; }

} // namespace bench
