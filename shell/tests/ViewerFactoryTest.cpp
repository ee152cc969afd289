// The viewer factory of the main data module over registry rows planted (and rolled
// back) on its main session, with packages made by the test.
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "platform/Session.h"
#include "schema/Fra_ObjectViewer.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_GUIController.h"
#include "schema/ZYL_InterfacedMetaControllerImp.h"
#include "schema/ZYL_MetaDataInterfaces.h"
#include "schema/ZYL_OperationSystem.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "schema/Fra_ObjectViewerClass.h"
#include "shell/Units/ZYLF_UViewerDefinitions.h"
#include "shell/Units/ZYL_DynamicLoadViewers_Imp.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSession.h"
#include "tests/support/RaisedMessage.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <algorithm>

namespace {

// A viewer that tells which registered viewer class made it.
class NamedViewer : public TZylObjectViewerFrame {
public:
    NamedViewer(const QString& viewerName, QObject* owner, TZYL_MetaController* metaController, int tableId)
        : TZylObjectViewerFrame(owner, metaController, tableId), ViewerName(viewerName) {}
    const QString ViewerName;
};

// Lets a text be a template argument. A string literal cannot be one itself, so its characters are
// copied into a public array, which a class used this way needs. N counts the closing zero: "VA"
// gives N = 3, and text can be read as an ordinary C string.
template <size_t N>
struct ClassName {
    constexpr ClassName(const char (&text)[N]) { std::copy_n(text, N, this->text); }
    char text[N];
};

// Each different text makes a type of its own, so Viewer<"VA"> and Viewer<"VB"> count as separate
// viewer classes without being written out.
template <ClassName name>
class Viewer final : public NamedViewer {
public:
    // Points into the template argument, which lives as long as the program, so the pointer stays
    // good.
    static constexpr const char* ViewerClassName = name.text;
    Viewer(QObject* owner, TZYL_MetaController* metaController, int tableId)
        : NamedViewer(QString::fromUtf8(ViewerClassName), owner, metaController, tableId) {}
};

// One link between a table and a viewer, with the viewer's package. The viewer text serves as both
// id and name in the registry.
struct Row {
    int tableId;
    const char* viewer;
    const char* package;
    // Belongs to the viewer and not to the link: when a viewer appears in several rows, the first
    // one planted decides.
    int priority;
};

// The rows are planted uncommitted, so they must go through the main session, the one the factory
// reads with. A test calls registerRows first and then asks for viewers through created().
class ViewerFactory : public ::testing::Test {
protected:
    void SetUp() override {
        ZYLFdmMain = new TZYLFdmMain;
        // Stands in for the program's command line while Initialize reads it. It is emptied before
        // the result is checked, so a failed start does not leave the logon switches behind for
        // the next test.
        SetCommandLineParameters({"zylvard", "-u", "zyltest/zyltest@" + testsupport::serviceName(), "-a", "1"});
        const auto started = ZYLFdmMain->Initialize(-1);
        SetCommandLineParameters({});
        ASSERT_EQ(started, TZYLFdmMain::TInitializeResult::Continue);
        owner = std::make_unique<QObject>();
    }
    void TearDown() override {
        // Viewers made by created() hang on this object and were given the module's meta
        // controller, so they go before the module.
        owner.reset();
        SetCommandLineParameters({});
        // Closing the session rolls the planted rows back.
        delete std::exchange(ZYLFdmMain, nullptr);
    }

