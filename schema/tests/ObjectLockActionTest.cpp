// The lock action of one object against the demo slips (table 108, with lock columns)
// and articles (101, without): what it shows for each state of the row, the lock of two
// users on one slip, stale screens, and the periodic re-read.
#include "schema/Zyl_ObjectLockAction.h"

#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylImageList.h"
#include "platform/DatabaseError.h"
#include "platform/Query.h"
#include "schema/tests/MetaDataTestSupport.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/DemoIds.h"
#include "tests/support/Patience.h"

#include <QTest>

namespace {

using namespace demoids;


// The test images are filled with one colour, so a single pixel of a small rendering tells which
// image the action carries. An action without an icon gives 0, which is fully transparent and so
// equals neither of the two opaque colours below.
QRgb iconColour(const QAction& action) {
    return action.icon().isNull() ? 0 : action.icon().pixmap(4, 4).toImage().pixel(0, 0);
}

class ObjectLockAction : public metatest::ControllerTest {
protected:
    // Leaves the test with an active controller, a committed unlocked slip and two images. The
    // slip has to exist before any action is built, since the tests pass its id on.
    void SetUp() override {
        makeControllers(1);
        metaController->SetActive(true);
        // A statement that waits for a row lock then ends with an error after five seconds instead
        // of hanging the run. The commit matters: PostgreSQL takes back a plain SET when its
        // transaction is rolled back, and the tests do roll back.
        session->execute(QStringLiteral("set statement_timeout = '5s'"));
        session->commit();
        // A slip of the test's own, committed, so that other sessions see it.
        slip = session->execute(QStringLiteral("insert into zyl_demo_arkiv.setel (oppslag, \"logg#laast\") "
                                               "values ('låseprøve', 'N') returning setel_id"))
                   .value(0, 0)
                   .toString();
        session->commit();
        // The order fixes the indexes: green becomes 0, the unlocked image, and red becomes 1, the
        // locked one, as action() and the read test set them.
        images.Add(solid(Qt::green));
        images.Add(solid(Qt::red));
    }
    void TearDown() override {
        // Empty means that SetUp stopped before its insert gave an id, so there is no row to
        // remove.
        if (!slip.isEmpty()) {
            // Ends whatever the test left open. After a failed statement PostgreSQL refuses
            // everything in the same transaction, so the clean-up below could not run without
            // this.
            session->rollback();
            // A lock another user left is cleared first, as demo, a local administrator,
            // may: a held row is deleted by its holder alone.
            session->execute(QStringLiteral("update zyl_demo_arkiv.setel set \"logg#laast\" = 'N' "
                                            "where setel_id = %1 and \"logg#laast\" = 'J'").arg(slip));
            session->execute(QStringLiteral("delete from zyl_demo_arkiv.setel where setel_id = %1").arg(slip));
            session->commit();
        }
        // Comes last because the statements above still need the session.
        ControllerTest::TearDown();
    }

    static QImage solid(Qt::GlobalColor colour) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    // Builds an action the way a form would, with the object id last: setting the id is what
    // triggers the read, and by then the table and the database services are in place. An empty id
    // is the one the action has from the start, so it leads to no read.
    std::unique_ptr<TZylObjectLockAction> action(platform::Session* on, int table, const QString& id) {
        auto a = std::make_unique<TZylObjectLockAction>();
        a->SetImageList(&images);
        a->SetUnlockedImageIndex(0);
        a->SetLockedImageIndex(1);
        a->SetMetaController(metaController);
        a->SetTableId(table);
        a->SetDBServices(zyl::Ref<IZylDBServices>(new TZYLDOADBServices(on, false)));
        a->SetObjectId(id);
        return a;
    }

