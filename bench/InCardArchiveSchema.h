#pragma once
// The card archive's viewer and loading window work in the archive's schema.

#include "bench/InSchema.h"

namespace bench {

class InCardArchiveSchema : public InSchema {
public:
    explicit InCardArchiveSchema(platform::Session& session) : InSchema(session, QStringLiteral("ZYL_NAMN_KORTARKIV")) {}
};

} // namespace bench
