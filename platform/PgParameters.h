#pragma once
// Bound values in the arrays libpq's parameter calls take. A value the server cannot
// place as untyped ("select $1", "$1 is null") is sent again typed as text.

#include "platform/BoundValue.h"
#include "platform/ValueEncoding.h"

#include <QList>
#include <vector>

typedef struct pg_result PGresult;

namespace platform {

class PgParameters {
public:
    // Raises EConvertError, before anything is sent, for a value that does not fit.
    explicit PgParameters(const QList<BoundValue>& params);

    int count() const { return int(values_.size()); }
    const Oid* types() const { return types_.data(); }
    const char* const* values() const { return values_.data(); }
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }

    // Whether `result` failed only because an untyped value could not be placed; if
    // so the untyped values are typed as text from now on.
    bool retypeAfter(const PGresult* result);

    // The values with the types they are sent with now.
    std::vector<EncodedValue> sent() const;

private:
    std::vector<EncodedValue> encoded_;
    std::vector<Oid> types_;
    std::vector<const char*> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
};

} // namespace platform
