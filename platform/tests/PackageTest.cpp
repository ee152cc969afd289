// Package calls against real server routines in the demo schema: by position, by
// name, procedures, each result kind, and names that must not reach SQL unchecked.
#include "AccessTestSession.h"

#include "platform/CustomPackage.h"
#include "platform/DatabaseError.h"
#include "platform/Package.h"

#include <gtest/gtest.h>

using namespace platform;
using accesstest::connectedSession;
using accesstest::selectValue;

namespace {

// Set-up, tests and tear-down each build the names anew, so they rely on uniqueName giving the
// same answer for the same stem throughout the run.
QString name(const char* stem) { return testsupport::uniqueName(QString::fromUtf8(stem)); }

// The routines are created and committed once for the suite, because each test calls them from a
// session of its own, which sees committed work only.
class PackageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto s = connectedSession();
        // The table comes first, since PostgreSQL by default checks a SQL-language body against
        // existing tables when the routine is created. %1 stands twice, as the table and inside
        // the procedure, so one argument fills both.
        const QString script = QStringLiteral(R"(
            create table if not exists demo.%1 (v text);
            create or replace function demo.%2(a integer, b integer default 0) returns integer
              language sql as 'select a - b';
            create or replace function demo.%3(t text, n numeric) returns text
              language sql as 'select t || ''/'' || n';
            create or replace function demo.%4(x bigint) returns boolean language sql as 'select x > 10';
            create or replace function demo.%5(x numeric) returns numeric language sql as 'select x / 4';
            create or replace procedure demo.%6(v text) language sql as 'insert into demo.%1 values (v)';
        )").arg(name("acc_pkg_log"), name("acc_minus"), name("acc_join"), name("acc_big"), name("acc_quarter"), name("acc_put"));
        s->executeScript(script);
        s->commit();
    }
    static void TearDownTestSuite() {
        auto s = connectedSession();
        // The markers are numbered anew: here %1 is the procedure and %6 the table, the other way
        // round from the set-up.
        s->executeScript(QStringLiteral("drop procedure if exists demo.%1; drop function if exists demo.%2; "
                                        "drop function if exists demo.%3; drop function if exists demo.%4; "
                                        "drop function if exists demo.%5; drop table if exists demo.%6")
                             .arg(name("acc_put"), name("acc_minus"), name("acc_join"), name("acc_big"),
                                  name("acc_quarter"), name("acc_pkg_log")));
        s->commit();
    }
    // The package name carries an owner and upper case while the routines lie in schema demo, so
    // the calls succeed only if the owner is left out and the case does not matter.
    void SetUp() override {
        session = connectedSession();
        package.setSession(session.get());
        package.setPackageName(QStringLiteral("SOME_OWNER.DEMO"));
    }

    // Declared before the package, which is given a bare pointer to it, so that the session is
    // destroyed last.
    std::unique_ptr<Session> session;
    Package package;
};

TEST_F(PackageTest, CallsByPositionAndByName) {
    EXPECT_EQ(package.callIntegerFunction(name("acc_minus"), {10, 3}), 7);
    // Named arguments go by name whatever their order or case: 10 - 3 is 7, where taking them in
    // the order written would give 3 - 10 = -7.
    EXPECT_EQ(package.callIntegerFunction(name("acc_minus"), NamedArgs{{"B", 3}, {"a", 10}}), 7);
    // The omitted b takes the server's default 0, and the text "10" is converted for the integer
    // parameter, so 10 - 0 is 10.
    EXPECT_EQ(package.callIntegerFunction(name("acc_minus"), NamedArgs{{"a", QStringLiteral("10")}}), 10);
    EXPECT_EQ(package.callStringFunction(name("acc_join"), {QStringLiteral("x'y"), 1.5}), QStringLiteral("x'y/1.5"));
    EXPECT_TRUE(package.callBooleanFunction(name("acc_big"), {11}));
    EXPECT_FALSE(package.callBooleanFunction(name("acc_big"), NamedArgs{{"x", 3}}));
    EXPECT_DOUBLE_EQ(package.callFloatFunction(name("acc_quarter"), {1}), 0.25);
    EXPECT_EQ(package.callIntegerFunction(name("acc_minus"), {QVariant(), 1}), 0);   // NULL result reads as 0
    // The untyped call keeps the NULL that callIntegerFunction turned into 0, so a caller who must
    // tell the two apart uses this one.
    EXPECT_TRUE(package.callFunction(name("acc_minus"), {QVariant(), 1}).isNull());
}

TEST_F(PackageTest, ProceduresRunInTheSessionsTransaction) {
    package.callProcedure(name("acc_put"), {QStringLiteral("første")});
    package.callProcedure(name("acc_put"), NamedArgs{{"v", QStringLiteral("andre")}});
    EXPECT_TRUE(session->inTransaction());
    // Read through the same session, which sees its own uncommitted rows. The order by puts
    // "andre" first though it was inserted last.
    EXPECT_EQ(selectValue(*session, QStringLiteral("select string_agg(v, ',' order by v) from demo.%1").arg(name("acc_pkg_log")))
                  .toString(),
              QStringLiteral("andre,første"));
    // Takes both rows away again, so the shared log table is left empty.
    session->rollback();
    EXPECT_FALSE(session->inTransaction());
}

TEST_F(PackageTest, BadNamesAndMissingRoutinesFailClearly) {
    EXPECT_THROW(package.callFunction(QStringLiteral("x(); drop table t; --")), Exception);
    // Argument names become part of the SQL text just as routine names do, so they are checked
    // too.
    EXPECT_THROW(package.callFunction(name("acc_minus"), NamedArgs{{"a => 1); --", 1}}), Exception);
    try {
        package.callFunction(QStringLiteral("no_such_routine"), {1});
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // 42883 is PostgreSQL's code for an undefined function: a well-formed name goes to the
        // server, and its answer comes back with the SQLSTATE intact.
        EXPECT_EQ(e.sqlState(), QStringLiteral("42883"));
    }
    EXPECT_EQ(package.callIntegerFunction(name("acc_minus"), {5, 4}), 1);   // the session goes on
    Package lonely;
    lonely.setPackageName(QStringLiteral("demo"));
    // With no session set, the call raises an assertion error.
    EXPECT_THROW(lonely.callFunction(name("acc_minus"), {1}), EAssertionFailed);
}

// A wrapper class over a package, as the program writes them.
class MinusPackage : public CustomPackage {
public:
    // The result comes back through the out variable r, which is declared like the others but
    // given no value before the block runs.
    long long minus(long long a, long long b) {
        query()->setSql(QStringLiteral("begin :r := demo.%1(:a, :b); end;").arg(name("acc_minus")));
        // Clears what an earlier call declared, so each call starts from the same three variables.
        query()->deleteVariables();
        for (const char* v : {"r", "a", "b"}) query()->declareVariable(QString::fromUtf8(v), otInteger);
        query()->setVariable(QStringLiteral("a"), a);
        query()->setVariable(QStringLiteral("b"), b);
        query()->execute();
        return query()->getVariable(QStringLiteral("r")).toLongLong();
    }
};

TEST_F(PackageTest, CustomPackageRunsBlocksThroughItsQuery) {
    MinusPackage p;
    p.setSession(session.get());
    EXPECT_EQ(p.session(), session.get());
    EXPECT_EQ(p.minus(9, 2), 7);
}

} // namespace
