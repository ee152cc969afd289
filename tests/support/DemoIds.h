#pragma once
// The ids of the demo's tables and directories that tests refer to, and the demo login's
// application roles as the enabled set names them when all are enabled.

namespace demoids {

constexpr int kDemoRoot = 1;
constexpr int kOwnRoot = 2;
constexpr int kWorkDirectory = 12;
constexpr int kArticleTable = 101;
constexpr int kWordClassTable = 104;
constexpr int kSourceTable = 107;
constexpr int kSlipTable = 108;

constexpr const char* kDemoApplicationRoles =
    "DEVELOPER, ZYLR_BIBLIOGRAFI, ZYLR_BRIMLEX, ZYLR_LOKALADM, ZYLR_METAORDBOK, ZYLR_NAMN_ETYMOLOGI, ZYLR_NAMN_KART, "
    "ZYLR_NAMN_KORTARKIV, ZYLR_NAMN_KORTARKIV_ANSVARLEG, ZYLR_SETLARK, ZYLR_SYSTEM, ZYLR_TAGGER";

} // namespace demoids
