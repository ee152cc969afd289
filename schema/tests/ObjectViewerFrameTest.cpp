// Viewer frames on the demo metadata: creation for a table, the attached browser, and
// the common base's leaving, saving and discarding of an object on a real session.
#include "MetaDataTestSupport.h"

#include "foundation/ZYL_DOABasis.h"
#include "platform/DataSet.h"
#include "platform/PgResult.h"
#include "platform/Session.h"
#include "schema/Fra_CommonBasicObjectViewer.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/Patience.h"
#include "tests/support/TestSession.h"

#include <QPointer>
#include <QTest>

namespace {

using metatest::messageOf;

// A browser over services of its own; it remembers how it was stepped.
class TestBrowser final : public zyl::InterfacedObject, public IZYLObjectViewerBrowser {
public:
    // `freed` may be null. When given, the flag must outlive the browser, since the destructor
    // writes through it.
    explicit TestBrowser(zyl::Ref<IZylDBServices> services, bool* freed = nullptr)
        : services_(std::move(services)), freed_(freed) {}
    ~TestBrowser() override { if (freed_) *freed_ = true; }

    // Next answers true and Previous false, so a test can tell that the viewer passes the
    // browser's own result on. The flag is logged as a number: skipSameObject = false gives "next
    // 0".
    bool Next(bool skipSameObject) override { steps << QStringLiteral("next %1").arg(skipSameObject); return true; }
    bool Previous(bool skipSameObject) override { steps << QStringLiteral("previous %1").arg(skipSameObject); return false; }
    void BrowseObjects(const QStringList&) override {}
    zyl::Ref<IZylDBServices> GetDBServices() override { return services_; }
    bool queryInterface(const zyl::Guid& iid, void** out) override {
        return zyl::answerInterfaces<IZYLObjectViewerBrowser>(this, iid, out)
               || zyl::InterfacedObject::queryInterface(iid, out);
    }

    QStringList steps;

private:
    zyl::Ref<IZylDBServices> services_;
    bool* freed_;
};

class CountingFrame : public TZylObjectViewerFrame {
public:
    using TZylObjectViewerFrame::TZylObjectViewerFrame;
    int browserChanges = 0;

protected:
    void BrowserChanged() override { ++browserChanges; }
};

// A common-base viewer whose clock the test moves and whose loads it counts.
class TestViewer : public TZylCommonBasicObjectViewer {
public:
    using TZylCommonBasicObjectViewer::TZylCommonBasicObjectViewer;
    QStringList loads;
    // A null time until a test sets it; the tests that call IsModified set it first.
    QDateTime now;

    // Loads nothing and logs the id that is current at that moment. ShowObject must therefore have
    // switched the id before it loads, or the log would show the old one.
    void LoadObject() override { loads << CurrentObjectID(); }
    QString GetNewObjectId() override { return QStringLiteral("ny"); }

protected:
    QDateTime CurrentTime() const override { return now; }
};

// A temporary table plays the part of the object's data: an uncommitted insert is the change a
// viewer finds, a committed row is a save.
class ObjectViewerFrame : public metatest::ControllerTest {
protected:
    void SetUp() override {
        makeControllers(1);
        metaController->SetActive(true);
        // A temporary table of the session: the test commits without touching shared data.
        // Its deferred key lets a commit fail.
        session->execute(QStringLiteral("create temp table endring (id integer unique deferrable initially deferred)"));
        // The table itself must be committed; otherwise the first rollback in a test would undo
        // its creation as well.
        session->commit();
        services = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
    }
    // The services were built on a bare pointer to the session, so the fixture lets go of them
    // before the base class tears down.
    void TearDown() override {
        services.reset();
        ControllerTest::TearDown();
    }

