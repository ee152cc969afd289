#pragma once
// The card archive's viewer and loading window work in the archive's schema, as the search
// window of its cards sets it: the bench's session is set to it for the case's life and
// given its search path back after.

#include "foundation/ZYL_DOABasis.h"
#include "platform/BoundValue.h"
#include "platform/PgResult.h"
#include "platform/Session.h"

namespace bench {

class InCardArchiveSchema {
public:
    explicit InCardArchiveSchema(platform::Session& session)
        : session_(session), before_(session.execute(QStringLiteral("select current_setting('search_path')")).text(0, 0)) {
        SetSessionCurrentSchema(&session_, QStringLiteral("ZYL_NAMN_KORTARKIV"));
    }
    ~InCardArchiveSchema() {
        session_.execute(QStringLiteral("select set_config('search_path', $1, false)"), {platform::BoundValue(before_)});
    }
    InCardArchiveSchema(const InCardArchiveSchema&) = delete;
    InCardArchiveSchema& operator=(const InCardArchiveSchema&) = delete;

private:
    platform::Session& session_;
    QString before_;
};

} // namespace bench
