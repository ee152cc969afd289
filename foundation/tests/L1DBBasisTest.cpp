// Query datasets, the database connection and the routines on a bare session, against
// the demo database.
#include "foundation/L1DBBasis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/DatabaseError.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

#include <QObject>

#include <functional>

namespace {

// Each test gets a session of its own; the connection is made only by tests that call connect().
class L1DBBasis : public ::testing::Test {
protected:
    void SetUp() override { session = testsupport::connectedSession(); }
    // The connection was built on a bare pointer to the session, so it is let go first.
    void TearDown() override
    {
        connection.reset();
        session.reset();
    }

    // The fixture keeps a reference beside the one returned, so the connection lives until
    // TearDown even when the caller uses the result only within one expression.
    zyl::Ref<IZYLDatabaseConnection> connect()
    {
        connection = zyl::Ref<IZYLDatabaseConnection>(new TZYLDatabaseConnection(session.get(), false));
        return connection;
    }

    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZYLDatabaseConnection> connection;
};

TEST_F(L1DBBasis, QueryDatasetKeepsItsSqlWithoutTrailingBreaks)
{
    const zyl::Ref<IL1QueryDataset> query = connect()->CreateQueryDataset();
    struct Case { const char* sql; const char* kept; };
    // Breaks and blanks in front go as well: "\n  select 2\n\n" is kept as "select 2".
    for (const Case& c : {Case{"select 1 as x\r\n", "select 1 as x"}, Case{"\n  select 2\n\n", "select 2"},
                          Case{"select 3", "select 3"}}) {
        SCOPED_TRACE(c.sql);
        query->SetSQL(c.sql);
        EXPECT_EQ(query->GetSQL(), c.kept);
    }
}

TEST_F(L1DBBasis, QueryDatasetOpensReadsAndCloses)
{
    const zyl::Ref<IL1QueryDataset> query = connect()->CreateQueryDataset();
    // The limit on the id and the ordering pin the result to five known rows, whatever else the
    // table holds.
    query->SetSQL("select ordklasse_id, namn from zyl_demo_ordbok.ordklasse where ordklasse_id <= 5 order by 1");
    query->Open();
    platform::DataSet* dataset = query->GetDataset();
    ASSERT_TRUE(dataset->isActive());
    QStringList names;
    for (; !dataset->eof(); dataset->next())
        names << dataset->fieldByName("NAMN")->asString();
    EXPECT_EQ(names, (QStringList{"substantiv", "verb", "adjektiv", "adverb", "subst."}));
    query->Close();
    // The same dataset pointer is asked again after Close(): closing ends its active state but
    // keeps the object.
    EXPECT_FALSE(dataset->isActive());
}

TEST_F(L1DBBasis, QueryDatasetRefusesAnotherDataset)
{
    const zyl::Ref<IL1QueryDataset> query = connect()->CreateQueryDataset();
    platform::DataSet other;
    // The expected text comes from raising the same internal error, so the test does not depend on
    // what L1InternalError adds around the message.
    const QString expected = testsupport::RaisedMessage([] { L1InternalError("TL1DOAQueryDataset.SetDataset is not meant to be called."); });
    EXPECT_EQ(testsupport::RaisedMessage([&] { query->SetDataset(&other); }), expected);
    // Null is refused too, with the same message, so there is no way to clear the dataset through
    // this call.
    EXPECT_EQ(testsupport::RaisedMessage([&] { query->SetDataset(nullptr); }), expected);
}

TEST_F(L1DBBasis, SelectStringGivesTheFirstValueOrEmpty)
{
    // Of two rows with two columns, only the first column of the first row is returned.
    EXPECT_EQ(L1SelectString(session.get(), "select 'a', 'b' union all select 'c', 'd'"), "a");
    // No row gives an empty string, which a caller cannot tell from an empty value.
    EXPECT_EQ(L1SelectString(session.get(), "select 'a' where false"), "");
    // The last argument, false, keeps the setting for the whole session and not just the
    // transaction, so the next statement can read it back.
    L1ExecSQL(session.get(), "select set_config('zyl.l1_test', 'satt', false)");
    EXPECT_EQ(L1SelectString(session.get(), "select current_setting('zyl.l1_test')"), "satt");
}

TEST_F(L1DBBasis, SequenceValuesIncreaseAndAMissingSequenceFailsInTheDatabase)
{
    const int first = L1GetNextSequenceValue(session.get(), "ZYL_DEMO_ORDBOK.ORDKLASSE_SEQ");
    // The same sequence in lower case: PostgreSQL folds unquoted names, so both spellings draw
    // from one counter.
    const int second = L1GetNextSequenceValue(session.get(), "zyl_demo_ordbok.ordklasse_seq");
    EXPECT_GE(first, 1000);
    // Only a larger value is asked for, not first + 1, since a sequence may skip numbers when
    // others draw from it.
    EXPECT_GT(second, first);
    // The name is bound: text that is no sequence name is refused, never run.
    for (const char* name : {"zyl_demo_ordbok.finst_ikkje_seq", "x'); drop table zyl_demo_ordbok.artikkel; --"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(L1GetNextSequenceValue(session.get(), name), platform::DatabaseError);
    }
    // The second name above carries a drop statement; the five rows still being there shows that
    // it was not run.
    EXPECT_EQ(L1SelectString(session.get(), "select count(*) from zyl_demo_ordbok.artikkel where artikkel_id <= 5"), "5");
}

TEST_F(L1DBBasis, ConnectionAnswersEveryIdentityOfTheServices)
{
    const zyl::Ref<IZYLDatabaseConnection> conn = connect();
    EXPECT_TRUE(zyl::queryInterface<IZylDBServices>(conn));
    EXPECT_TRUE(zyl::queryInterface<IZylOracleDBServices>(conn));
    EXPECT_TRUE(zyl::queryInterface<IZylOracleDOADBServices>(conn));
    EXPECT_TRUE(zyl::queryInterface<IZYLDatabaseConnection2>(conn));
    const auto oracle = zyl::queryInterface<IZylOracleDBServices>(conn);
    // The session id is the process id of the server's backend, as PostgreSQL reports it.
    EXPECT_EQ(oracle->GetSessionID(), session->backendPid());
    EXPECT_EQ(conn->GetSession(), session.get());
    // The connection interface's own services slots reach the same session.
    EXPECT_EQ(conn->SelectInteger("select pg_backend_pid()", -1), session->backendPid());
}

TEST_F(L1DBBasis, InternalErrorsOfTheServicesNameTheConnectionClass)
{
    const zyl::Ref<IZYLDatabaseConnection> conn = connect();
    QObject noDatabaseComponent;
    // The text ends with the class of the object handed over, here a plain QObject, which cannot
    // take a session. The second argument names the routine that the error is reported for.
    const QString expected = testsupport::RaisedMessage([] {
        ZylInternalError("Klarte ikke tilordne TOracleSession til objekt med klasse: QObject",
                         "TZYLDatabaseConnection.AssignConnectionTo");
    });
    EXPECT_EQ(testsupport::RaisedMessage([&] { conn->AssignConnectionTo(&noDatabaseComponent); }), expected);
}

} // namespace
