#pragma once
// The ids of the demo's tables and directories that tests refer to.

namespace demoids {

constexpr int kDemoRoot = 1;
constexpr int kOwnRoot = 2;
constexpr int kWorkDirectory = 12;
constexpr int kArticleTable = 101;
constexpr int kWordClassTable = 104;
constexpr int kSourceTable = 107;
constexpr int kSlipTable = 108;

} // namespace demoids
