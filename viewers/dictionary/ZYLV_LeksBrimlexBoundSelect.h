#pragma once
// Reads of one value through the session of a set of database services, with the values
// bound ($1, $2, ...) rather than written into the text. Defaults as the services' own
// Select routines: no row or a null value gives the default.

#include "foundation/ZylInterface.h"
#include "platform/PgResult.h"

#include <QString>
#include <QVariant>

class IZylDBServices;

QString BoundSelectString(const zyl::Ref<IZylDBServices>& services, const QString& sql, const QVariantList& values,
                          const QString& defaultValue = {});
int BoundSelectInteger(const zyl::Ref<IZylDBServices>& services, const QString& sql, const QVariantList& values,
                       int defaultValue);
// Every row of the select.
platform::PgResult BoundSelect(const zyl::Ref<IZylDBServices>& services, const QString& sql, const QVariantList& values);
