// A session whose server process is ended from another connection while a dataset
// has rows left to read, a query runs on a worker thread, changes wait for their commit,
// or an edit is under way: the call that meets the loss raises a readable DatabaseError,
// nothing crashes, what the caller holds stays, the next call connects anew, and nothing
// of the lost work is written on the new connection.
#include "platform/tests/DataSetFixture.h"

#include "platform/DatabaseError.h"
#include "platform/Query.h"

#include <QTest>

namespace datasettest {
namespace {

using platform::DataSet;
using platform::DatabaseError;

class LostConnection : public DataSetFixture {
protected:
    void TearDown() override {
        if (session) session->logOn();   // connects anew, so the fixture can drop its tables
        DataSetFixture::TearDown();
    }

    // Ends the session's server process and waits until it is gone.
    void endBackend() {
        const auto killer = accesstest::connectedSession();
        ASSERT_EQ(killer->execute(QStringLiteral("select pg_terminate_backend($1, 20000)"),
                                  {{session->backendPid(), platform::otInteger}})
                      .text(0, 0),
                  u"t");
    }

    // The message of what `call` raised; empty when it raised nothing or something else.
    static QString raised(const std::function<void()>& call) {
        try {
            call();
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return {};
    }
};

TEST_F(LostConnection, ADatasetWithRowsLeftRaisesAsItReadsOnAndClosesQuietly) {
    auto d = dataSet(QStringLiteral("select g as id from generate_series(1, 1000) g"));
    ASSERT_TRUE(d->hasUnreadRows());
    const int read = d->recordCount();
    endBackend();

    EXPECT_FALSE(raised([&] { d->last(); }).isEmpty());
    EXPECT_EQ(d->recordCount(), read);   // the rows already read stay
    d->first();
    EXPECT_EQ(d->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
    // Read again whole, on a new connection.
    EXPECT_TRUE(raised([&] { d->refresh(); }).isEmpty());
    EXPECT_EQ(d->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
    d->close();
    EXPECT_FALSE(d->isActive());
    d.reset();

    session->logOn();
    EXPECT_EQ(accesstest::selectValue(*session, QStringLiteral("select 7")).toInt(), 7);
}

TEST_F(LostConnection, AQueryRunningOnAWorkerRepliesWithTheError) {
    platform::Query query;
    query.setSession(session.get());
    QStringList errors;
    int finished = 0;
    QObject::connect(&query, &platform::Query::threadFinished, [&] { ++finished; });
    QObject::connect(&query, &platform::Query::threadError,
                     [&](const DatabaseError& e) { errors << e.message(); });
    // Longer than any wait below, so it is still running when its backend ends.
    query.setSql(QStringLiteral("select pg_sleep(900)"));
    query.executeInThread();
    const auto other = accesstest::connectedSession();
    const int pid = session->backendPid();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            other->execute(QStringLiteral("select pg_stat_clear_snapshot()"));   // read once a block
            return other->execute(QStringLiteral("select count(*) from pg_stat_activity "
                                                 "where pid = $1 and state = 'active' and query like '%pg_sleep%'"),
                                  {{pid, platform::otInteger}})
                       .text(0, 0)
                   == u"1";
        },
        300000)) << errors.join(u'|').toStdString() << " finished " << finished;
    endBackend();

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished + errors.size() > 0; }, 300000));
    EXPECT_EQ(finished, 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors[0].isEmpty());
    EXPECT_FALSE(query.threadRunning());
    query.setSql(QStringLiteral("select 7"));
    query.execute();
    EXPECT_EQ(query.fieldAsInteger(0), 7);
    EXPECT_NE(session->backendPid(), pid);
}

// Another call meets the loss first and the session connects anew: the edit begun on the
// lost connection, whose row lock went with it, is refused, never written on the new one.
TEST_F(LostConnection, AnEditBegunBeforeTheLossIsNotPostedOnTheNewConnection) {
    const QString t = table("lost_edit", "id int primary key, navn text", "(id, navn) values (1, 'a')");
    for (const bool inserting : {false, true}) {
        SCOPED_TRACE(inserting ? "insert" : "edit");
        auto d = dataSet(QStringLiteral("select rowid, id, navn from %1 order by id").arg(t));
        if (inserting) {
            d->append();
            d->fieldByName(QStringLiteral("ID"))->setAsInteger(2);
        } else {
            d->edit();
        }
        d->fieldByName(QStringLiteral("NAVN"))->setAsString(QStringLiteral("endra"));
        endBackend();
        // Raised once when the block held work (the edit's row lock does); the next connects anew.
        raised([&] { session->execute(QStringLiteral("select 1")); });
        EXPECT_EQ(accesstest::selectValue(*session, QStringLiteral("select 1")).toInt(), 1);

        EXPECT_TRUE(d->editLost());
        EXPECT_TRUE(raised([&] { d->post(); }).startsWith(u"Forbindelsen til databasen ble brutt. Endringar"));
        EXPECT_EQ(d->fieldByName(QStringLiteral("NAVN"))->asString(), QStringLiteral("endra"));
        session->commit();
        EXPECT_EQ(rows(*observer, QStringLiteral("select id || navn from %1 order by id").arg(t)), QStringLiteral("1a"));
        d->cancel();
        EXPECT_FALSE(d->editLost());
    }
}

struct DueCase {
    const char* name;
    bool cachedUpdates;
    bool commitOnPost;
};
void PrintTo(const DueCase& c, std::ostream* os) { *os << c.name; }

class LostConnectionBeforeCommit : public LostConnection, public ::testing::WithParamInterface<DueCase> {};

TEST_P(LostConnectionBeforeCommit, TheCommitRaisesAndTheChangeIsNeitherLostNorHalfWritten) {
    const DueCase& c = GetParam();
    const QString t = table("lost_due", "id int primary key, navn text", "(id, navn) values (1, 'a'), (2, 'b')");
    auto d = dataSet(QStringLiteral("select rowid, id, navn from %1 order by id").arg(t), false);
    d->setCachedUpdates(c.cachedUpdates);
    d->setCommitOnPost(c.commitOnPost);
    d->open();
    d->edit();
    d->fieldByName(QStringLiteral("NAVN"))->setAsString(QStringLiteral("endra"));
    if (!c.commitOnPost) d->post();
    endBackend();

    EXPECT_FALSE(raised([&] {
        if (c.commitOnPost) d->post();
        else if (c.cachedUpdates) session->applyUpdates({d.get()}, true);
        else session->commit();
    }).isEmpty());
    // The change is still the dataset's, for the user to save again after a new logon.
    EXPECT_EQ(d->fieldByName(QStringLiteral("NAVN"))->asString(), QStringLiteral("endra"));
    if (c.cachedUpdates) {
        EXPECT_TRUE(d->updatesPending());
    }
    EXPECT_EQ(rows(*observer, QStringLiteral("select navn from %1 order by id").arg(t)), QStringLiteral("a,b"));
    d.reset();
}

INSTANTIATE_TEST_SUITE_P(Due, LostConnectionBeforeCommit,
                         ::testing::Values(DueCase{"PostedAwaitingCommit", false, false},
                                           DueCase{"CommitOnPost", false, true},
                                           DueCase{"CachedUpdatesApplied", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace datasettest
