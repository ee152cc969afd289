#include "tests/support/TestDatabasePool.h"

#include "platform/ServiceFile.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <QStringList>
#include <QThread>
#include <libpq-fe.h>

#include <cstdio>

namespace testsupport {

namespace {

// The copies db/setup keeps of the service's database, in the service file.
QStringList copiesOf(const QString& service) {
    const QStringList names = platform::serviceNames(platform::serviceFilePath());
    QStringList copies;
    while (names.contains(QStringLiteral("%1_%2").arg(service).arg(copies.size() + 1)))
        copies << QStringLiteral("%1_%2").arg(service).arg(copies.size() + 1);
    return copies;
}

bool tryToTake(PGconn* holder, int k) {
    const QByteArray key = QByteArray::number(14100 + k);
    const char* values[] = {key.constData()};
    PGresult* r = PQexecParams(holder, "select pg_try_advisory_lock(7410, $1::int)", 1, nullptr, values, nullptr, nullptr, 0);
    const bool taken = PQresultStatus(r) == PGRES_TUPLES_OK && PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
    return taken;
}

} // namespace

void takeOwnDatabase() {
    const QStringList copies = copiesOf(serviceName());
    if (copies.isEmpty())
        return;
    // Held until the process ends; the server then frees the copy.
    PGconn* holder = PQconnectdb((conninfo() + QStringLiteral(" dbname=postgres application_name=zyl_test_database")).toUtf8().constData());
    // Every copy is taken only while more processes run than there are copies: one is
    // freed when its process ends.
    while (PQstatus(holder) == CONNECTION_OK) {
        for (int k = 1; k <= copies.size(); ++k)
            if (tryToTake(holder, k)) {
                qputenv("ZYL_TEST_SERVICE", copies[k - 1].toUtf8());
                return;
            }
        QThread::msleep(100);
    }
    std::fprintf(stderr, "No copy of the tests' database taken: %s", PQerrorMessage(holder));
    PQfinish(holder);
}

} // namespace testsupport
