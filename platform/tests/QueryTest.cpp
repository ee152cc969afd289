// Queries against the real server: variables beside casts, literals and comments,
// values in and out with their types, blocks with out variables and blocks that
// commit, rows processed, field names and types.
#include "AccessTestSession.h"

#include "platform/DatabaseError.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace platform;
using accesstest::connectedSession;
using accesstest::selectValue;

namespace {

// One table is created and committed for the whole suite, and each test starts by emptying it on a
// session of its own. The tests can therefore count rows and reuse ids freely, as long as they do
// not run against the same table at once.
class QueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto s = connectedSession();
        // Covers a table left behind by a run that ended before its tear-down.
        s->execute(QStringLiteral("drop table if exists %1").arg(table()));
        // The server fills rowid itself, so the inserts leave it out. The quoted "MixedCase" keeps
        // its letter case in PostgreSQL, which the test of field names depends on.
        s->execute(QStringLiteral("create table %1 (rowid bigint generated always as identity unique, "
                                  "id integer primary key, navn text, \"MixedCase\" integer)").arg(table()));
        s->commit();
    }
    static void TearDownTestSuite() {
        auto s = connectedSession();
        s->execute(QStringLiteral("drop table if exists %1").arg(table()));
        s->commit();
    }
    void SetUp() override {
        session = connectedSession();
        session->execute(QStringLiteral("delete from %1").arg(table()));
        // Committed so that the second connections some tests open also see an empty table.
        session->commit();
        query.setSession(session.get());
    }
    // Static because the suite's set-up and tear-down need the name while no fixture object
    // exists.
    static QString table() { return QStringLiteral("demo.") + testsupport::uniqueName(QStringLiteral("acc_query")); }
    QString sqlFor(const char* text) { return QString::fromUtf8(text).replace(QStringLiteral("%T"), table()); }

    // Declared before the query, which is given a bare pointer to it, so that the session outlives
    // the query.
    std::unique_ptr<Session> session;
    Query query;
};

TEST_F(QueryTest, VariablesBesideCastsAssignmentsLiteralsAndComments) {
    // The variable :c is never declared, so finding it in either comment, the literal or the
    // dollar quote would make execute raise. The pieces are 7, '::', ':b', the column "x:y"
    // holding q, and ø, which join to 7:::bqø.
    query.setSql(QStringLiteral(
        "select :a::text || '::' || ':b' || \"x:y\" || :B -- :c\n"
        "/* :c */ from (select 'q' as \"x:y\") s where $$:c$$ = ':c' or :a = 7"));
    // Declared as "A" and ":b" but set as "a" and "B": names match without regard to case, and a
    // leading colon is not part of them.
    query.declareVariable(QStringLiteral("A"), otInteger);
    query.declareVariable(QStringLiteral(":b"), otString);
    query.setVariable(QStringLiteral("a"), 7);
    query.setVariable(QStringLiteral("B"), QStringLiteral("ø"));
    query.execute();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.fieldAsString(0), QStringLiteral("7:::bqø"));

    query.setSql(QStringLiteral("select :a, :undeclared_one"));
    try {
        query.execute();
        FAIL() << "undeclared variable accepted";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(u"undeclared_one")) << e.what();
    }
    // A name that was never declared is refused when it is set, without waiting for execute.
    EXPECT_THROW(query.setVariable(QStringLiteral("nope"), 1), Exception);
}

// One value's round trip: the variable is declared as `type`, given `in`, and the result column
// must then report `field`.
struct ValueCase {
    const char* label;
    int type;
    QVariant in;
    QVariant out;        // what "select :v" gives back
    TFieldType field;
};

