// The multi-object viewer on the demo metadata: one viewer per table made through the GUI
// controller, each reading on a clone of the browser's session in its table's schema, or
// on the browser's own session when asked to share it;
// the placeholder browser; close queries; viewers freed elsewhere; failed wrappers.
#include "MetaDataTestSupport.h"

#include "foundation/ZYL_DOABasis.h"
#include "schema/ZYL_InterfacedMetaControllerImp.h"
#include "schema/Zyl_MultiObjectViewer.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"

#include <QPointer>
#include <QTest>

namespace {

// A viewer that records what it was asked and answers close queries as told.
class RecordingViewer final : public QWidget, public zyl::OwnedInterfacedObject, public IZYLObjectViewer {
public:
    // Tries the viewer interface first and falls back to the base class, so the base's own
    // interfaces stay reachable through the same object.
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewer>(this, iid, out) || zyl::OwnedInterfacedObject::queryInterface(iid, out);
    }
    void ShowObject(const QString& objectId, const zyl::Ref<IZYLObjectViewerArgument>&) override {
        shown = objectId;
        log << QStringLiteral("show ") + objectId;
    }
    void ClearObject(bool newObject) override {
        shown.clear();
        // The bool is formatted as a number, so a clear with newObject false is logged as "clear
        // 0", the text the first test compares with.
        log << QStringLiteral("clear %1").arg(newObject);
    }
    void CloseQuery(TCloseAction& action) override {
        // Recorded before the answer is given, so a test can tell a viewer that was never asked
        // from one that answered caFree.
        asked = true;
        action = closeAnswer;
    }
    QWidget* GetControl() override { return this; }
    zyl::Ref<IZYLObjectViewerBrowser> GetBrowser() override { return browser; }
    void SetBrowser(const zyl::Ref<IZYLObjectViewerBrowser>& b) override { browser = b; }
    // Dereferences the browser unchecked, so a browser must have been set before any stepping. The
    // placeholder test relies on the outer viewer handing one over even when it has none itself.
    bool BrowseNext() override { return browser->Next(false); }
    bool BrowsePrevious() override { return browser->Previous(false); }

    QString shown;
    QStringList log;
    TCloseAction closeAnswer = caFree;
    bool asked = false;
    zyl::Ref<IZYLObjectViewerBrowser> browser;
};

// A browser that moves nowhere: steps is a net count, up one for Next and down one for Previous,
// and both report success. Two of these built on one services reference hand out the same
// services, which the sharing test uses.
class ServicesBrowser final : public zyl::InterfacedObject, public IZYLObjectViewerBrowser {
public:
    explicit ServicesBrowser(zyl::Ref<IZylDBServices> services) : services_(std::move(services)) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out) || zyl::InterfacedObject::queryInterface(iid, out);
    }
    bool Next(bool) override { ++steps; return true; }
    bool Previous(bool) override { --steps; return true; }
    void BrowseObjects(const QStringList&) override {}
    zyl::Ref<IZylDBServices> GetDBServices() override { return services_; }
    int steps = 0;

private:
    zyl::Ref<IZylDBServices> services_;
};

// Services whose clone cannot be made, as when the logon retry is cancelled.
class UnclonableServices final : public TZYLDOADBServices {
public:
    using TZYLDOADBServices::TZYLDOADBServices;
    zyl::Ref<IZylDBServices> CloneConnection() override { throw Exception(QStringLiteral("Ingen ny sesjon")); }
};

// Fixture with one outer viewer per test, whose inner viewers are RecordingViewers made through
// the GUI controller's callback. Tests that need a browser set it themselves, so the state without
// one can be tested too.
class MultiObjectViewer : public metatest::ControllerTest {
protected:
    void SetUp() override {
        makeControllers(1);
        metaController->SetActive(true);
        interfaced = TZYLInterfacedMetaController::Create();
        interfaced->SetMetaController(metaController);
        guiController->OnCreateViewer = [this](TZylMetaData_Table* table, TObjectViewerState,
                                               zyl::Ref<IZYLObjectViewer>& viewer) {
            // For any other table the reference stays empty, which is how the tests get a table
            // that has no viewer, such as 102.
            if (table->TableID() != 101 && table->TableID() != 108 && table->TableID() != 9061)
                return;
            auto* made = new RecordingViewer;
            // The table's name is kept as the object name, which shownPanels later reads back.
            made->setObjectName(table->Name());
            // Read once, when the viewer is made, so a test must fill closeAnswers before it first
            // shows the table. A table without an entry answers caFree.
            made->closeAnswer = closeAnswers.value(table->TableID(), caFree);
            created << made;
            viewer = zyl::Ref<IZYLObjectViewer>(made);
        };
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
        viewer = std::make_unique<TZylMultiObjectViewer>();
        viewer->SetMetaController(interfaced);
        viewer->SetMetaData(metaController->MetaData());
    }
    void TearDown() override {
        // The outer viewer goes first, since its inner viewers may hold browsers that reach the
        // services. The services in turn wrap a plain session pointer, so they are dropped before
        // the base fixture is torn down.
        viewer.reset();
        services.reset();
        interfaced.reset();
        ControllerTest::TearDown();
    }

