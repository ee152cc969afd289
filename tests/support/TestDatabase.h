#pragma once
// Where the tests find the database: the `zylvard_test` service written by `db/setup --test`,
// logged on as the ordinary user `demo` (or `zyltest` where a test must plant
// metadata). Nothing connects until a test asks.

#include <QString>

namespace testsupport {

// libpq connection text for a test user ("demo" or "zyltest").
QString conninfo(const QString& user = QStringLiteral("demo"));

// A name unique to this test process, for tables that parallel tests must not share.
QString uniqueName(const QString& stem);

} // namespace testsupport