TEST_F(QueryTest, ValuesTravelWithTheirTypes) {
    // The length is given because the bytes hold a NUL; without it the array would end after the
    // first letter.
    const QByteArray bytes("a\0b\xff", 4);
    // The size of the number picks the field type: 5 gives ftInteger, while 3000000000 exceeds the
    // 32-bit limit 2147483647 and gives ftLargeint. A null still takes its field type from the
    // declaration, and otUnspecified takes it from the value.
    const ValueCase cases[] = {
        {"integer", otInteger, 5, 5, ftInteger},
        {"big integer", otInteger, 3000000000LL, 3000000000LL, ftLargeint},
        {"integer from text", otInteger, QStringLiteral(" 42 "), 42, ftInteger},
        {"float", otFloat, 1.25, 1.25, ftFloat},
        {"float with decimal comma", otFloat, QStringLiteral("1,5"), 1.5, ftFloat},
        {"date", otDate, QDate(2024, 2, 29), QDateTime(QDate(2024, 2, 29), QTime(0, 0)), ftDateTime},
        {"date as day-first text", otDate, QStringLiteral("03.02.2026"), QDateTime(QDate(2026, 2, 3), QTime(0, 0)), ftDateTime},
        {"boolean", otPLSQLBoolean, true, true, ftBoolean},
        {"bytes", otBLOB, bytes, bytes, ftBlob},
        {"text", otString, QStringLiteral("æøå 'x'"), QStringLiteral("æøå 'x'"), ftString},
        {"empty text is null", otString, QStringLiteral(""), QVariant(), ftString},
        {"null integer", otInteger, QVariant(), QVariant(), ftInteger},
        {"typed by value", otUnspecified, 12, 12, ftInteger},
    };
    for (const ValueCase& c : cases) {
        // The same name is declared with a new type in each round, so the former declaration is
        // removed first.
        query.deleteVariables();
        query.setSql(QStringLiteral("select :v"));
        query.declareVariable(QStringLiteral("v"), c.type);
        query.setVariable(QStringLiteral("v"), c.in);
        query.execute();
        EXPECT_EQ(query.field(0), c.out) << c.label;
        EXPECT_EQ(query.field(0).isNull(), c.out.isNull()) << c.label;
        // QVariant compares numbers by value across integer types, so this check, not the one on
        // the value, tells an int from a long long.
        EXPECT_EQ(query.fieldType(0), c.field) << c.label;
    }

    query.setSql(QStringLiteral("select :v"));
    query.declareVariable(QStringLiteral("v"), otInteger);
    query.setVariable(QStringLiteral("v"), QStringLiteral("abc"));
    // The conversion fails in execute; setVariable itself accepts the text, since it stands
    // outside the expectation.
    EXPECT_THROW(query.execute(), EConvertError);
}