    // The slip's lock columns as "flag|locker|dated" through the session.
    QString lockOf(platform::Session& s) {
        // Nulls become "-", so a fresh slip reads "N|-|-" and one locked by demo "J|DEMO|dated".
        // The select runs in the transaction of the session passed in: the session that wrote a
        // lock sees it at once, another one only after the commit.
        const platform::PgResult r = s.execute(QStringLiteral(
            "select coalesce(\"logg#laast\", '-'), coalesce(\"logg#bruker\", '-'), \"logg#dato\" is not null "
            "from zyl_demo_arkiv.setel where setel_id = %1").arg(slip));
        return r.text(0, 0) + u'|' + r.text(0, 1) + u'|' + (r.value(0, 2).toBool() ? "dated" : "-");
    }

    // Puts all that the user can see into one string, so that one comparison covers it. The words
    // for enabled and checked bring their own leading space and vanish when they do not apply: a
    // disabled, unchecked action gives "visible Lås / Klikk for å låse objektet".
    static QString state(const QAction& a) {
        return QStringLiteral("%1%2%3 %4 / %5")
            .arg(a.isVisible() ? "visible" : "hidden", a.isEnabled() ? " enabled" : "", a.isChecked() ? " checked" : "",
                 a.toolTip(), a.statusTip());
    }

    // The actions get the address of this list. They are locals of the tests and so are destroyed
    // before the fixture and its list.
    TImageList images{16, 16};
    // The id as text, since it is both put into SQL and given to SetObjectId. It stays empty until
    // the insert has succeeded, which TearDown relies on.
    QString slip;
};

// ---------------------------------------------------------------- what a read shows

struct ReadCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int table;
    const char* id;        // %1: the test's slip
    const char* plant;     // run on the action's session first; %1: the slip
    const char* shown;     // state()
    QRgb icon;
    bool raises;
    const char* planter = nullptr;   // another login to run plant as, committed
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ObjectLockActionRead : public ObjectLockAction, public ::testing::WithParamInterface<ReadCase> {};

// Each case plants a state of the row, builds an action step by step and compares what it shows
// after the read. The action is not made by action() because OnRefresh must be hooked up first and
// SetObjectId alone must stand inside the try.
TEST_P(ObjectLockActionRead, ShowsTheRowsLock) {
    const ReadCase& c = GetParam();
    // A lock by another user has to be planted and committed in that user's own session. The other
    // plants stay uncommitted in the action's session, which sees its own changes, and the
    // rollback in TearDown removes them.
    if (c.planter) {
        const auto other = testsupport::connectedSession(QString::fromUtf8(c.planter));
        other->executeScript(QString::fromUtf8(c.plant).arg(slip));
        other->commit();
    } else if (*c.plant) {
        session->executeScript(QString::fromUtf8(c.plant).arg(slip));
    }
    int refreshes = 0;
    bool raised = false;
    auto a = std::make_unique<TZylObjectLockAction>();
    a->OnRefresh = [&](TZylObjectLockAction*) { ++refreshes; };
    a->SetImageList(&images);
    a->SetUnlockedImageIndex(0);
    a->SetLockedImageIndex(1);
    a->SetMetaController(metaController);
    a->SetTableId(c.table);
    a->SetDBServices(zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false)));
    // Counts from here on only what SetObjectId causes, whatever the setters above may have
    // announced.
    refreshes = 0;
    try {
        a->SetObjectId(QString::fromUtf8(c.id).arg(slip));
    } catch (const platform::Exception&) {
        raised = true;
    }
    EXPECT_EQ(raised, c.raises);
    EXPECT_EQ(state(*a), QString::fromUtf8(c.shown));
    EXPECT_EQ(iconColour(*a), c.icon);
    // Not after an error that propagated, nor for the id the action had already.
    EXPECT_EQ(refreshes, c.raises || !*c.id ? 0 : 1);
}

// The state with the lock on offer. The cases without a lockable row show the same texts but lack
// "enabled", so that word is what tells them apart.
const char kUnlocked[] = "visible enabled Lås / Klikk for å låse objektet";
// QColor::rgb gives an opaque value, here 0xff00ff00, the same form in which iconColour reads a
// pixel of the filled image.
const QRgb kGreen = QColor(Qt::green).rgb();
const QRgb kRed = QColor(Qt::red).rgb();

