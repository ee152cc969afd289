#pragma once
// The libpq service file plays the part of the names file of known databases: its
// section names are the databases a user can pick at logon.

#include <QString>
#include <QStringList>

namespace platform {

// ${PGSERVICEFILE}, else ~/.pg_service.conf (what libpq reads).
QString serviceFilePath();

// The section names of a service file, in file order; none when it cannot be read.
QStringList serviceNames(const QString& path);

} // namespace platform
