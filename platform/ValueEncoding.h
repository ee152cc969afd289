#pragma once
// How a bound value travels to the server: integers as int4 (int8 when too big),
// numbers as numeric, dates as timestamp, Booleans as bool, bytes as binary bytea,
// text untyped so that the server converts it as Oracle converts implicitly. An
// empty text is NULL, as it is in Oracle.

#include "platform/BoundValue.h"

#include <QByteArray>
#include <QString>

typedef unsigned int Oid;

namespace platform {

struct EncodedValue {
    Oid type = 0;          // 0: untyped, the server infers it
    QByteArray bytes;      // text form, or the raw bytes of a bytea
    bool isNull = false;
    bool binary = false;   // bytes is binary bytea
};

// Raises EConvertError when the value does not fit the declared type, and Exception
// naming the value when a text holds a NUL character (server text cannot hold one).
EncodedValue encodeValue(const BoundValue& bound);

// The PL/pgSQL type a block declares for a value of that encoding.
QString plpgsqlTypeName(Oid type);

} // namespace platform
