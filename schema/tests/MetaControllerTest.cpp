// The database meta controller and the standard GUI controller on application 1.
#include "MetaControllerTestDoubles.h"
#include "MetaDataTestSupport.h"

#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/PgResult.h"
#include "schema/ZYL_Package_MetaData_Pakke.h"
#include "tests/support/DemoIds.h"
#include "tests/support/DialogAnswerer.h"

namespace {

using metatest::internalError;
using metatest::messageOf;

// Follows requests from the database meta controller to the GUI controller and on to an event
// handler, a registered browse implementation or a browser handed back by a window. Activation
// comes first, since it builds the metadata that tables are looked up in. Browse arguments then
// carry a table and database services, with a cloned session filled in when the caller brings
// none. The remaining tests cover missing partners, direct viewing of one object, and statements,
// datasets and roles on the sessions.
class MetaController : public metatest::ControllerTest {
protected:
    // Kept out of SetUp because some tests have to look at or change the controllers before
    // activation.
    void activate(int applicationId = 1)
    {
        makeControllers(applicationId);
        metaController->SetActive(true);
    }

    // Works only after activation, as it looks the table up in the metadata. Leaving out the
    // services is what makes the controller supply a session of its own.
    zyl::Ref<IZylBrowseTableArguments> argumentsFor(int tableId, const zyl::Ref<IZylDBServices>& services = {})
    {
        return zyl::Ref<IZylBrowseTableArguments>(
            new TZylBrowseTableArguments(metaController->MetaData()->FindTableByID(tableId), services));
    }
};

TEST_F(MetaController, ActivationBuildsOnlyWhenTurnedOn)
{
    makeControllers(1);
    EXPECT_FALSE(metaController->Active());
    metaController->SetActive(true);
    const zyl::Ref<IZYLMetaData> first = metaController->MetaData();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetTableCount(), 10);
    EXPECT_EQ(ZylCurrentMetaData(), first);

    // Turning on a controller that is already active builds nothing, so the metadata is still the
    // same object.
    metaController->SetActive(true);
    EXPECT_EQ(metaController->MetaData(), first);
    metaController->SetActive(false);
    EXPECT_FALSE(metaController->Active());
    EXPECT_EQ(metaController->MetaData(), first) << "turning off frees nothing";
    metaController->Activate();
    EXPECT_TRUE(metaController->Active());
    // The reference in first keeps the old metadata alive, so the new object cannot have been
    // given the same address and the comparison is reliable.
    EXPECT_NE(metaController->MetaData(), first);
    EXPECT_EQ(ZylCurrentMetaData(), metaController->MetaData());
}

TEST_F(MetaController, ActivationNeedsTheOperationsPackageAndNamesIt)
{
    makeControllers(1);
    // Taken away before activation, which is where the package is needed. The failed attempt must
    // leave the controller inactive, and the same controller can be activated once the package is
    // back.
    metaController->SetGenericOperationsPackage(nullptr);
    EXPECT_EQ(messageOf([&] { metaController->SetActive(true); }),
              internalError("Mangler GenericOperationsPackage.", "TZYL_DOAMetaController.InternalPackageSetup"));
    EXPECT_FALSE(metaController->Active());

    metaController->SetGenericOperationsPackage(package);
    metaController->SetActive(true);
    // "ZYL_METADATA.METODER": the package is the schema METODER, its owner dropped.
    EXPECT_EQ(package->packageName(), "METODER");
    // Activation also gives the package to the shared wrapper, through which the server methods
    // are called.
    EXPECT_EQ(TPackage_PAKKA::Instance().OraclePackage(), package);
}