    // Replaces the registry with the rows (in this session's transaction) and loads it;
    // the packages are added afterwards, as linked packages register after start-up.
    void registerRows(const std::vector<Row>& rows) {
        // Whatever the database already holds would compete with the planted rows; the rollback
        // brings it back.
        ZYLFdmMain->mainSession->execute(QStringLiteral("delete from app__viewer"));
        plantRows(rows);
        ZYLFdmMain->RegisterViewers();
        // VA, VB and VC belong to the first package and VD to the second. The second name is given
        // in lower case on purpose, as the registry rows that match it spell it in upper case.
        addPackage("ZYLTESTA.BPL", {&ZylViewerClass<Viewer<"VA">>(), &ZylViewerClass<Viewer<"VB">>(),
                                    &ZylViewerClass<Viewer<"VC">>()});
        addPackage("zyltestb.bpl", {&ZylViewerClass<Viewer<"VD">>()});
    }
    // Adds rows without clearing or loading anything, so a test can also plant some after the
    // registry has been read.
    void plantRows(const std::vector<Row>& rows) {
        platform::Session* session = ZYLFdmMain->mainSession;
        for (const Row& row : rows) {
            // A viewer may stand in several rows, as VD does for tables 104 and 108. The conflict
            // clause keeps its first entry and lets the later rows add only their table link.
            session->execute(QStringLiteral("insert into app__viewer (viewer_id, viewer_namn, prioritet) "
                                            "values ('%1', '%1', %2) on conflict do nothing")
                                 .arg(row.viewer).arg(row.priority));
            session->execute(QStringLiteral("insert into app__viewer_pakke values ('%1', '%2') on conflict do nothing")
                                 .arg(row.viewer, row.package));
            session->execute(QStringLiteral("insert into app__viewer_tabell (viewer_id, tabell_id) values ('%1', %2)")
                                 .arg(row.viewer).arg(row.tableId));
        }
    }
    // Builds a package in memory with no file behind it, the way classes linked into the program
    // are offered.
    void addPackage(const QString& fileName, std::initializer_list<const TZylObjectViewerClass*> viewerClasses) {
        const zyl::Ref<IZylDynamicLoadPackageEx> package = TZylDynamicLoadPackage::Create();
        for (const TZylObjectViewerClass* viewerClass : viewerClasses)
            package->AddViewerClass(*viewerClass);
        ZylLoadablePackageList()->Add(TZylLoadablePackage::CreateLinked(nullptr, package, fileName));
    }
    // The name of the viewer class the factory created, "" for none.
    QString created(int tableId, const QString& viewerName = {}) {
        // The reference is dropped on return, while the widget stays with the owner until
        // TearDown. An empty viewerName leaves the choice to the priorities.
        const zyl::Ref<IZYLObjectViewer> viewer = ZYLFdmMain->GetViewerFactory()->CreateViewer(
            owner.get(), ZYLFdmMain->GetMetaController(), tableId, viewerName);
        // A viewer that is not one of this test's classes also ends as an empty name.
        const auto* named = viewer ? dynamic_cast<NamedViewer*>(viewer->GetControl()) : nullptr;
        return named ? named->ViewerName : QString();
    }

    std::unique_ptr<QObject> owner;
};

struct ChoiceCase {
    const char* name;
    std::vector<Row> rows;
    // Empty leaves the command line as SetUp left it.
    QStringList arguments;     // command line while the registry is read
    int tableId;
    const char* viewerName;
    // An empty text means that no viewer may be created.
    const char* expected;
};

class ViewerChoice : public ViewerFactory, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ViewerChoice, PicksTheAvailableViewerWithTheSmallestPriority) {
    const ChoiceCase& c = GetParam();
    // Must come before registerRows, because the package switch takes effect while the registry is
    // read. TearDown clears it again.
    if (!c.arguments.isEmpty())
        SetCommandLineParameters(QStringList{"zylvard"} + c.arguments);
    registerRows(c.rows);
    EXPECT_EQ(created(c.tableId, QString::fromUtf8(c.viewerName)), QString::fromUtf8(c.expected));
}

