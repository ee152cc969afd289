// Posting, cancelling and detecting the edits of a form's datasets through the
// database services: a master with a detail, a cached dataset and a dataset of
// another session on one component tree.
#include "foundation/ZYL_DOABasis.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Query.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <QObject>
#include <gtest/gtest.h>

using platform::DataSet;
using platform::Session;

namespace {

// Set once for the process, so that suite setup, tests and teardown all mean the same tables.
const QString masterTable = testsupport::uniqueName("demo.edits_master");
const QString detailTable = testsupport::uniqueName("demo.edits_detail");

// Does not commit. Callers that want to keep the work commit on the session themselves.
void run(Session* session, const QString& sql) {
    platform::Query query;
    query.setSession(session);
    query.setSql(sql);
    query.execute();
}

// Gives the first field of the first row, or a null string when there is no row.
QString select(Session* session, const QString& sql) {
    platform::Query query;
    query.setSession(session);
    query.setSql(sql);
    query.execute();
    return query.eof() ? QString() : query.fieldAsString(0);
}

class DOABasisEdits : public ::testing::Test {
protected:
    // Commits the tables and rows, since the tests read them through several sessions. Detail row
    // 10 is for the detail dataset and row 11 for the cached one, so their edits never meet on one
    // row.
    static void SetUpTestSuite() {
        const auto owner = testsupport::connectedSession();
        run(owner.get(), "drop table if exists " + detailTable + ", " + masterTable);
        run(owner.get(), "create table " + masterTable
                             + " (rowid bigint generated always as identity unique, id integer primary key, name text)");
        run(owner.get(), "create table " + detailTable
                             + " (rowid bigint generated always as identity unique, id integer primary key,"
                               " m_id integer references " + masterTable + ", txt text)");
        run(owner.get(), "insert into " + masterTable + " (id, name) values (1, 'master')");
        run(owner.get(), "insert into " + detailTable + " (id, m_id, txt) values (10, 1, 'detail'), (11, 1, 'cached')");
        owner->commit();
    }
    // By now TearDown has released the sessions of the last test, so no open transaction of theirs
    // holds a lock that the drop would wait for.
    static void TearDownTestSuite() {
        const auto owner = testsupport::connectedSession();
        run(owner.get(), "drop table if exists " + detailTable + ", " + masterTable);
        owner->commit();
    }

    void SetUp() override {
        session = testsupport::connectedSession();
        other = testsupport::connectedSession();
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));

        master = openOn(session.get(), &form, "select rowid, m.* from " + masterTable + " m order by id");
        // An extra level in the tree: the services must find datasets below the form's direct
        // children too.
        auto* panel = new QObject(&form);
        detail = new DataSet(panel);
        // Linked before openOn opens the dataset, because :id in its query is filled from the ID
        // of the master's current row.
        detail->setMaster(master);
        detail->setDetailFields("ID");
        detail = openOn(session.get(), panel, "select rowid, d.* from " + detailTable + " d where m_id = :id order by id",
                        detail);
        cached = new DataSet(panel);
        // With cached updates, post() only stores the change in memory. The database sees it when
        // the cache is applied.
        cached->setCachedUpdates(true);
        cached = openOn(session.get(), panel, "select rowid, d.* from " + detailTable + " d where id = 11", cached);
        foreign = new DataSet(&form);
        foreign->setLockingMode(platform::LockingMode::None);   // edits the same row as the others
        foreign = openOn(other.get(), &form, "select rowid, m.* from " + masterTable + " m", foreign);
    }
    void TearDown() override {
        // The services hold the bare session pointer, so they are released before the session.
        services.reset();
        session.reset();
        other.reset();
    }

    // Takes a dataset that is already set up when master link, caching or locking must be in place
    // before opening, and otherwise creates one owned by owner.
    DataSet* openOn(Session* s, QObject* owner, const QString& sql, DataSet* dataSet = nullptr) {
        if (!dataSet)
            dataSet = new DataSet(owner);
        dataSet->setSession(s);
        // Posted rows stay in the open transaction, so a test can roll them back and the shared
        // tables keep their contents.
        dataSet->setCommitOnPost(false);
        dataSet->setSql(sql);
        dataSet->open();
        return dataSet;
    }
    // Every dataset of the tree in edit state with a changed value; the cached one has
    // its change posted to its cache.
    void editAll() {
        detail->edit();
        detail->fieldByName("TXT")->setValue("detail edited");
        master->edit();
        master->fieldByName("NAME")->setValue("master edited");
        cached->edit();
        cached->fieldByName("TXT")->setValue("cached edited");
        cached->post();
        foreign->edit();
        foreign->fieldByName("NAME")->setValue("foreign edited");
    }
    // Joins the values as "master/detail/cached", details by id. A session sees its own
    // uncommitted changes here, another session only committed ones.
    QString valuesIn(Session* s) {
        return select(s, "select m.name || '/' || string_agg(d.txt, '/' order by d.id) from " + masterTable + " m join "
                             + detailTable + " d on d.m_id = m.id group by m.name");
    }

    QObject form;
    std::unique_ptr<Session> session, other;
    zyl::Ref<IZylDBServices> services;
    DataSet *master, *detail, *cached, *foreign;
};