// The rows fall into groups. A lock of one's own stays enabled so that it can be undone, while
// another user's is checked but disabled. An id without a row and an unknown table disable the
// action without an error, and a table without lock columns hides it. Only an id that is no number
// raises; with slip 12 the last one becomes "12' or '1'='1", which must fail as a whole and not
// match every row.
INSTANTIATE_TEST_SUITE_P(
    States, ObjectLockActionRead,
    ::testing::Values(
        ReadCase{"NoObject", kSlipTable, "-1", "", "visible Lås / Klikk for å låse objektet", kGreen, false},
        ReadCase{"EmptyObject", kSlipTable, "", "", "visible Lås / Klikk for å låse objektet", kGreen, false},
        ReadCase{"Unlocked", kSlipTable, "%1", "", kUnlocked, kGreen, false},
        ReadCase{"NullFlag", kSlipTable, "%1",
                 "update zyl_demo_arkiv.setel set \"logg#laast\" = null where setel_id = %1", kUnlocked, kGreen, false},
        ReadCase{"LockedByMe", kSlipTable, "%1",
                 "update zyl_demo_arkiv.setel set \"logg#laast\" = 'J' where setel_id = %1",
                 "visible enabled checked Objektet er låst av DEMO / Objektet er låst av DEMO", kRed, false},
        ReadCase{"LockedByAnother", kSlipTable, "%1",
                 "update zyl_demo_arkiv.setel set \"logg#laast\" = 'J' where setel_id = %1",
                 "visible checked Objektet er låst av ZYLTEST / Objektet er låst av ZYLTEST", kRed, false, "zyltest"},
        ReadCase{"MissingRow", kSlipTable, "%1",
                 "delete from zyl_demo_arkiv.setel where setel_id = %1", "visible Lås / Klikk for å låse objektet", kGreen,
                 false},
        ReadCase{"TableWithoutLockColumns", kArticleTable, "1", "", "hidden Lås / Klikk for å låse objektet", kGreen, false},
        ReadCase{"UnknownTable", 99999, "1", "", "visible Lås / Klikk for å låse objektet", kGreen, false},
        ReadCase{"NotANumber", kSlipTable, "x", "", "visible Lås / Klikk for å låse objektet", kGreen, true},
        ReadCase{"SqlInTheId", kSlipTable, "%1' or '1'='1", "", "visible Lås / Klikk for å låse objektet", kGreen, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A form may set the same values over and over, so a setter given the value it has must neither
// read nor announce a refresh.
TEST_F(ObjectLockAction, UnchangedSettersSendNothing) {
    auto a = action(session.get(), kSlipTable, slip);
    int refreshes = 0;
    a->OnRefresh = [&](TZylObjectLockAction*) { ++refreshes; };
    session->logOff();   // any statement would raise now
    a->SetMetaController(metaController);
    a->SetTableId(kSlipTable);
    a->SetObjectId(slip);
    EXPECT_EQ(refreshes, 0);
    // The counter-check: a new id does send a statement, so the silence above comes from the
    // unchanged values and not from a session that still answers.
    EXPECT_THROW(a->SetObjectId(QStringLiteral("1")), platform::Exception);
    // TearDown needs the session to delete the slip.
    session->logOn();
}

// ---------------------------------------------------------------- the lock read with the object

// A viewer's own select brings the lock: the action shows what that select read and
// sends nothing (the session is logged off, so any statement would raise).
TEST_F(ObjectLockAction, ReadWithTheObjectsOwnSelectSendsNothing) {
    struct Case {
        const char* name;
        const char* id;
        const char* where;   // the select's condition: whether it finds its row
        const char* flag;
        const char* locker;
        const char* shown;
    };
    // The third case names a locker although the flag is N, which shows that the flag alone
    // decides. The last two carry a lock that must not be shown, because the select found no row
    // or the id stands for no object.
    const Case cases[] = {
        {"locked by another", "%1", "true", "J", "KARI", "visible checked Objektet er låst av KARI / Objektet er låst av KARI"},
        {"locked by me", "%1", "true", "J", "DEMO",
         "visible enabled checked Objektet er låst av DEMO / Objektet er låst av DEMO"},
        {"unlocked", "%1", "true", "N", "KARI", kUnlocked},
        {"no row", "%1", "false", "J", "KARI", "visible Lås / Klikk for å låse objektet"},
        {"no object", "-1", "true", "J", "KARI", "visible Lås / Klikk for å låse objektet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Query query;
        query.setSession(session.get());
        // The select returns constants under the names of the lock columns. The real slip is
        // unlocked, so a lock on the screen can only have come from this query.
        query.setSql(QStringLiteral("select '%1'::varchar as \"logg#laast\", '%2'::varchar as \"logg#bruker\", "
                                    "localtimestamp(0) as \"logg#dato\" where %3")
                         .arg(QLatin1String(c.flag), QLatin1String(c.locker), QLatin1String(c.where)));
        query.execute();
        // Built without an object while the session is still on, so that SetObjectRead below is
        // the first to give it one.
        auto a = action(session.get(), kSlipTable, QString());
        qint64 now = 50'000;
        a->SetClock([&] { return now; });
        a->SetAutoRefreshInterval(1000);
        int refreshes = 0;
        a->OnRefresh = [&](TZylObjectLockAction*) { ++refreshes; };
        session->logOff();
        const QString id = QString::fromLatin1(c.id);
        // Only an id with a place marker gets the slip; "-1" goes through as it is.
        a->SetObjectRead(id.contains(u'%') ? id.arg(slip) : id, query);
        EXPECT_EQ(refreshes, 1);
        EXPECT_EQ(state(*a), QString::fromUtf8(c.shown));
        // Read at 50000 with an interval of 1000, the lock is due again at 51000. At 50999 Update
        // must leave it alone, and would fail on the closed session if it did not.
        now += 999;   // the periodic re-read counts from the select
        a->Update();
        EXPECT_EQ(refreshes, 1);
        // The next round runs its own select, and TearDown needs the session too.
        session->logOn();
    }
}

// ---------------------------------------------------------------- two users lock one slip

TEST_F(ObjectLockAction, TwoUsersLockOneSlip) {
    // Two sessions of the same login: one acts as zyltest, while the reader stands outside both
    // users' transactions and so shows only what has been committed.
    auto other = testsupport::connectedSession(QStringLiteral("zyltest"));
    auto reader = testsupport::connectedSession(QStringLiteral("zyltest"));
    for (platform::Session* s : {other.get(), reader.get()}) {
        s->execute(QStringLiteral("set statement_timeout = '5s'"));
        s->commit();
    }
    // Each user gets a second action that is read now and then left behind. They play the screens
    // that still show an old state when the row has changed.
    auto demo = action(session.get(), kSlipTable, slip);
    auto demoStale = action(session.get(), kSlipTable, slip);
    auto test = action(other.get(), kSlipTable, slip);
    auto testStale = action(other.get(), kSlipTable, slip);

    // 1. Both see the slip unlocked.
    EXPECT_EQ(state(*demo), kUnlocked);
    EXPECT_EQ(state(*test), kUnlocked);

    // 2. demo locks: written in demo's transaction only.
    demo->Execute();
    EXPECT_EQ(lockOf(*session), "J|DEMO|dated");
    EXPECT_EQ(lockOf(*reader), "N|-|-");
    EXPECT_EQ(state(*demo), "visible enabled checked Objektet er låst av DEMO / Objektet er låst av DEMO");
    // Even a fresh read cannot warn zyltest here, since demo's lock is not committed yet. Only the
    // attempt in the next step meets it.
    test->Refresh();
    EXPECT_EQ(state(*test), kUnlocked);

    // 3. zyltest locks before demo commits: refused at once; its own work stays.
    other->execute(QStringLiteral("create temp table egen_endring (id int)"));
    other->execute(QStringLiteral("insert into egen_endring values (1)"));
    try {
        test->Execute();
        ADD_FAILURE() << "the lock of a row demo holds was not refused";
    } catch (const platform::DatabaseError& e) {
        // The state PostgreSQL gives when a lock is not available. Had the statement waited
        // instead, statement_timeout would have ended it with 57014.
        EXPECT_EQ(e.sqlState(), "55P03");
        EXPECT_EQ(e.errorCode(), 54);
        EXPECT_TRUE(e.message().contains("could not obtain lock")) << e.message().toStdString();
    }
    EXPECT_FALSE(test->isEnabled());
    // An error normally makes the rest of a PostgreSQL transaction unusable. That this count runs
    // and finds the row shows that the refusal was confined to the lock attempt.
    EXPECT_EQ(other->execute(QStringLiteral("select count(*) from egen_endring")).value(0, 0).toInt(), 1);
    other->rollback();

    // 4. demo commits: zyltest reads the lock as demo's.
    session->commit();
    EXPECT_EQ(lockOf(*reader), "J|DEMO|dated");
    reader->rollback();
    test->Refresh();
    EXPECT_EQ(state(*test), "visible checked Objektet er låst av DEMO / Objektet er låst av DEMO");

    // 5. zyltest's stale action still offers the lock; the server refuses it.
    EXPECT_EQ(state(*testStale), kUnlocked);
    try {
        testStale->Execute();
        ADD_FAILURE() << "a lock over a stale screen was not refused";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), "55P03");
        // Same SQL state as in step 3, but the text now names the holder: the refusal comes from
        // the lock stored in the row, no longer from an open transaction.
        EXPECT_TRUE(e.message().contains("Objektet er låst av DEMO")) << e.message().toStdString();
    }
    EXPECT_FALSE(testStale->isEnabled());
    // In step 3 the transaction held zyltest's own work and had to be kept. Here there is none,
    // and the refused lock must not leave a transaction open.
    EXPECT_FALSE(other->inTransaction());
    other->rollback();

    // 6. demo unlocks; its stale action was read while it held the lock.
    demoStale->Refresh();
    QStringList events;
    demo->BeforeUnLock = [&](TZylObjectLockAction*) { events << "before " + lockOf(*session); };
    demo->AfterUnLock = [&](TZylObjectLockAction*) { events << "after " + lockOf(*session); };
    demo->OnRefresh = [&](TZylObjectLockAction*) { events << "refresh"; };
    demo->Execute();
    // The first handler still finds the row locked and the second finds it unlocked, and the
    // refresh comes after both. Unlocking changes only the flag: locker and date stay as a trace
    // of the last lock.
    EXPECT_EQ(events, QStringList({"before J|DEMO|dated", "after N|DEMO|dated", "refresh"}));
    EXPECT_EQ(state(*demo), kUnlocked);
    session->commit();

    // 7. zyltest locks and commits; demo's stale unlock is refused and the lock stays.
    test->Refresh();
    test->Execute();
    other->commit();
    EXPECT_EQ(state(*demoStale), "visible enabled checked Objektet er låst av DEMO / Objektet er låst av DEMO");
    try {
        demoStale->Execute();
        ADD_FAILURE() << "an unlock over a stale screen was not refused";
    } catch (const platform::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), "55P03");
        EXPECT_TRUE(e.message().contains("Objektet er låst av ZYLTEST")) << e.message().toStdString();
    }
    EXPECT_EQ(lockOf(*reader), "J|ZYLTEST|dated");
    reader->rollback();

    // A user may set again the lock he holds; a rollback, or the session's end, undoes it.
    test->Refresh();
    ASSERT_TRUE(test->isEnabled() && test->isChecked());
    test->Execute();   // unlock
    test->Execute();   // and lock again
    EXPECT_EQ(lockOf(*other), "J|ZYLTEST|dated");
    // Takes back both the unlock and the new lock, so the reader finds the lock committed in step
    // 7.
    other->rollback();
    EXPECT_EQ(lockOf(*reader), "J|ZYLTEST|dated");
    reader->rollback();
    session->execute(QStringLiteral("update zyl_demo_arkiv.setel set \"logg#laast\" = 'N' where setel_id = %1").arg(slip));
    session->commit();
    // The action must learn that demo cleared the lock, otherwise Execute would be taken as an
    // unlock.
    test->Refresh();
    test->Execute();
    other.reset();
    // The lock that was never committed went with its session. The name is still ZYLTEST because
    // clearing the flag had left the earlier locker in place.
    EXPECT_EQ(lockOf(*reader), "N|ZYLTEST|dated");
}