    // Gives null when the outer viewer has no viewer for the table, because the cast of a null
    // pointer is null. Tests that dereference the result directly count on the table having been
    // shown.
    RecordingViewer* viewerOf(int tableId) {
        return dynamic_cast<RecordingViewer*>(viewer->ViewerOfTableId(tableId).get());
    }
    // Names the viewers in panels that are neither hidden nor disabled. It asks isHidden rather
    // than isVisible because the tests never show the outer widget, and a child of an unshown
    // parent is never visible.
    QStringList shownPanels() {
        QStringList names;
        for (QObject* child : viewer->children())
            if (auto* panel = qobject_cast<TZylStackedPanel*>(child); panel && !panel->isHidden() && panel->isEnabled())
                for (auto* v : panel->findChildren<RecordingViewer*>())
                    names << v->objectName();
        return names;
    }

    zyl::Ref<IZYLMetaControllerEx> interfaced;
    zyl::Ref<IZylDBServices> services;
    std::unique_ptr<TZylMultiObjectViewer> viewer;
    // In creation order, freed viewers included. A QPointer turns null when its widget is
    // destroyed, so the size counts how many were made and isNull tells which are gone.
    QList<QPointer<RecordingViewer>> created;
    QMap<int, TCloseAction> closeAnswers;
};

// Shows 101, 108 and 101 again. The third call must reuse the first viewer, so two are made, not
// three.
TEST_F(MultiObjectViewer, OneViewerPerTableEachOnItsOwnCloneInItsSchema) {
    viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new ServicesBrowser(services)));
    viewer->ShowObjectOfTableId(101, QStringLiteral("1"));
    viewer->ShowObjectOfTableId(108, QStringLiteral("1"));
    viewer->ShowObjectOfTableId(101, QStringLiteral("2"));

    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(shownPanels(), QStringList{QStringLiteral("ARTIKKEL")});
    EXPECT_EQ(viewerOf(101)->shown, QStringLiteral("2"));
    // Going back to 101 clears the viewer being left, with newObject false, and does not remove
    // it.
    EXPECT_EQ(viewerOf(108)->log, (QStringList{"show 1", "clear 0"}));
    EXPECT_TRUE(qobject_cast<TZylStackedPanel*>(viewerOf(101)->parentWidget())->Active());

    const int mainPid = services->SelectInteger(QStringLiteral("select pg_backend_pid()"), -1);
    // PostgreSQL runs one backend process per connection, so distinct pids prove distinct
    // sessions. The main pid plus one for each table gives 3; a viewer sharing a session would
    // make the set smaller.
    QSet<int> pids{mainPid};
    const std::pair<int, const char*> schemas[] = {{101, "ZYL_DEMO_ORDBOK"}, {108, "ZYL_DEMO_ARKIV"}};
    for (const auto& [tableId, schema] : schemas) {
        const zyl::Ref<IZylDBServices> own = viewerOf(tableId)->browser->GetDBServices();
        ASSERT_TRUE(own) << tableId;
        pids.insert(own->SelectInteger(QStringLiteral("select pg_backend_pid()"), -1));
        EXPECT_EQ(zyl::queryInterface<IZylOracleDBServices>(own)->GetCurrentSchema(), QString::fromLatin1(schema));
    }
    EXPECT_EQ(pids.size(), 3);

    // Navigation goes to the outer browser.
    EXPECT_TRUE(viewerOf(101)->BrowseNext());
    EXPECT_TRUE(viewerOf(108)->BrowseNext());
    // Both viewers stepped once, the covered 108 as well as the shown 101, so the one outer
    // browser counts 0 + 1 + 1 = 2.
    EXPECT_EQ(dynamic_cast<ServicesBrowser*>(viewer->GetBrowser().get())->steps, 2);
}

