// The database that db/setup installs: reachable as the demo user, Norwegian
// collation and case mapping, day-first dates, orafce last on the search path.
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// Checks the installed database's conventions by reading single values as text through scalar, and
// checks that a wrong password is refused.
QString scalar(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
    QString v = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return v;
}

TEST(ServerSetup, DemoDatabaseAnswersWithItsConventions) {
    PGconn* c = PQconnectdb(testsupport::conninfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    EXPECT_EQ(scalar(c, "select current_schema()"), "demo");
    EXPECT_EQ(scalar(c, "select upper('æøå')"), "ÆØÅ");
    // Norwegian order puts æ, ø and å after z, in that order.
    EXPECT_EQ(scalar(c, "select string_agg(x, '' order by x) from (values ('å'),('z'),('ø'),('æ')) v(x)"), "zæøå");
    // Read day first this is 3 February; month first would give 2026-03-02.
    EXPECT_EQ(scalar(c, "select '03.02.2026'::date::text"), "2026-02-03");
    EXPECT_EQ(scalar(c, "select dummy from dual"), "X");
    PQfinish(c);
}

TEST(ServerSetup, WrongPasswordIsRefused) {
    // In a connection string a later keyword replaces an earlier one, so this password takes
    // effect even if conninfo already holds one.
    PGconn* c = PQconnectdb((testsupport::conninfo() + " password=wrong").toUtf8().constData());
    EXPECT_NE(PQstatus(c), CONNECTION_OK);
    EXPECT_NE(QString::fromUtf8(PQerrorMessage(c)).indexOf("password authentication failed"), -1);
    PQfinish(c);
}

} // namespace