    // The viewer belongs to `owner`, so callers do not delete it. Its browser hands out the
    // fixture's services, which puts the viewer on the same session, and in the same transaction,
    // as change() and saved().
    TestViewer* makeViewer() {
        auto* viewer = new TestViewer(owner.get(), metaController, 101);
        viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new TestBrowser(services)));
        return viewer;
    }
    // Leaves the insert uncommitted, which is what the viewer sees as a change. Calling it twice
    // with the same id is accepted here and fails at the commit, because the unique key is
    // deferred.
    void change(int id = 1) { session->execute(QStringLiteral("insert into endring values (%1)").arg(id)); }
    // Counts what the session itself sees, open changes included. To count committed rows only, a
    // test must roll back first.
    qlonglong saved() {
        return session->execute(QStringLiteral("select count(*) from endring")).value(0, 0).toLongLong();
    }

    zyl::Ref<IZylDBServices> services;
};

TEST_F(ObjectViewerFrame, FramesUnderOneOwnerAreNumberedInCreationOrder) {
    auto frames = std::make_unique<QObject>();
    // The counter is global and may already have run, so names are checked relative to its value
    // here: with 7 before, the frames end in 8, 9 and 10. The common-base viewer draws from the
    // same counter although its name has another prefix.
    const int before = ViewerFrameCounter;
    auto* first = new TZylObjectViewerFrame(frames.get(), metaController, 101);
    auto* second = new TZylObjectViewerFrame(frames.get(), metaController, 101);
    auto* common = new TZylCommonBasicObjectViewer(frames.get(), metaController, 102);
    EXPECT_EQ(first->objectName(), QStringLiteral("ZylObjectViewerFrame%1").arg(before + 1));
    EXPECT_EQ(second->objectName(), QStringLiteral("ZylObjectViewerFrame%1").arg(before + 2));
    EXPECT_EQ(common->objectName(), QStringLiteral("ZylCommonBasicObjectViewer%1").arg(before + 3));
    EXPECT_EQ(first->Table()->TableID(), 101);
    EXPECT_EQ(common->TableID(), 102);
    EXPECT_FALSE(common->Connected());
    EXPECT_TRUE(common->CurrentObjectID().isEmpty());

    // A non-widget owner frees its frames all the same.
    QPointer<TZylObjectViewerFrame> watched(first);
    // Deletes the frames as children of the owner. The plain pointers dangle from here on; only
    // the QPointer may still be looked at.
    frames.reset();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(ObjectViewerFrame, CreationWithoutControllerOrForAnUnknownTableFailsItsAssertion) {
    for (const auto& [controller, tableId] :
         std::vector<std::pair<TZYL_MetaController*, int>>{{nullptr, 101}, {metaController, 999999}}) {
        const int before = ViewerFrameCounter;
        // The init captures are needed because a C++17 lambda cannot capture structured bindings
        // directly.
        EXPECT_TRUE(messageOf([&, controller = controller, tableId = tableId] {
                        new TZylObjectViewerFrame(owner.get(), controller, tableId);
                    })
                        .startsWith(QStringLiteral("Assertion failure")))
            << tableId;
        // A failed creation may use up one number or none; the test accepts either.
        EXPECT_LE(ViewerFrameCounter, before + 1);
    }
}

TEST_F(ObjectViewerFrame, AnEmptyBrowserReleasesTheOldOneWithoutBrowserChanged) {
    auto* frame = new CountingFrame(owner.get(), metaController, 101);
    EXPECT_TRUE(messageOf([&] { frame->BrowseNext(); }).startsWith(QStringLiteral("Assertion failure")));
    EXPECT_FALSE(frame->GetDBServices());

    bool freed = false;
    // The raw pointer is good only while the frame holds the browser, so `steps` is read before
    // the browser is taken away.
    auto* browser = new TestBrowser(services, &freed);
    static_cast<IZYLObjectViewer*>(frame)->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(browser));
    EXPECT_EQ(frame->browserChanges, 1);
    EXPECT_EQ(frame->GetDBServices().get(), services.get());
    EXPECT_TRUE(frame->BrowseNext());
    EXPECT_FALSE(frame->BrowsePrevious());
    // Called without an argument, both steps pass skipSameObject as false, which is logged as 0.
    EXPECT_EQ(browser->steps, QStringList({"next 0", "previous 0"}));

    // Clearing drops the last reference, which sets `freed` through the destructor, while the
    // count of changes stays at 1.
    frame->SetBrowser({});
    EXPECT_EQ(frame->browserChanges, 1);
    EXPECT_TRUE(freed);
    EXPECT_FALSE(frame->GetBrowser());
}