TEST_F(MultiObjectViewer, ASharedSessionServesTheCurrentSchemaAndClonesForAnother) {
    // Set before any table is shown, because the match between this schema and the table's decides
    // the outcome: 101 lies in ZYL_DEMO_ORDBOK and shares, while 108 lies in ZYL_DEMO_ARKIV and
    // gets a clone.
    zyl::queryInterface<IZylOracleDBServices>(services)->SetCurrentSchema(QStringLiteral("ZYL_DEMO_ORDBOK"));
    viewer->SetShareBrowserSession(true);
    const zyl::Ref<IZYLObjectViewerBrowser> browser(new ServicesBrowser(services));
    viewer->SetBrowser(browser);
    viewer->ShowObjectOfTableId(101, QStringLiteral("1"));
    viewer->ShowObjectOfTableId(108, QStringLiteral("1"));

    const auto pidOf = [](const zyl::Ref<IZylDBServices>& s) {
        return s->SelectInteger(QStringLiteral("select pg_backend_pid()"), -1);
    };
    // Both references are kept so that the end of the test can compare the very same objects after
    // the browser has been set again.
    const zyl::Ref<IZylDBServices> shared = viewerOf(101)->browser->GetDBServices();
    const zyl::Ref<IZylDBServices> clone = viewerOf(108)->browser->GetDBServices();
    ASSERT_TRUE(shared && clone);
    EXPECT_EQ(pidOf(shared), pidOf(services));
    EXPECT_NE(pidOf(clone), pidOf(services));
    EXPECT_EQ(zyl::queryInterface<IZylOracleDBServices>(shared)->GetCurrentSchema(), QStringLiteral("ZYL_DEMO_ORDBOK"));
    EXPECT_EQ(zyl::queryInterface<IZylOracleDBServices>(clone)->GetCurrentSchema(), QStringLiteral("ZYL_DEMO_ARKIV"));
    // Sharing means the same underlying session, though not the same services object: the
    // pending-change checks below get different answers from the two.
    EXPECT_EQ(zyl::queryInterface<IZylOracleDOADBServices>(shared)->GetSession(), session.get());

    // The browser's open write is not the viewer's change.
    services->ExecSQL(QStringLiteral("update zyl_demo_ordbok.artikkel set artikkel_id = artikkel_id where artikkel_id = 1"),
                      false);
    EXPECT_TRUE(services->HasPendingChanges(viewerOf(101), true));
    EXPECT_FALSE(shared->HasPendingChanges(viewerOf(101), true));
    EXPECT_FALSE(shared->HasPendingChanges(viewerOf(101), false));

    // The same services again, also through another browser, leave both sessions as they were.
    viewer->SetBrowser(browser);
    // A new browser object on the same services must not trigger new sessions, so the comparison
    // below is by pointer and not just by pid.
    viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new ServicesBrowser(services)));
    EXPECT_EQ(viewerOf(101)->browser->GetDBServices().get(), shared.get());
    EXPECT_EQ(viewerOf(108)->browser->GetDBServices().get(), clone.get());
    // Ends the write opened above, which set the key to its own value and so changed no data but
    // did lock the row.
    services->Rollback();
}

TEST_F(MultiObjectViewer, UnknownViewerAndThePlaceholderBrowser) {
    testsupport::MessageRecorder messages;
    viewer->ShowObjectOfTableId(102, QStringLiteral("1"));
    viewer->ShowObjectOfTableId(99999, QStringLiteral("1"));
    // Two calls, one message: one of the two ids is passed over silently.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Unknown viewer")});
    EXPECT_TRUE(viewer->children().isEmpty() || viewer->findChildren<TZylStackedPanel*>().isEmpty());

    viewer->ShowObjectOfTableId(101, QStringLiteral("1"));
    RecordingViewer* article = viewerOf(101);
    ASSERT_TRUE(article);
    // The viewer does have a browser here, but one with empty services. Each step through it
    // returns false and adds its own message, which makes three texts in all.
    EXPECT_FALSE(article->browser->GetDBServices());
    EXPECT_FALSE(article->BrowseNext());
    EXPECT_FALSE(article->BrowsePrevious());
    EXPECT_EQ(messages.texts(), (QStringList{"Unknown viewer", "Ingen \"Browser\" definert", "Ingen \"Browser\" definert"}));
}

