#pragma once

#include <libpq-fe.h>

namespace platform::pgtype {

// The built-in types' numbers, fixed in the server's catalogue for every database.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
    kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082,
    kTimestamp = 1114, kNumeric = 1700,
};

} // namespace platform::pgtype