TEST_F(QueryTest, ResultTypesNamesAndConversions) {
    query.setSql(QStringLiteral(
        "select 1::int2 as a, 2::int4 as b, 3::int8 as c, 2.5::numeric as d, true as e, date '2024-05-17' as f, "
        "timestamp '2024-05-17 13:14:15.250' as g, '\\x0001'::bytea as h, 'tekst'::varchar as i, "
        "null::int as j, 1 as \"MixedCase\", interval '1 day' as k"));
    query.execute();
    // Unquoted names, which the server folds to lower case, are reported in upper case, while the
    // quoted MixedCase stays as written. The interval comes out as text.
    const struct { const char* name; TFieldType type; QVariant value; } expected[] = {
        {"A", ftSmallint, 1}, {"B", ftInteger, 2}, {"C", ftLargeint, 3LL}, {"D", ftFloat, 2.5},
        {"E", ftBoolean, true}, {"F", ftDate, QDate(2024, 5, 17)},
        {"G", ftDateTime, QDateTime(QDate(2024, 5, 17), QTime(13, 14, 15, 250))},
        {"H", ftBlob, QByteArray("\x00\x01", 2)}, {"I", ftString, QStringLiteral("tekst")},
        {"J", ftInteger, QVariant()}, {"MixedCase", ftInteger, 1}, {"K", ftString, QStringLiteral("1 day")},
    };
    ASSERT_EQ(query.fieldCount(), int(std::size(expected)));
    for (int i = 0; i < query.fieldCount(); ++i) {
        EXPECT_EQ(query.fieldName(i), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(query.fieldType(i), expected[i].type) << expected[i].name;
        EXPECT_EQ(query.field(i), expected[i].value) << expected[i].name;
        // Looked up in lower case, so "mixedcase" must find MixedCase as well.
        EXPECT_EQ(query.fieldIndex(QString::fromUtf8(expected[i].name).toLower()), i);
    }
    // Column 9 is J, the null integer: the typed reads give 0 and an empty string, so fieldIsNull
    // is what tells it from a real 0.
    EXPECT_TRUE(query.fieldIsNull(9));
    EXPECT_EQ(query.fieldAsInteger(9), 0);
    EXPECT_EQ(query.fieldAsString(9), QString());
    EXPECT_EQ(query.fieldIndex(QStringLiteral("absent")), -1);
    // An unknown name gives -1 from fieldIndex but raises when the value is asked for.
    EXPECT_THROW(query.field(QStringLiteral("absent")), Exception);
    EXPECT_THROW(query.fieldAsInteger(3), EConvertError);   // 2.5 is no integer
    EXPECT_THROW(query.fieldAsInteger(8), EConvertError);   // "tekst"
}

// A select's columns without running it: names and types, no rows, variables without
// values, nothing executed (the sequence does not move); a text the server refuses
// raises and the open block's work stays.
TEST_F(QueryTest, DescribeGivesTheColumnsWithoutRunningTheStatement) {
    session->execute(sqlFor("insert into %T (id, navn) values (1, 'ein')"));
    // A temporary sequence belongs to its session, so it needs no unique name and no clean-up.
    session->execute(QStringLiteral("create temp sequence describe_teljar"));
    query.setSql(sqlFor("select id, navn as namn, nextval('describe_teljar') as neste, :d::date as dag "
                        "from %T where id = :n"));
    // Both variables are declared but given no value, as describe needs just their types. The cast
    // decides the column's type: :d is declared as text, yet DAG is a date.
    query.declareVariable(QStringLiteral("n"), otInteger);
    query.declareVariable(QStringLiteral("d"), otString);
    query.describe();
    EXPECT_TRUE(query.eof());
    const struct { const char* name; TFieldType type; } expected[] = {
        {"ID", ftInteger}, {"NAMN", ftString}, {"NESTE", ftLargeint}, {"DAG", ftDate}};
    ASSERT_EQ(query.fieldCount(), int(std::size(expected)));
    for (int i = 0; i < query.fieldCount(); ++i) {
        EXPECT_EQ(query.fieldName(i), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(query.fieldType(i), expected[i].type) << expected[i].name;
    }
    // A new sequence has is_called false until its first nextval, so false here shows that the
    // select was not run.
    EXPECT_EQ(selectValue(*session, QStringLiteral("select is_called from describe_teljar")).toBool(), false);

    // An unknown column, a syntax error, and a block, which has no columns to describe.
    for (const char* broken : {"select ingen_slik_kolonne from %T", "select from where", "begin null; end;"}) {
        SCOPED_TRACE(broken);
        query.setSql(sqlFor(broken));
        EXPECT_ANY_THROW(query.describe());
        // The columns of the previous successful describe must not linger after a failure.
        EXPECT_EQ(query.fieldCount(), 0);
    }
    EXPECT_TRUE(session->inTransaction());
    // In PostgreSQL an error normally aborts the open transaction and further statements are
    // refused until a rollback. Reading the uncommitted row after three failures shows that they
    // did not touch the block.
    EXPECT_EQ(selectValue(*session, sqlFor("select navn from %T where id = 1")).toString(), QStringLiteral("ein"));
}

TEST_F(QueryTest, RowsProcessedAndTheRowidCopyIsDropped) {
    query.setSql(sqlFor("insert into %T (id, navn) select g, 'n' || g from generate_series(1, 3) g"));
    query.execute();
    EXPECT_EQ(query.rowsProcessed(), 3);
    // Of the ids 1 to 3, two are at least 2, so two rows are counted.
    query.setSql(sqlFor("update %T set navn = 'x' where id >= :low"));
    query.declareVariable(QStringLiteral("low"), otInteger);
    query.setVariable(QStringLiteral("low"), 2);
    query.execute();
    EXPECT_EQ(query.rowsProcessed(), 2);

    // The star brings rowid a second time. The later copy is dropped, which leaves ID at index 1,
    // where the loop below reads it.
    query.setSql(sqlFor("select rowid, t.* from %T t order by id"));
    query.execute();
    // For a select the count is that of the rows returned, known before the loop steps through
    // them.
    EXPECT_EQ(query.rowsProcessed(), 3);
    QStringList names;
    for (int i = 0; i < query.fieldCount(); ++i) names.append(query.fieldName(i));
    EXPECT_EQ(names.join(u','), QStringLiteral("ROWID,ID,NAVN,MixedCase"));
    QStringList ids;
    for (; !query.eof(); query.next()) ids.append(query.fieldAsString(1));
    EXPECT_EQ(ids.join(u','), QStringLiteral("1,2,3"));
}

TEST_F(QueryTest, BlockWithInAndOutVariables) {
    // The block mixes variables read (:id, :navn), variables filled by into or by assignment, and
    // a name in a comment that must not be taken for one. The variable :count stands beside the
    // SQL function count, which stays untouched.
    query.setSql(sqlFor(
        "declare\n  n integer;\nbegin\n"
        "  insert into %T (id, navn) values (:id, :navn) returning rowid into :new_rowid;\n"
        "  select count(*) into n from %T;\n"
        "  :count := n; :greeting := 'hei ' || :navn; -- :not_a_variable\n"
        "end;"));
    query.declareVariable(QStringLiteral("id"), otInteger);
    query.declareVariable(QStringLiteral("navn"), otString);
    query.declareVariable(QStringLiteral("new_rowid"), otInteger);
    query.declareVariable(QStringLiteral("count"), otInteger);
    query.declareVariable(QStringLiteral("greeting"), otString);
    // A declared variable that the text does not mention is allowed.
    query.declareVariable(QStringLiteral("unused"), otDate);
    query.setVariable(QStringLiteral("id"), 10);
    query.setVariable(QStringLiteral("navn"), QStringLiteral("Åse's"));
    query.execute();
    // SetUp emptied the table, and the count runs after the insert in the same block, hence 1.
    EXPECT_EQ(query.getVariable(QStringLiteral("count")), QVariant(1));
    EXPECT_EQ(query.getVariable(QStringLiteral("greeting")), QVariant(QStringLiteral("hei Åse's")));
    // Deleting rows does not reset an identity column, so the exact number depends on earlier
    // tests and only its sign is checked.
    EXPECT_GT(query.getVariable(QStringLiteral("new_rowid")).toLongLong(), 0);
    EXPECT_TRUE(session->inTransaction());

    // Oracle's "no data found" reaches the caller by its code; the insert stays.
    query.setSql(sqlFor("begin select navn into strict :greeting from %T where id = -1; end;"));
    try {
        query.execute();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 1403);
    }
    // A block that fails leaves the out variable with the value of the last successful run.
    EXPECT_EQ(query.getVariable(QStringLiteral("greeting")), QVariant(QStringLiteral("hei Åse's")));
    EXPECT_EQ(selectValue(*session, sqlFor("select count(*) from %T")).toInt(), 1);
}

// Values written by the user travel whole: a dollar-quote tag in a value leaves the
// block intact, and a NUL, which server text cannot hold, is refused with the
// variable's name instead of cutting the value short.
TEST_F(QueryTest, TextValuesArriveWholeOrAreRefusedByName) {
    // Declared once for the whole test: declarations survive setSql, so the loops below just set
    // new values.
    query.declareVariable(QStringLiteral("id"), otInteger);
    query.declareVariable(QStringLiteral("navn"), otString);
    int id = 0;
    for (const QString& name : {QStringLiteral("a$zyl$b"), QStringLiteral("$zyl1$ $zyl$'"), QStringLiteral("$$")}) {
        SCOPED_TRACE(name.toStdString());
        query.setSql(sqlFor("begin insert into %T (id, navn) values (:id, :navn); end;"));
        query.setVariable(QStringLiteral("id"), ++id);
        query.setVariable(QStringLiteral("navn"), name);
        query.execute();
        EXPECT_EQ(selectValue(*session, sqlFor("select navn from %T where id = ") + QString::number(id)), QVariant(name));
    }

    const QString withNul = QStringLiteral("før") + QChar(0) + QStringLiteral("etter");
    // The plain statement and the block must both refuse the value and name the variable.
    for (const char* sql : {"insert into %T (id, navn) values (:id, :navn)",
                            "begin insert into %T (id, navn) values (:id, :navn); end;"}) {
        SCOPED_TRACE(sql);
        query.setSql(sqlFor(sql));
        query.setVariable(QStringLiteral("id"), 99);
        query.setVariable(QStringLiteral("navn"), withNul);
        try {
            query.execute();
            // Unlike FAIL, this does not leave the test, so the checks on the row count and the
            // transaction still run.
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral(":navn"))) << e.message().toStdString();
        }
        // id is 3 after the loop above, so the three rows stored there remain and 99 was not
        // added.
        EXPECT_EQ(selectValue(*session, sqlFor("select count(*) from %T")).toInt(), id);
        EXPECT_TRUE(session->inTransaction());
    }
}