TEST_F(MultiObjectViewer, AViewerFreedByItsOwnerIsMadeAgain) {
    viewer->ShowObjectOfTableId(101, QStringLiteral("1"));
    ASSERT_EQ(created.size(), 1);
    // Deletes the widget behind the outer viewer's back. The lookup by table must then come back
    // empty instead of returning the dead pointer.
    delete created[0].data();
    EXPECT_FALSE(viewer->ViewerOfTableId(101));
    viewer->ShowObjectOfTableId(108, QStringLiteral("1"));
    viewer->ShowObjectOfTableId(101, QStringLiteral("3"));
    // The first 101, then 108, then the second 101. The current viewer for 101 must be the last of
    // these, at index 2.
    ASSERT_EQ(created.size(), 3);
    EXPECT_EQ(viewerOf(101), created[2].data());
    EXPECT_EQ(viewerOf(101)->shown, QStringLiteral("3"));
    EXPECT_EQ(shownPanels(), QStringList{QStringLiteral("ARTIKKEL")});
}

// The action starts as caFree and is passed through the viewers. caFree changes nothing, caHide
// replaces it, caMinimize wins over caHide in either order, and caNone ends the round at once.
TEST_F(MultiObjectViewer, CloseQueryAggregatesFromTheCallersAction) {
    struct Case {
        const char* name;
        QList<TCloseAction> answers; // tables 101, 108, then one more asked through a second window
        TCloseAction expected;
        QList<bool> asked;
    };
    const Case cases[] = {
        {"hide then minimize", {caHide, caMinimize}, caMinimize, {true, true}},
        {"minimize then hide", {caMinimize, caHide}, caMinimize, {true, true}},
        {"none stops", {caNone, caHide}, caNone, {true, false}},
        {"free keeps", {caFree, caFree}, caFree, {true, true}},
        {"hide", {caFree, caHide}, caHide, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh outer viewer for each case, so that no asked flag or earlier answer carries
        // over.
        viewer = std::make_unique<TZylMultiObjectViewer>();
        viewer->SetMetaController(interfaced);
        viewer->SetMetaData(metaController->MetaData());
        closeAnswers = {{101, c.answers[0]}, {108, c.answers[1]}};
        // 108 is shown first and 101 last, yet 101 is asked first: in the caNone case 101 answers
        // and 108 is never reached.
        viewer->ShowObjectOfTableId(108, QStringLiteral("1"));
        viewer->ShowObjectOfTableId(101, QStringLiteral("1"));
        TCloseAction action = caFree;
        viewer->CloseQuery(action);
        EXPECT_EQ(action, c.expected);
        EXPECT_EQ(viewerOf(101)->asked, c.asked[0]);
        EXPECT_EQ(viewerOf(108)->asked, c.asked[1]);
    }
    // No viewers: the caller's action stands.
    viewer = std::make_unique<TZylMultiObjectViewer>();
    TCloseAction action = caFree;
    viewer->CloseQuery(action);
    EXPECT_EQ(action, caFree);
}

// The clone is made while the table is being shown, after the inner viewer exists. When that
// throws, the exception must reach the caller and the half-made viewer and its panel must be gone.
TEST_F(MultiObjectViewer, AFailedWrapperLeavesNoViewerOrPanel) {
    const zyl::Ref<IZylDBServices> unclonable(new UnclonableServices(session.get(), false));
    viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new ServicesBrowser(unclonable)));
    EXPECT_EQ(metatest::messageOf([&] { viewer->ShowObjectOfTableId(101, QStringLiteral("1")); }),
              QStringLiteral("Ingen ny sesjon"));
    // The callback did run once, so the null pointer on the next line means the viewer was made
    // and then freed, not that it was never made.
    ASSERT_EQ(created.size(), 1);
    EXPECT_TRUE(created[0].isNull());
    EXPECT_TRUE(viewer->findChildren<TZylStackedPanel*>().isEmpty());
    EXPECT_FALSE(viewer->ViewerOfTableId(101));

    // A working browser afterwards makes the viewer anew.
    viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new ServicesBrowser(services)));
    viewer->ShowObjectOfTableId(101, QStringLiteral("1"));
    EXPECT_EQ(viewerOf(101)->shown, QStringLiteral("1"));
}

TEST_F(MultiObjectViewer, DestructionFreesTheViewersBeforeTheirSessions) {
    viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new ServicesBrowser(services)));
    viewer->ShowObjectOfTableId(101, QStringLiteral("1"));
    // The pid is taken while the clone lives, and the services reference ends with this statement.
    // Keeping it in a variable would hold on to the clone's services past the reset below.
    const int clonePid = viewerOf(101)->browser->GetDBServices()->SelectInteger(QStringLiteral("select pg_backend_pid()"), -1);
    viewer.reset();
    EXPECT_TRUE(created[0].isNull());
    // The server ends a backend a moment after its client has gone; each look takes a
    // fresh statistics snapshot.
    const auto cloneGone = [&] {
        session->execute(QStringLiteral("select pg_stat_clear_snapshot()"));
        return session->execute(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(clonePid))
                   .value(0, 0).toInt() == 0;
    };
    // Polls while processing events, until the backend is gone from pg_stat_activity or the time
    // limit runs out.
    ASSERT_TRUE(QTest::qWaitFor(cloneGone, testsupport::kPatienceMs));
}

} // namespace