TEST_F(DOABasisEdits, PendingChangesCountOnlyThisSessionsDatasets) {
    // With true, uncommitted work in the session's transaction counts as well as edits in
    // datasets. Opening the datasets has only read, so nothing is pending yet.
    EXPECT_FALSE(services->HasPendingChanges(&form, true));
    foreign->edit();
    EXPECT_FALSE(services->HasPendingChanges(&form, false));
    // Being in edit state is enough; no value has to change.
    detail->edit();
    EXPECT_TRUE(services->HasPendingChanges(&form, false));
    detail->cancel();
    cached->edit();
    cached->fieldByName("TXT")->setValue("cached edited");
    // The dataset is back in browse state now, so only the change waiting in its cache can be
    // reported.
    cached->post();
    EXPECT_TRUE(services->HasPendingChanges(&form, false));
    cached->cancelUpdates();
    EXPECT_FALSE(services->HasPendingChanges(&form, false));
    // Changes no value but is still uncommitted work, so it shows only when the second argument is
    // true.
    run(session.get(), "update " + masterTable + " set name = name");
    EXPECT_FALSE(services->HasPendingChanges(&form, false));
    EXPECT_TRUE(services->HasPendingChanges(&form, true));
}

TEST_F(DOABasisEdits, PostEditsWritesTheTreeWithoutCommitting) {
    editAll();
    services->PostEdits(&form);
    EXPECT_EQ(master->state(), platform::dsBrowse);
    EXPECT_EQ(detail->state(), platform::dsBrowse);
    EXPECT_FALSE(cached->updatesPending());
    // This dataset is on the same form but belongs to another session, so PostEdits leaves it in
    // edit state.
    EXPECT_EQ(foreign->state(), platform::dsEdit);
    EXPECT_EQ(valuesIn(session.get()), "master edited/detail edited/cached edited");
    EXPECT_FALSE(services->HasPendingChanges(&form, false));
    // The datasets have nothing left to post, but the written rows are not committed.
    EXPECT_TRUE(services->HasPendingChanges(&form, true));
    foreign->cancel();
    // The other session still reads the old values, which proves that PostEdits did not commit.
    EXPECT_EQ(valuesIn(other.get()), "master/detail/cached");
    services->Rollback();
    EXPECT_EQ(valuesIn(session.get()), "master/detail/cached");
}

TEST_F(DOABasisEdits, CancelEditsDropsEditsButKeepsTheCache) {
    editAll();
    services->CancelEdits(&form);
    EXPECT_EQ(master->state(), platform::dsBrowse);
    EXPECT_EQ(detail->state(), platform::dsBrowse);
    EXPECT_EQ(master->fieldByName("NAME")->asString(), "master");
    EXPECT_EQ(detail->fieldByName("TXT")->asString(), "detail");
    // The change was already posted to the cache, so it is no open edit and survives. It never
    // reached the database, which is why valuesIn still gives "cached" below.
    EXPECT_TRUE(cached->updatesPending());
    EXPECT_EQ(foreign->state(), platform::dsEdit);
    foreign->cancel();
    EXPECT_EQ(valuesIn(session.get()), "master/detail/cached");
    // Nothing is left open in the session, although rows were being edited and valuesIn has just
    // read through it.
    EXPECT_FALSE(session->inTransaction());
}

TEST_F(DOABasisEdits, DisconnectingOrReleasingACloneRollsItsWorkBack) {
    const QString insert = "insert into " + masterTable + " (id, name) values (2, 'uncommitted')";
    const QString count = "select count(*) from " + masterTable;
    {
        // The clone is released at the end of this block, and its insert must be rolled back by
        // then. Otherwise the next insert, with the same primary key 2, would wait for it or fail.
        const zyl::Ref<IZylDBServices> clone = services->CloneConnection();
        clone->ExecSQL(insert, false);
        EXPECT_TRUE(clone->HasPendingChanges(&form, true));
    }
    services->ExecSQL(insert, false);
    services->SetConnected(false);
    services->SetConnected(true);
    // Only the committed row with id 1 may be left. A commit on disconnecting would give 2 here.
    EXPECT_EQ(select(other.get(), count), "1");
    EXPECT_EQ(select(session.get(), count), "1");
}

} // namespace