// ---------------------------------------------------------------- the periodic re-read

TEST_F(ObjectLockAction, UpdateReadsAgainOnlyWhenTheIntervalHasPassed) {
    auto a = action(session.get(), kSlipTable, slip);
    qint64 now = 10'000;
    // The action takes its time from the test, so the exact limits can be tried without waiting.
    a->SetClock([&] { return now; });
    QStringList calls;
    a->OnRefresh = [&](TZylObjectLockAction*) { calls << QStringLiteral("refresh %1").arg(now); };
    a->OnUpdate = [&](TZylObjectLockAction*) { calls << QStringLiteral("update %1").arg(now); };

    EXPECT_TRUE(a->Update());   // interval -1: never
    a->SetAutoRefreshInterval(5000);
    // With an interval of 5000 the read at 10000 is followed by one at 15000 and one at 20000.
    // 14999 is one too early, and 19000 is only 4000 after the last read.
    for (const qint64 t : {10'000, 12'000, 14'999, 15'000, 19'000, 20'000}) {
        now = t;
        EXPECT_TRUE(a->Update());
    }
    // A hidden action is left alone: at 40000 a read is long overdue, yet Update answers false and
    // neither handler is called.
    a->setVisible(false);
    now = 40'000;
    EXPECT_FALSE(a->Update());
    // Where a read is due, its refresh comes before the update of the same moment, so an OnUpdate
    // handler sees the new state.
    EXPECT_EQ(calls, QStringList({"update 10000", "refresh 10000", "update 10000", "update 12000", "update 14999",
                                  "refresh 15000", "update 15000", "update 19000", "refresh 20000", "update 20000"}));
}