namespace {

TEST_F(MultiObjectViewer, AViewersSessionGivesUpWaitingForALock) {
    viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new ServicesBrowser(services)));
    viewer->ShowObjectOfTableId(101, QStringLiteral("1"));
    const zyl::Ref<IZylDBServices> own = viewerOf(101)->browser->GetDBServices();
    // PostgreSQL undoes a SET made in a transaction that is rolled back, so reading the time-out
    // after a rollback shows that it holds for the session and not just for its first transaction.
    own->Rollback();
    EXPECT_EQ(own->SelectString(QStringLiteral("select current_setting('lock_timeout')"), {}), QStringLiteral("5s"));

    // The main session holds the article's row; the viewer's write waits, then fails
    // with the server's lock time-out, and its session stays usable.
    session->execute(QStringLiteral("select 1 from zyl_demo_ordbok.artikkel where artikkel_id = 1 for update"));
    // The row lock lasts as long as the main session's transaction, so that must stay open here.
    // Write and commit share one lambda, so the error is caught whichever of them raises it.
    const QString raised = metatest::messageOf([&] {
        own->ExecSQL(QStringLiteral("update zyl_demo_ordbok.artikkel set artikkel_id = artikkel_id where artikkel_id = 1"),
                     false);
        own->Commit();
    });
    EXPECT_TRUE(raised.contains(QStringLiteral("lock timeout"), Qt::CaseInsensitive)) << raised.toStdString();
    // After an error PostgreSQL refuses further statements in the transaction until it is rolled
    // back, so this must come before the selects that prove the session still works.
    own->Rollback();
    EXPECT_EQ(own->SelectInteger(QStringLiteral("select 7"), -1), 7);
    EXPECT_EQ(own->SelectString(QStringLiteral("select current_setting('lock_timeout')"), {}), QStringLiteral("5s"));
}

} // namespace

namespace {

// A table without schema keeps the clone's own schema instead of failing to show.
TEST_F(MultiObjectViewer, ATableWithoutSchemaIsShownInTheClonesOwnSchema) {
    // Planted on a session of the login that may change the metadata; rolled back with it.
    const auto owner = testsupport::connectedSession(QStringLiteral("zyltest"));
    owner->executeScript(QStringLiteral(R"(
        insert into skjema__tabell (tabell_id, navn, tabell_type, primaer_nokkel_felt, skjema) values
          (9061, 'UTAN_SKJEMA', 1, 'ID', null);
        insert into skjema__tabell_for_appl (applikasjon_id, tabell_id) values (906, 9061);
        insert into skjema__felt (felt_id, tabell_id, navn, data_type) values (906101, 9061, 'ID', 'NUMBER');
    )"));
    // The planted rows are uncommitted and so visible only to the owner's session. The metadata
    // must therefore be built on that session, and the viewer given it in place of the fixture's.
    const zyl::Ref<IZYLMetaData> planted = metatest::buildMetaData(owner.get(), 906);
    ASSERT_TRUE(planted->FindTableByID(9061));
    EXPECT_TRUE(planted->FindTableByID(9061)->Schema().isEmpty());
    const zyl::Ref<IZylDBServices> ownerServices(new TZYLDOADBServices(owner.get(), false));
    viewer->SetMetaData(planted);
    viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new ServicesBrowser(ownerServices)));
    viewer->ShowObjectOfTableId(9061, QStringLiteral("1"));
    RecordingViewer* shown = viewerOf(9061);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->shown, QStringLiteral("1"));
    // With no schema to switch to, the clone must report the same current schema as the services
    // it was cloned from.
    EXPECT_EQ(zyl::queryInterface<IZylOracleDBServices>(shown->browser->GetDBServices())->GetCurrentSchema(),
              zyl::queryInterface<IZylOracleDBServices>(ownerServices)->GetCurrentSchema());
    // The outer viewer belongs to the fixture and would outlive this test's local owner session,
    // which its browser's services point to. It is dropped here while that session still exists.
    viewer.reset();
    owner->rollback();
}

} // namespace