TEST_F(ObjectViewerFrame, TheBaseFrameOnlyAnnouncesObjectsAndCannotStartOne) {
    auto* frame = new TZylObjectViewerFrame(owner.get(), metaController, 101);
    testsupport::MessageRecorder recorder;
    frame->ShowObject(QStringLiteral("42"), {});
    EXPECT_EQ(recorder.texts(), QStringList({"Skal vise objekt: 42, men vieweren er ikke ferdig ennå."}));
    EXPECT_EQ(messageOf([&] { frame->ClearObject(true); }),
              QStringLiteral("ClearObject er ikke implemntert for denne fremviser"));
    TCloseAction action = caFree;
    frame->CloseQuery(action);
    EXPECT_EQ(action, caFree);
    bool allow = true;
    zyl::queryInterface<IZYLObjectViewerActivation>(static_cast<IZYLObjectViewer*>(frame))->CanDeactivate(allow);
    EXPECT_TRUE(allow);
}

TEST_F(ObjectViewerFrame, BrowserServicesReachTheViewersOwnDatasets) {
    auto* viewer = new TestViewer(owner.get(), metaController, 101);
    // Created before the browser is set, so the session has to be handed to datasets that already
    // hang under the viewer.
    auto* dataSet = new platform::DataSet(viewer);
    viewer->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new TestBrowser(services)));
    EXPECT_TRUE(viewer->Connected());
    EXPECT_EQ(dataSet->session(), session.get());
}

// Leaving a shown object: what the user is asked and answers, and what becomes of the
// change and of the object shown.
struct LeaveCase {
    const char* name;
    bool pendingChange;
    const char* answer;        // the button pressed, "" when no question is expected
    bool clearInstead;         // ClearObject(false) instead of ShowObject("5")
    const char* idAfter;
    // Rows left after a rollback, thus committed ones: 1 only if the change was saved.
    qlonglong savedAfter;
    bool aborts;
};

class LeavingAnObject : public ObjectViewerFrame, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingAnObject, AsksOnlyWhenChangedAndKeepsTheObjectWhenCancelled) {
    const LeaveCase& c = GetParam();
    TestViewer* viewer = makeViewer();
    testsupport::MessageRecorder recorder;
    viewer->ShowObject(QStringLiteral("4"), {});
    if (c.pendingChange)
        change();
    // The answer must be queued beforehand, as the question comes up inside the call below. An
    // empty answer queues nothing.
    if (*c.answer)
        recorder.answerNext(QString::fromUtf8(c.answer));

    const QString raised = messageOf([&] {
        if (c.clearInstead)
            viewer->ClearObject(false);
        else
            viewer->ShowObject(QStringLiteral("5"), {});
    });