TEST_F(MetaController, BrowseRequestsReachTheGuiControllerWithServicesOfTheirOwn)
{
    activate();
    const zyl::Ref<IZylOracleDBServices> own = zyl::queryInterface<IZylOracleDBServices>(metaController->GetDBServices());
    // Roles and schema are set on the controller's own session first, so that the clone has
    // something other than the defaults to take over.
    own->ExecSQL("select zyl_role_admin.enable_roles_for_meta_appl()", false);
    own->SetCurrentSchema("ZYL_DEMO_ORDBOK");
    QList<zyl::Ref<IZylBrowseTableArguments>> received;
    // The handler stores each request, so the list's length shows whether one got through and the
    // stored arguments show what it carried.
    guiController->OnBrowseTable = [&](const zyl::Ref<IZylBrowseTableArguments>& arguments) { received << arguments; };

    // Arguments that bring services keep them.
    const zyl::Ref<IZylBrowseTableArguments> withServices = argumentsFor(101, zyl::queryInterface<IZylDBServices>(own));
    metaController->BrowseTable(withServices);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0]->GetDBServices(), zyl::queryInterface<IZylDBServices>(own));

    // Without services a new session arrives, with the same user, schema and roles.
    metaController->BrowseTable(argumentsFor(104));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[1]->GetTable()->TableID(), 104);
    const auto clone = zyl::queryInterface<IZylOracleDBServices>(received[1]->GetDBServices());
    ASSERT_TRUE(clone);
    // Different session ids prove a second connection; the checks after it show that user, schema
    // and roles came along.
    EXPECT_NE(clone->GetSessionID(), own->GetSessionID());
    EXPECT_EQ(clone->GetLogonUsername(), own->GetLogonUsername());
    EXPECT_EQ(clone->GetCurrentSchema(), "ZYL_DEMO_ORDBOK");
    EXPECT_EQ(clone->GetEnabledRoles(), demoids::kDemoApplicationRoles);

    // Looking up by name ends in the same kind of request, with a table and services filled in.
    metaController->BrowseTableByName("SETEL", "ZYL_DEMO_ARKIV");
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received[2]->GetTable()->TableID(), 108);
    EXPECT_TRUE(received[2]->GetDBServices());
    EXPECT_EQ(messageOf([&] { metaController->BrowseTableByName("FINST_IKKJE", ""); }),
              internalError("Klarte ikke finne tabell med navn: FINST_IKKJE",
                            "TZYL_DOAMetaController.BrowseTableByName"));
    // The unknown name raised before a request was made, so the count stays at 3.
    EXPECT_EQ(received.size(), 3);
}

TEST_F(MetaController, MissingPartnersAreInternalErrors)
{
    activate();
    const zyl::Ref<IZylBrowseTableArguments> arguments = argumentsFor(101);
    // The two controllers refer to each other, and each checks its own side. The GUI controller's
    // link is cut first and its error read before the meta controller loses its GUI controller.
    guiController->SetMetaController(nullptr);
    EXPECT_EQ(messageOf([&] { guiController->BrowseTable(arguments); }),
              internalError("GUIControlleren mangler MetaController", "TZYLGUIController.CheckMetaController"));
    metaController->SetGUIController(nullptr);
    const QString noGui = internalError("MetaControlleren mangler GUIController", "TZYL_MetaController.CheckGUIController");
    EXPECT_EQ(messageOf([&] { metaController->BrowseTable(arguments); }), noGui);
    EXPECT_EQ(messageOf([&] { metaController->ShowDBList(zyl::Ref<IZylDBList>(new metatest::NamedList("Liste"))); }),
              noGui);
    // The check for a GUI controller comes before the cloning, so a refused request opens no
    // session and leaves the arguments as they were.
    EXPECT_FALSE(arguments->GetDBServices()) << "nothing cloned for a request that cannot be served";
}

TEST_F(MetaController, TheStandardGuiControllerUsesTheRegisteredBrowseImplementation)
{
    activate();
    const zyl::Ref<IZylDBList> list(new metatest::NamedList("Mine ord"));
    {
        // With no implementation registered, browsing a table passes without a message and only
        // the list gives one, so exactly one text is recorded. The inner block ends this recorder
        // before the next one is made.
        testsupport::MessageRecorder messages;
        metaController->BrowseTable(argumentsFor(101));
        metaController->ShowDBList(list);
        EXPECT_EQ(messages.texts(), QStringList{"Kunne ikke vise lista: Mine ord\r\n\r\nDu må inkludere "
                                                "ZYL_StandardBrowseImplementation i prosjektet ditt!"});
    }
    const zyl::Ref<metatest::RecordingBrowseImplementation> implementation(new metatest::RecordingBrowseImplementation);
    // Registered after activation and still used by the next request, so the GUI controller looks
    // the implementation up when it is needed. The test keeps its own typed reference to read what
    // was recorded.
    ZylSetBrowseImplementation(zyl::Ref<IZylBrowseImplementation>(implementation.get()));
    testsupport::MessageRecorder messages;
    metaController->BrowseTable(argumentsFor(104));
    metaController->ShowDBList(list);
    EXPECT_EQ(implementation->controller, metaController);
    ASSERT_EQ(implementation->tables.size(), 1);
    EXPECT_EQ(implementation->tables[0]->GetTable()->TableID(), 104);
    EXPECT_EQ(implementation->lists, QList<zyl::Ref<IZylDBList>>{list});
    EXPECT_TRUE(messages.texts().isEmpty());

    // The application's own event comes first.
    int eventCalls = 0;
    guiController->OnBrowseTable = [&](const zyl::Ref<IZylBrowseTableArguments>&) { ++eventCalls; };
    metaController->BrowseTable(argumentsFor(101));
    EXPECT_EQ(eventCalls, 1);
    // The count is still 1 from table 104: when the event handler is set, it takes the request
    // instead of the implementation.
    EXPECT_EQ(implementation->tables.size(), 1);
}