// In switch_keeps_only_its_package VA's 10 would beat VD's 90, but the switch admits only
// ZYLTESTB.BPL, so VD is made. In unloaded_package_passed_over VX has priority 1, yet its package
// was never added, and VC with 30 gets the table. The lambda at the end names the tests, so a case
// name may hold only letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerChoice,
    ::testing::Values(
        ChoiceCase{"smaller_priority_wins", {{101, "VA", "ZYLTESTA.BPL", 20}, {101, "VB", "ZYLTESTA.BPL", 10}}, {}, 101, "", "VB"},
        ChoiceCase{"missing_class_passed_over",
                   {{101, "VMissing", "ZYLTESTA.BPL", 5}, {101, "VB", "ZYLTESTA.BPL", 10}}, {}, 101, "", "VB"},
        ChoiceCase{"unloaded_package_passed_over",
                   {{101, "VX", "ZYLANDRE.BPL", 1}, {101, "VC", "ZYLTESTA.BPL", 30}}, {}, 101, "", "VC"},
        ChoiceCase{"other_tables_rows_ignored", {{102, "VA", "ZYLTESTA.BPL", 1}}, {}, 101, "", ""},
        ChoiceCase{"named_viewer_case_ignored",
                   {{101, "VA", "ZYLTESTA.BPL", 10}, {101, "VB", "ZYLTESTA.BPL", 20}}, {}, 101, "vb", "VB"},
        ChoiceCase{"unknown_name_gives_none", {{101, "VA", "ZYLTESTA.BPL", 10}}, {}, 101, "VQ", ""},
        // Package names are kept in upper case: a lower-case pakke_id never matches.
        ChoiceCase{"package_name_case_counts", {{101, "VD", "zyltestb.bpl", 10}}, {}, 101, "", ""},
        ChoiceCase{"switch_keeps_only_its_package",
                   {{101, "VA", "ZYLTESTA.BPL", 10}, {101, "VD", "ZYLTESTB.BPL", 90}}, {"-p", "zyltestb.bpl"}, 101, "", "VD"},
        ChoiceCase{"switch_leaves_other_packages_without_viewer",
                   {{101, "VA", "ZYLTESTA.BPL", 10}}, {"/P", "ZYLTESTB.BPL"}, 101, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerFactory, EqualPrioritiesGoToTheRowReadFirst) {
    registerRows({{101, "VA", "ZYLTESTA.BPL", 10}, {101, "VB", "ZYLTESTA.BPL", 10}});
    TZylTableViewerConnectionList* connections = ZylTableViewerConnectionList();
    ASSERT_EQ(connections->Count(), 2);
    // Which of the two rows comes first is up to the query, so the expected name is taken from the
    // list itself instead of being fixed to VA or VB.
    EXPECT_EQ(created(101), connections->Item(0)->ViewerName);
}

TEST_F(ViewerFactory, EveryTableUnderTheCategoriesIsReadInDescendingPriority) {
    // 104 sits in a sub-category, 108 in another top category; 106 has no category.
    registerRows({{101, "VA", "ZYLTESTA.BPL", 10}, {101, "VB", "ZYLTESTA.BPL", 20}, {103, "VC", "ZYLTESTA.BPL", 5},
                  {104, "VD", "ZYLTESTB.BPL", 5}, {108, "VD", "ZYLTESTB.BPL", 5}, {106, "VC", "ZYLTESTA.BPL", 5}});
    QStringList read;
    TZylTableViewerConnectionList* connections = ZylTableViewerConnectionList();
    for (int i = 0; i < connections->Count(); ++i)
        read << QStringLiteral("%1 %2").arg(connections->Item(i)->TableID).arg(connections->Item(i)->ViewerName);
    // Sorted because this check is about which rows are read: five of the six, without table 106.
    // Their order is checked separately below.
    read.sort();
    EXPECT_EQ(read, QStringList({"101 VA", "101 VB", "103 VC", "104 VD", "108 VD"}));
    // Gives the first place of a viewer in the list, or -1. An absent VB would pass the comparison
    // below with -1, but the list check above would already have failed.
    const auto position = [&](const QString& viewer) {
        for (int i = 0; i < connections->Count(); ++i)
            if (connections->Item(i)->ViewerName == viewer)
                return i;
        return -1;
    };
    // VB has 20 and VA 10, so the larger number stands first in the list, although the factory
    // prefers the smaller one when it chooses.
    EXPECT_LT(position("VB"), position("VA"));
}

TEST_F(ViewerFactory, TheGuiControllerGetsTheTablesViewerOwnedByTheDataModule) {
    registerRows({{101, "VA", "ZYLTESTA.BPL", 10}});
    TZylMetaData_Table* table = ZYLFdmMain->GetMetaData()->FindTableByID(101);
    ASSERT_TRUE(table);
    zyl::Ref<IZYLObjectViewer> viewer = ZYLFdmMain->GUIController->CreateViewer(table, ovsFirst);
    ASSERT_TRUE(viewer);
    auto* frame = dynamic_cast<TZylObjectViewerFrame*>(viewer->GetControl());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Table(), table);
    // The data module is not a widget: it frees the frame when it goes.
    QPointer<QWidget> watched(frame);
    // The interface reference is given up first, so that it does not outlive the frame it points
    // to.
    viewer.reset();
    // Leaves the global null, which makes the deletion in TearDown do nothing.
    delete std::exchange(ZYLFdmMain, nullptr);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(ViewerFactory, AnEmptyRegistryRereadsOnEveryRequestAndKeepsThePackages) {
    registerRows({});
    EXPECT_EQ(ZylLoadablePackageList()->Count(), 2);
    // Finds no rows and so reads the registry again; that reading must not throw out the packages
    // added by hand.
    EXPECT_EQ(created(101), QString());
    // The linked packages stay for the rows that come later.
    EXPECT_EQ(ZylLoadablePackageList()->Count(), 2);
    // RegisterViewers is not called after this. The new row is found only because the list is
    // still empty, which makes the next request read the registry once more.
    plantRows({{101, "VA", "ZYLTESTA.BPL", 10}});
    EXPECT_EQ(created(101), QStringLiteral("VA"));
    EXPECT_FALSE(ZYLFdmMain->GetViewerFactory()->GetViewer(0));
}

TEST_F(ViewerFactory, APackageFileIsLoadedWhenAskedAndItsLoadErrorReachesTheCaller) {
    // The unloadable viewer has the smaller priority, so the factory comes to it before VA.
    registerRows({{101, "TZYLV_Mangler", "ZYLMANGLER.SO", 5}, {101, "VA", "ZYLTESTA.BPL", 10}});
    const QString file = QStringLiteral("/nonexistent/ZYLMangler.so");
    // Adding the package only notes the path. A load at this point would raise its error outside
    // the check below and fail the test.
    ZylLoadablePackageList()->Add(std::make_unique<TZylLoadablePackage>(nullptr, file));
    // A file that cannot be loaded is an error for the caller, not a reason to fall back on VA,
    // unlike a class missing from a loaded package. Only the start of the message is compared; the
    // rest is left open.
    EXPECT_TRUE(testsupport::RaisedMessage([&] { created(101); }).startsWith("Kan ikke laste pakke [" + file + "]\r\n"));
}

TEST_F(ViewerFactory, UnRegisterViewersEmptiesBothLists) {
    registerRows({{101, "VA", "ZYLTESTA.BPL", 10}});
    ZYLFdmMain->UnRegisterViewers();
    EXPECT_EQ(ZylTableViewerConnectionList()->Count(), 0);
    // The packages go too, whereas rereading an empty registry keeps them.
    EXPECT_EQ(ZylLoadablePackageList()->Count(), 0);
}

TEST_F(ViewerFactory, AMetaControllerOtherThanTheDatabaseOneIsRefused) {
    registerRows({{101, "VA", "ZYLTESTA.BPL", 10}});
    // A valid controller, but not the one backed by the database. The empty reference tried
    // afterwards must be refused in the same way.
    const zyl::Ref<IZYLMetaControllerEx> empty = TZYLInterfacedMetaController::Create();
    EXPECT_TRUE(testsupport::RaisedMessage([&] { ZYLFdmMain->CreateViewer(owner.get(), empty, 101, {}); })
                    .startsWith(QStringLiteral("Assertion failure")));
    EXPECT_TRUE(testsupport::RaisedMessage([&] { ZYLFdmMain->CreateViewer(owner.get(), {}, 101, {}); })
                    .startsWith(QStringLiteral("Assertion failure")));
}

TEST_F(ViewerFactory, TheApplicationHandsOutTheDataModulesServices) {
    const zyl::Ref<IZylApplication> application = GetZylApplication();
    // The checks compare addresses: the application must hand out the module's own objects, not
    // equal copies.
    EXPECT_EQ(application->GetDBServices().get(), ZYLFdmMain->GetDBServices().get());
    EXPECT_EQ(application->GetMetaData().get(), ZYLFdmMain->TheMetaController->MetaData().get());
    EXPECT_EQ(application->GetMetaController()->GetMetaController(), ZYLFdmMain->TheMetaController);
    // The application object answers for the viewer factory as well, when asked for that
    // interface.
    EXPECT_EQ(zyl::queryInterface<IZylViewerFactory>(application).get(), ZYLFdmMain->GetViewerFactory().get());
    EXPECT_EQ(ZylViewerApplication().get(), application.get());

    // The caller owns the new session, so the pointer closes it at the end of the test.
    const std::unique_ptr<platform::Session> session(application->CreateSession());
    ASSERT_TRUE(session->isConnected());
    EXPECT_EQ(session->execute(QStringLiteral("select lower(current_user)")).value(0, 0).toString(), "zyltest");
}

// Does nothing when run; the tests only care which object ends up as the handler.
class NoOperation final : public TZylOperationBase {
public:
    void Execute(const zyl::Ref<IZylOperationArguments>&) override {}
};

TEST_F(ViewerFactory, OperationHandlersGoToEveryOperationOfExactlyThatName) {
    // A second SET_STATUS, on the sources, seen by a rebuilt metadata of this session.
    ZYLFdmMain->mainSession->execute(QStringLiteral(
        "insert into skjema__operasjon (operasjon_id, tabell_id, navn, tittel, rad_mot_rad, rad_mot_tabell, "
        "operasjon_paa_rad, alle_rader_i_resultatsett, er_drastisk) "
        "values (9001, 107, 'SET_STATUS', 'Set', '0', '0', '1', '0', '0')"));
    // The metadata was built before the row was inserted. Switching the controller off and on
    // builds it anew on the same session, which can see the uncommitted row.
    ZYLFdmMain->TheMetaController->SetActive(false);
    ZYLFdmMain->TheMetaController->SetActive(true);
    const zyl::Ref<IZylApplication> application = GetZylApplication();

    struct Case { const char* name; bool matched; int handled; };
    // Names are compared with case: "set_status" finds nothing, while "SET_STATUS" reaches the
    // operation already there and the one just added, which makes 2.
    const Case cases[] = {{"INGEN", false, 0}, {"set_status", false, 0}, {"SET_STATUS", true, 2}};
    for (const Case& c : cases) {
        // A fresh handler for each case, so that counting by address below cannot pick up one set
        // by an earlier case.
        const zyl::Ref<IZylOperationHandler> handler(new NoOperation);
        EXPECT_EQ(application->SetOperationHandler(QString::fromUtf8(c.name), handler), c.matched) << c.name;
        const zyl::Ref<IZylOperations> operations = application->GetMetaData()->GetOperationSystem()->GetOperations();
        // Each operation whose handler is this very object adds 1, as the comparison's true counts
        // as 1.
        int handled = 0;
        for (int i = 0; i < operations->GetCount(); ++i)
            handled += operations->GetItem(i)->GetHandler().get() == handler.get();
        EXPECT_EQ(handled, c.handled) << c.name;
    }
}

} // namespace

