#pragma once
// A collection's viewers and windows work in its schema, as the search window of its
// objects sets it: the bench's session is set to it for the case's life and given its
// search path back after.

#include "foundation/ZYL_DOABasis.h"
#include "platform/BoundValue.h"
#include "platform/PgResult.h"
#include "platform/Session.h"

namespace bench {

class InSchema {
public:
    InSchema(platform::Session& session, const QString& schema)
        : session_(session), before_(session.execute(QStringLiteral("select current_setting('search_path')")).text(0, 0)) {
        SetSessionCurrentSchema(&session_, schema);
    }
    ~InSchema() {
        session_.execute(QStringLiteral("select set_config('search_path', $1, false)"), {platform::BoundValue(before_)});
    }
    InSchema(const InSchema&) = delete;
    InSchema& operator=(const InSchema&) = delete;

private:
    platform::Session& session_;
    QString before_;
};

} // namespace bench
