/*
 * Encodes bound values once and lays them out as parallel arrays for libpq. After an
 * indeterminate-type error retypeAfter() changes the types alone, so the same arrays can be sent
 * again.
 */
#include "platform/PgParameters.h"

#include "platform/PgTypeOids.h"

#include <QByteArray>
#include <libpq-fe.h>

namespace platform {

namespace {

const char kIndeterminateType[] = "42P18";

} // namespace

PgParameters::PgParameters(const QList<BoundValue>& params) {
    encoded_.reserve(size_t(params.size()));
    for (const BoundValue& p : params) encoded_.push_back(encodeValue(p));
    // A loop of its own: values_ points into the bytes held by encoded_, which must not change
    // from here on.
    for (const EncodedValue& e : encoded_) {
        types_.push_back(e.type);
        values_.push_back(e.isNull ? nullptr : e.bytes.constData());
        lengths_.push_back(int(e.bytes.size()));
        formats_.push_back(e.binary ? 1 : 0);
    }
}

bool PgParameters::retypeAfter(const PGresult* result) {
    if (!result || QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) != kIndeterminateType) return false;
    bool retyped = false;
    for (Oid& type : types_) {
        if (type != 0) continue;
        type = pgtype::kText;
        retyped = true;
    }
    // False once no type 0 is left, so a caller that resends on true stops after one retry.
    return retyped;
}

std::vector<EncodedValue> PgParameters::sent() const {
    std::vector<EncodedValue> values = encoded_;
    for (size_t i = 0; i < values.size(); ++i) values[i].type = types_[i];
    return values;
}

} // namespace platform