namespace {

// "-a x" leaves the meta controller inactive: a package registering its handlers then
// gets false for each, and the start-up goes on.
TEST(ViewerFactoryWithoutMetaData, HandlersOfAPackageAreRefusedWithoutCrashing) {
    // No fixture here, since its SetUp starts with an active meta controller. The test therefore
    // makes the data module and deletes it at the end itself.
    ZYLFdmMain = new TZYLFdmMain;
    // Set up before Initialize, so that a message box during the start is answered and cannot hold
    // up the test.
    testsupport::MessageRecorder messages;
    SetCommandLineParameters({"zylvard", "-u", "zyltest/zyltest@" + testsupport::serviceName(), "-a", "x"});
    const auto started = ZYLFdmMain->Initialize(-1);
    SetCommandLineParameters({});
    ASSERT_EQ(started, TZYLFdmMain::TInitializeResult::Continue);
    // The calls below prove something only while the controller is inactive, so an active one ends
    // the test here.
    ASSERT_FALSE(ZYLFdmMain->TheMetaController->Active());
    const zyl::Ref<IZylDynamicLoadPackageEx> package = TZylDynamicLoadPackage::Create();
    package->AddOperationHandler(QStringLiteral("SET_STATUS"), zyl::Ref<IZylOperationHandler>(new NoOperation));
    package->RegisterOperations(GetZylApplication());
    // The same request made directly, to see the refusal that RegisterOperations above met without
    // raising anything.
    EXPECT_FALSE(GetZylApplication()->SetOperationHandler(QStringLiteral("SET_STATUS"),
                                                          zyl::Ref<IZylOperationHandler>(new NoOperation)));
    delete std::exchange(ZYLFdmMain, nullptr);
}

} // namespace
