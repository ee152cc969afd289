#pragma once
// A statement a session sent for its callers, as it went to the server: the text, its
// parameters in the form they travelled, and how it travelled. The session's own
// commands (the statement guard, the count of changed rows, the settings it keeps)
// are not among them.

#include "platform/ValueEncoding.h"

#include <QByteArray>
#include <vector>

namespace platform {

struct SentStatement {
    QByteArray sql;
    std::vector<EncodedValue> params;
    bool withPrevious = false;   // went in the round trip of the statement before
    bool describeOnly = false;   // parsed and described, not run
};

} // namespace platform