TEST_F(QueryTest, AReadingBlockLeavesNothingPendingAndACommittingBlockCommits) {
    query.setSql(QStringLiteral("begin :x := (select count(*) from pg_class where relname = 'x'); end;"));
    query.declareVariable(QStringLiteral("x"), otInteger);
    query.execute();
    // The block has only read, so nothing is left to commit, unlike the inserting block in the
    // test above that leaves its transaction open.
    EXPECT_FALSE(session->inTransaction());

    query.setSql(sqlFor("begin insert into %T (id) values (:x); commit; end;"));
    // The same variable that received a result in the first block now carries a value into the
    // second.
    query.setVariable(QStringLiteral("x"), 21);
    query.execute();
    // A second connection sees committed rows only, so finding 21 from here proves that the
    // block's own commit took effect.
    auto other = connectedSession();
    EXPECT_EQ(selectValue(*other, sqlFor("select count(*) from %T where id = 21")).toInt(), 1);

    // With uncommitted work a committing block would commit it behind the user's back.
    query.setSql(sqlFor("insert into %T (id) values (22)"));
    query.execute();
    query.setSql(sqlFor("begin insert into %T (id) values (23); commit; end;"));
    // The insert of 22 is still uncommitted, so the block is refused.
    EXPECT_THROW(query.execute(), Exception);
    session->rollback();
    // Row 21 alone remains: 22 went with the rollback, and 23 was never committed.
    EXPECT_EQ(selectValue(*other, sqlFor("select count(*) from %T")).toInt(), 1);
}

TEST_F(QueryTest, TransactionStatementsAsTextUseTheSessionsOwn) {
    // Row 2 is undone by the rollback to the savepoint and row 1 is committed, so the other
    // connection reads "1". The upper-case text shows that the letter case of the keywords does
    // not matter.
    for (const char* sql : {"insert into %T (id) values (1)", "savepoint step_one", "insert into %T (id) values (2)",
                            "ROLLBACK TO SAVEPOINT step_one", "commit"}) {
        query.setSql(sqlFor(sql));
        query.execute();
    }
    // The session's own view of the transaction must follow a commit that was given as plain SQL
    // text.
    EXPECT_FALSE(session->inTransaction());
    auto other = connectedSession();
    EXPECT_EQ(selectValue(*other, sqlFor("select string_agg(id::text, ',') from %T")).toString(), QStringLiteral("1"));
}

} // namespace