    EXPECT_EQ(recorder.texts(), *c.answer ? QStringList({"Objektet er endret. Vil du lagre endringer?"}) : QStringList());
    EXPECT_EQ(raised, c.aborts ? QStringLiteral("Operasjon avbrutt.") : QStringLiteral("<nothing raised>"));
    EXPECT_EQ(viewer->CurrentObjectID(), QString::fromUtf8(c.idAfter));
    // The first load is object 4. Leaving adds one more, also for ClearObject(false), which loads
    // with an empty id; only the cancelled case stays at one.
    EXPECT_EQ(viewer->loads.size(), c.aborts ? 1 : 2);
    // Without this the cancelled case would count its own open insert and give 1 instead of 0.
    session->rollback();
    EXPECT_EQ(saved(), c.savedAfter);
    EXPECT_FALSE(viewer->CurrentArgument());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeavingAnObject,
    ::testing::Values(LeaveCase{"unchanged", false, "", false, "5", 0, false},
                      LeaveCase{"saved", true, "&Lagre", false, "5", 1, false},
                      LeaveCase{"discarded", true, "&Forkast", false, "5", 0, false},
                      LeaveCase{"cancelled", true, "&Avbryt", false, "4", 0, true},
                      LeaveCase{"cleared_after_saving", true, "&Lagre", true, "", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A second request to leave the object while the question is open (as a row change's
// timer or a double-click reaches the viewer from the box's event loop) asks nothing:
// it is aborted, and the open question's answer decides.
TEST_F(ObjectViewerFrame, ARequestWhileTheQuestionIsOpenAsksNoSecondQuestion) {
    TestViewer* viewer = makeViewer();
    testsupport::MessageRecorder recorder;
    viewer->ShowObject(QStringLiteral("4"), {});
    change();
    QStringList questions;
    QString nested;
    // Declared before it is assigned because the hook refers to it: requests the hook does not
    // handle are passed on to the one that was there before.
    ZylMessageHook previous;
    previous = ZylSetMessageHook([&](const ZylMessageRequest& request) {
        // The save question has three buttons (save, discard, cancel); a message with fewer goes
        // on to the previous hook.
        if (request.buttonCaptions.size() < 3)
            return previous(request);
        questions << request.text;
        // The second request is made from inside the open question, and only for the first one: if
        // a second question did appear, it would be recorded and answered instead of nesting
        // without end.
        if (questions.size() == 1)
            nested = messageOf([&] { viewer->ShowObject(QStringLiteral("3"), {}); });
        return testsupport::buttonIndex(request, QStringLiteral("Forkast"));
    });
    const QString raised = messageOf([&] { viewer->ShowObject(QStringLiteral("5"), {}); });
    // The hook captures locals by reference, so it must be taken out before they go.
    ZylSetMessageHook(previous);

    EXPECT_EQ(questions, QStringList({"Objektet er endret. Vil du lagre endringer?"}));
    EXPECT_EQ(nested, QStringLiteral("Operasjon avbrutt."));
    EXPECT_EQ(raised, QStringLiteral("<nothing raised>"));
    EXPECT_EQ(viewer->CurrentObjectID(), QStringLiteral("5"));
    EXPECT_EQ(viewer->loads, QStringList({"4", "5"}));
    // No rollback comes first: the discard has already undone the insert, and one still open would
    // be counted here.
    EXPECT_EQ(saved(), 0);
}

TEST_F(ObjectViewerFrame, TheFirstObjectAndANewObjectLoadWithoutQuestions) {
    testsupport::MessageRecorder recorder;
    // No browser yet: nothing could be saved, so leaving asks nothing.
    auto* viewer = new TestViewer(owner.get(), metaController, 101);
    viewer->ShowObject(QStringLiteral("1"), TZYLObjectViewerArgument::Create());
    viewer->ShowObject(QStringLiteral("2"), {});
    viewer->ClearObject(true);
    EXPECT_EQ(viewer->loads, QStringList({"1", "2", "ny"}));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(ObjectViewerFrame, ReloadDiscardsChangesWithoutAsking) {
    TestViewer* viewer = makeViewer();
    testsupport::MessageRecorder recorder;
    viewer->ShowObject(QStringLiteral("4"), {});
    change();
    viewer->ReloadObject();
    EXPECT_EQ(viewer->loads, QStringList({"4", "4"}));
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(saved(), 0);
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(ObjectViewerFrame, TheModifiedCheckAsksTheDatabaseOnlyAfterMoreThanTheInterval) {
    TestViewer* viewer = makeViewer();
    // Well past the creation time: this call checks, finds nothing and starts the interval.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(60);
    viewer->now = start;
    EXPECT_FALSE(viewer->IsModified());
    change();
    // (milliseconds after that check, expected answer): the cached false holds through
    // exactly 2000 ms; the first later call sees the change and is then cached in turn.
    const std::vector<std::pair<int, bool>> steps{{0, false}, {1999, false}, {2000, false}, {2001, true}};
    for (const auto& [ms, expected] : steps) {
        viewer->now = start.addMSecs(ms);
        EXPECT_EQ(viewer->IsModified(), expected) << ms;
    }
    // Undone behind the viewer's back. It last checked at 2001 ms, so its true holds through 4001
    // and the next look at the database comes at 4002.
    session->rollback();
    viewer->now = start.addMSecs(4001);
    EXPECT_TRUE(viewer->IsModified()) << "cached until the next interval";
    viewer->now = start.addMSecs(4002);
    EXPECT_FALSE(viewer->IsModified());
}

// The viewer's unsaved work went with its connection, found by its own check or first
// met by another call on the session: told once, never saved, closing offers Ignore once;
// a viewer without work on the same session works on the new connection.
TEST_F(ObjectViewerFrame, ALostConnectionIsToldOnceAndThenNeverAskedAgain) {
    for (const bool anotherCallFirst : {false, true}) {
        SCOPED_TRACE(anotherCallFirst ? "another call meets the loss first" : "the viewer's check meets it");
        // A connection of its own, because its backend is killed below while the fixture's session
        // has to survive to do the killing.
        const std::unique_ptr<platform::Session> own = testsupport::connectedSession(session->logonUsername());
        own->execute(QStringLiteral("create temp table arbeid (id integer)"));
        own->commit();
        const zyl::Ref<IZylDBServices> ownServices(new TZYLDOADBServices(own.get(), false));
        auto* viewer = new TestViewer(owner.get(), metaController, 101);
        // Shares the connection but shows no object, so it has nothing to lose when the backend
        // ends.
        auto* idle = new TestViewer(owner.get(), metaController, 101);
        for (TestViewer* v : {viewer, idle})
            v->SetBrowser(zyl::Ref<IZYLObjectViewerBrowser>(new TestBrowser(ownServices)));
        viewer->ShowObject(QStringLiteral("4"), {});
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(60);
        viewer->now = start;
        own->execute(QStringLiteral("insert into arbeid values (1)"));
        EXPECT_TRUE(viewer->IsModified());

        const int pid = own->backendPid();
        // The second argument is a timeout in milliseconds: the call waits up to 10 seconds for
        // the backend to end, so the check after it does not race with a dying connection.
        session->execute(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid));
        EXPECT_FALSE(own->checkConnection());
        if (anotherCallFirst) {
            EXPECT_TRUE(metatest::messageOf([&] { own->execute(QStringLiteral("select 1")); }).contains(u"tapte"));
        }
        testsupport::MessageRecorder messages;
        // Past the interval each time: the first check finds the work gone.
        for (int i = 1; i <= 3; ++i) {
            // The checks come 10, 20 and 30 seconds after the cached answer, each well past the
            // 2-second interval, so the old true cannot hide the loss.
            viewer->now = start.addSecs(10 * i);
            EXPECT_FALSE(viewer->IsModified()) << i;
        }
        const QString lost = QStringLiteral("Er ikke koblet til databasen. Du kan ikke lenger lagre endringer i databasen");
        EXPECT_EQ(messages.texts(), QStringList{lost});
        EXPECT_FALSE(viewer->Connected());
        EXPECT_TRUE(viewer->ConnectionLost());

        // The viewer without work goes on, on the new connection.
        idle->now = start.addSecs(60);
        EXPECT_FALSE(idle->IsModified());
        EXPECT_TRUE(idle->Connected());
        EXPECT_EQ(own->execute(QStringLiteral("select 4")).value(0, 0).toInt(), 4);
        EXPECT_NE(own->backendPid(), pid);

        // A save is refused, and nothing is written.
        messages.answerNext(QStringLiteral("&Ignorer"));
        // The work is already gone with the old connection, so Commit must refuse and must not
        // leave a transaction open on the new one.
        viewer->Commit();
        EXPECT_TRUE(messages.texts().last().startsWith(u"Kan ikke lagre data.")) << messages.texts().join(u'|').toStdString();
        EXPECT_TRUE(messages.texts().last().contains(lost));
        EXPECT_FALSE(own->inTransaction());

        // Closing: "Kan ikke lukke objektet" once, where Ignore closes.
        const qsizetype before = messages.texts().size();
        messages.answerNext(QStringLiteral("&Ignorer"));
        TCloseAction action = caFree;
        viewer->CloseQuery(action);
        EXPECT_EQ(action, caFree);
        ASSERT_EQ(messages.texts().size(), before + 1);
        EXPECT_EQ(messages.texts().last(), QStringLiteral("Kan ikke lukke objektet. [%1]").arg(lost));
        // Ignore at closing settles the matter: moving on to another object asks nothing, and the
        // message count stays.
        viewer->ShowObject(QStringLiteral("5"), {});
        EXPECT_EQ(messages.texts().size(), before + 1);
        // The viewers live on under `owner`, but `own` ends with this iteration; without this they
        // would keep services that point at a destroyed session.
        for (TestViewer* v : {viewer, idle})
            v->SetBrowser({});
    }
}

// A commit the database refuses: Abort keeps the object, Ignore goes on unsaved.
struct FailedCommitCase {
    const char* name;
    const char* answer;
    bool viaCloseQuery;
    // Decided by the viewer only with viaCloseQuery; the other cases never pass the action on, so
    // it keeps its initial caFree.
    TCloseAction actionAfter;
    const char* idAfter;
};

class FailedCommit : public ObjectViewerFrame, public ::testing::WithParamInterface<FailedCommitCase> {};

TEST_P(FailedCommit, ShowsTheServersMessageAndFollowsTheAnswer) {
    const FailedCommitCase& c = GetParam();
    TestViewer* viewer = makeViewer();
    testsupport::MessageRecorder recorder;
    viewer->ShowObject(QStringLiteral("4"), {});
    change(1);
    change(1);
    // The order matters: the first answer goes to the save question, the second to the error
    // message that follows the refused commit.
    recorder.answerNext(QStringLiteral("&Lagre"));
    recorder.answerNext(QString::fromUtf8(c.answer));

    TCloseAction action = caFree;
    // ShowObject raises when the answer is Abort; messageOf takes the exception so that the checks
    // below still run.
    if (c.viaCloseQuery)
        viewer->CloseQuery(action);
    else
        messageOf([&] { viewer->ShowObject(QStringLiteral("5"), {}); });

    ASSERT_EQ(recorder.messages().size(), 2);
    EXPECT_TRUE(recorder.texts()[1].startsWith(QStringLiteral("Kan ikke lagre data. \r\nFeilmelding fra basen: \r\n[")))
        << recorder.texts()[1].toStdString();
    EXPECT_EQ(recorder.messages()[1].type, ZylMessageType::Error);
    EXPECT_EQ(action, c.actionAfter);
    EXPECT_EQ(viewer->CurrentObjectID(), QString::fromUtf8(c.idAfter));
}

// After Ignore, ShowObject goes on to "5", while closing leaves no current object, so the id is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedCommit,
    ::testing::Values(FailedCommitCase{"abort_keeps_object", "&Avbryt", false, caFree, "4"},
                      FailedCommitCase{"ignore_goes_on", "&Ignorer", false, caFree, "5"},
                      FailedCommitCase{"abort_refuses_closing", "&Avbryt", true, caNone, "4"},
                      FailedCommitCase{"ignore_closes", "&Ignorer", true, caFree, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectViewerFrame, CloseQueryWithNothingShownClosesWithoutDialogs) {
    TestViewer* viewer = makeViewer();
    testsupport::MessageRecorder recorder;
    // There is a change, but it belongs to no shown object, so closing must not ask about it.
    change();
    TCloseAction action = caFree;
    viewer->CloseQuery(action);
    EXPECT_EQ(action, caFree);
    EXPECT_TRUE(recorder.texts().isEmpty());
}

} // namespace