TEST_F(MetaController, ObjectsAreShownThroughTheBrowserTheWindowHandsBack)
{
    activate();
    TZylMetaData_Table* article = metaController->MetaData()->FindTableByID(101);
    zyl::Ref<IZYLObjectViewerBrowser> handedBack(new metatest::SteppingBrowser);
    // The handler holds handedBack by reference, so assigning to the variable later changes which
    // browser the next request gets back.
    guiController->OnBrowseTable = [&](const zyl::Ref<IZylBrowseTableArguments>& arguments) {
        arguments->SetBrowser(handedBack);
    };
    const QString noViewer = internalError("For å kunne vise objektet direkte må vieweren implementere "
                                           "IZYLObjectViewerBrowser_WithViewObjectMethod, men det gjør den ikke.",
                                           "TZYL_MetaController.BrowseObject");
    // SteppingBrowser lacks the interface for viewing one object directly. After the reset the
    // handler gives back no browser at all, and both cases must end in the same error instead of a
    // null call.
    EXPECT_EQ(messageOf([&] { metaController->BrowseObject(article, "3", {}); }), noViewer);
    handedBack.reset();
    EXPECT_EQ(messageOf([&] { metaController->BrowseObject(article, "3", {}); }), noViewer);

    const zyl::Ref<metatest::ViewingBrowser> viewing(new metatest::ViewingBrowser);
    // Handed over as the plain browser interface; the controller has to find the view-object
    // interface on it by itself.
    handedBack = zyl::Ref<IZYLObjectViewerBrowser>(static_cast<IZYLObjectViewerBrowser*>(viewing.get()));
    metaController->BrowseObject(article, "3", {});
    EXPECT_EQ(viewing->viewedId, "3");
    EXPECT_TRUE(viewing->viewedArgument) << "an empty argument is made when none is given";
    const zyl::Ref<IZYLObjectViewerArgument> given = TZYLObjectViewerArgument::Create();
    metaController->BrowseObject(article, "5", given);
    EXPECT_EQ(viewing->viewedId, "5");
    // An argument from the caller is passed on as the same object, not replaced by a new one.
    EXPECT_EQ(viewing->viewedArgument, given);
}

TEST_F(MetaController, SessionStatementsDatasetsAndTableRoles)
{
    activate();
    // Both statements set the same variable, so reading "b" afterwards shows that the second one
    // ran last.
    metaController->SessionInitializationStatements() << "SET zyl.t = 'a'" << "SET zyl.t = 'b'";
    metaController->InitializeSession(session.get());
    EXPECT_EQ(session->execute("select current_setting('zyl.t')").value(0, 0), "b");
    // Statements of the controller itself run on its own session.
    metaController->ExecuteSQL("SET zyl.t = 'c'");
    // The value is read back on session, which shows that the controller's statements use that
    // connection and not a clone.
    EXPECT_EQ(session->execute("select current_setting('zyl.t')").value(0, 0), "c");

    // The caller owns the returned dataset, hence the unique_ptr. With false it comes back closed,
    // its SQL already built from the table's schema and name.
    std::unique_ptr<platform::DataSet> slips(
        metaController->GetOpenDatasetFor(metaController->MetaData()->FindTableByID(108), false));
    EXPECT_EQ(slips->sql(), "SELECT ROWID, ZYL_DEMO_ARKIV.SETEL.* FROM ZYL_DEMO_ARKIV.SETEL");
    EXPECT_FALSE(slips->isActive());
    // The dataset has to be attached to the controller's session before it is opened, or it has no
    // connection to run the query on.
    metaController->AttachDataset(slips.get());
    slips->open();
    QStringList headwords;
    for (; !slips->eof(); slips->next())
        headwords << slips->fieldByName("OPPSLAG")->asString();
    EXPECT_TRUE(headwords.contains("bokstav"));
    EXPECT_GE(headwords.size(), 4);

    const zyl::Ref<IZylDBServices> services = metaController->GetDBServices();
    // The table alone is enough to find the roles, and they are the same set that the cloned
    // session carried in the browse test.
    EnableRolesForMetaTable(services.get(), metaController->MetaData()->FindTableByID(101));
    EXPECT_EQ(services->GetEnabledRoles(), demoids::kDemoApplicationRoles);
}

} // namespace