// Nobody calls Update here; the reads come from the event loop that qWaitFor runs. Waiting for two
// shows that the timer repeats.
TEST_F(ObjectLockAction, OwnTimerReadsAgain) {
    auto a = action(session.get(), kSlipTable, slip);
    int refreshes = 0;
    a->OnRefresh = [&](TZylObjectLockAction*) { ++refreshes; };
    a->SetAutoRefreshInterval(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes >= 2; }, testsupport::kPatienceMs));
}

TEST_F(ObjectLockAction, FailingAutomaticReadIsShownOnceUntilItSucceedsOrTheObjectChanges) {
    auto a = action(session.get(), kSlipTable, slip);
    qint64 now = 0;
    // Each look at the clock moves it 1000 on, twice the interval, so every Update below finds a
    // read due.
    a->SetClock([&] { return now += 1000; });
    a->SetAutoRefreshInterval(500);
    testsupport::MessageRecorder recorder;

    session->logOff();
    a->Update();
    a->Update();
    // Two failed reads gave one message. Without this rule a lost connection would open a new one
    // at every interval.
    EXPECT_EQ(recorder.messages().size(), 1);
    EXPECT_FALSE(a->isEnabled());
    // A read that the caller asks for raises to the caller and adds no message, as the count of 2
    // further down confirms.
    EXPECT_THROW(a->Refresh(), platform::Exception);   // asked for: raises
    session->logOn();
    // A successful read enables the action again and ends the silence, so the next failure is
    // shown as a new one.
    a->Update();   // succeeds
    EXPECT_TRUE(a->isEnabled());
    session->logOff();
    a->Update();
    EXPECT_EQ(recorder.messages().size(), 2);
    // The error goes to the caller, but the object has changed, so of the two automatic reads that
    // follow the first is shown and the second is not: 2 becomes 3.
    EXPECT_THROW(a->SetObjectId(QStringLiteral("1")), platform::Exception);
    a->Update();
    a->Update();
    EXPECT_EQ(recorder.messages().size(), 3);
    session->logOn();
}

} // namespace
