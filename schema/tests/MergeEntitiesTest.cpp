// Merging reference-table rows through the server package, on the caller's session.
#include "MetaDataTestSupport.h"

#include "platform/DatabaseError.h"
#include "platform/PgResult.h"
#include "schema/ZYL_Package_MetaData_Pakke.h"

namespace {

using metatest::internalError;
using metatest::messageOf;

// Merges rows of a reference table by moving references from the source rows to a destination row
// and deleting the sources. The controller is given the services to work on, lends the package to
// their session and puts it back on its own afterwards. The tests read the result on both
// sessions: the caller's sees the merge, the controller's does not, since nothing is committed.
// Further tests cover odd source lists, a missing package and failures on either side of the
// database call.
class MergeEntities : public metatest::ControllerTest {
protected:
    // The merge runs on services of their own, as the reference-table editor's.
    void SetUp() override
    {
        makeControllers(1);
        metaController->SetActive(true);
        // A clone has a session, and so a transaction, of its own. With the controller's own
        // services the uncommitted merge would be visible on both sides, and the tests could not
        // tell them apart.
        callers = metaController->GetDBServices()->CloneConnection();
    }
    void TearDown() override
    {
        // The second session is let go before the base class's teardown, so the fixture no longer
        // refers to it by then.
        callers.reset();
        ControllerTest::TearDown();
    }

    int callersCount(const QString& sql) { return callers->SelectInteger(sql, -1); }

    zyl::Ref<IZylDBServices> callers;
};

constexpr auto articleTwo = "select ordklasse_id from zyl_demo_ordbok.artikkel where artikkel_id = 2";
constexpr auto slipTwo = "select ordklasse_id from zyl_demo_arkiv.setel where setel_id = 2";
constexpr auto wordClass = "select count(*) from zyl_demo_ordbok.ordklasse where ordklasse_id = %1";

TEST_F(MergeEntities, ReferencesMoveToTheDestinationAndTheSourcesGoUncommitted)
{
    const QStringList sources{"5"};
    metaController->ExecuteMergeEntities(callers, 104, &sources, "1");

    // Article 2 and slip 2 lie in different schemas and both pointed to word class 5; now both
    // point to 1, so the merge follows references across schemas.
    EXPECT_EQ(callersCount(articleTwo), 1);
    EXPECT_EQ(callersCount(slipTwo), 1);
    EXPECT_EQ(callersCount(QString(wordClass).arg(5)), 0);
    EXPECT_EQ(callersCount(QString(wordClass).arg(1)), 1);
    // The package is back on its own session, which sees nothing of the uncommitted merge.
    EXPECT_EQ(package->session(), session.get());
    // The controller's session still reads 5, as PostgreSQL does not show one session the
    // uncommitted changes of another.
    EXPECT_EQ(session->execute(articleTwo).value(0, 0), 5);
    EXPECT_EQ(session->execute(QString(wordClass).arg(5)).value(0, 0), 1);
}

TEST_F(MergeEntities, TheDestinationAmongTheSourcesIsKept)
{
    // The destination 1 is also listed as a source and must not be deleted, or the moved
    // references would have nothing to point to. The empty entry is passed over, and only 5 goes.
    const QStringList sources{"1", "5", ""};
    metaController->ExecuteMergeEntities(callers, 104, &sources, "1");
    EXPECT_EQ(callersCount(QString(wordClass).arg(1)), 1);
    EXPECT_EQ(callersCount(QString(wordClass).arg(5)), 0);
    EXPECT_EQ(callersCount(articleTwo), 1);

    const QStringList none;
    // An empty source list changes nothing: word classes 1 to 4 are all still there.
    metaController->ExecuteMergeEntities(callers, 104, &none, "1");
    EXPECT_EQ(callersCount("select count(*) from zyl_demo_ordbok.ordklasse where ordklasse_id <= 4"), 4);
}

TEST_F(MergeEntities, TheWrapperWithoutAPackageRefusesTheCall)
{
    TPackage_PAKKA& wrapper = TPackage_PAKKA::Instance();
    // The wrapper is a single shared instance that was given its package on activation, so the
    // test takes the package away to reach the check.
    wrapper.SetOraclePackage(nullptr);
    EXPECT_TRUE(messageOf([&] { wrapper.MergeEntities("ZYL_DEMO_ORDBOK", 104, "5#", "1"); })
                    .startsWith("Assertion failure: The OraclePackage property was not set, please assign a DOA "
                                "OraclePacakge component to this property."));
    EXPECT_EQ(callersCount(QString(wordClass).arg(5)), 1);
}

// Fixtures in metadata: the merge runs on the session that planted them.
class MergeEntitiesFault : public metatest::ControllerTest {
protected:
    // Controllers are not made here, because each test has to plant its rows before activation
    // reads the metadata.
    void SetUp() override { logOn(QStringLiteral("zyltest")); }
};

TEST_F(MergeEntitiesFault, AReferenceTheMetadataDoesNotKnowFailsTheDeleteInTheDatabase)
{
    // With this foreign key ignored, the merge does not move the slips from status 1 to 2. They
    // still refer to row 1 when it is to be deleted, and the database's own constraint refuses.
    plant("update skjema__fremmed_nokkel set ignorer = '1' where navn = 'SETEL_STATUS'");
    makeControllers(1);
    metaController->SetActive(true);
    const QStringList sources{"1"};
    EXPECT_THROW(metaController->ExecuteMergeEntities(metaController->GetDBServices(), 109, &sources, "2"),
                 platform::DatabaseError);
    // The failed call undid itself; the session goes on.
    EXPECT_EQ(session->execute("select count(*) from zyl_demo_arkiv.status where status_id = 1").value(0, 0), 1);
    EXPECT_EQ(package->session(), session.get());
}

TEST_F(MergeEntitiesFault, ATableWithoutSchemaIsRefusedBeforeTheDatabaseIsAsked)
{
    // The new table row names no schema, and the second insert ties it to application 904, so that
    // the controller made for that application finds it in its metadata.
    plant(R"(
        insert into skjema__tabell (tabell_id, navn, tabell_type, primaer_nokkel_felt) values
          (9041, 'UTAN_SKJEMA', 2, 'ID');
        insert into skjema__tabell_for_appl (applikasjon_id, tabell_id) values (904, 9041);
    )");
    makeControllers(904);
    metaController->SetActive(true);
    const QStringList sources{"1"};
    // The error comes from the controller's own check and not from the database, so it is an
    // internal error naming the method, unlike the DatabaseError in the test above.
    EXPECT_EQ(messageOf([&] { metaController->ExecuteMergeEntities(metaController->GetDBServices(), 9041, &sources, "2"); }),
              internalError("Table.Schemaname egenskapen må være satt før kall.",
                            "TZYL_DOAMetaController.ExecuteMergeEntities"));
}

} // namespace
