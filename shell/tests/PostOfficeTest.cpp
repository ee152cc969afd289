// The post office: registration, filters and delivery in memory, receivers that
// (un)register during a delivery, the reading of alert texts, and a notice that comes
// from the database through the data module's alert listener.
#include "foundation/ZYL_Errors.h"
#include "platform/Event.h"
#include "platform/Exception.h"
#include "platform/Session.h"
#include "shell/DataModules/ZYLF_DMain.h"
#include "shell/Units/ZYL_PostOffice.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"
#include "tests/support/Patience.h"

#include <QTest>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <functional>
#include <tuple>

namespace {

using Notice = std::tuple<QString, int, int, QString, int, bool>;   // mailbox, object, table, text, op, ex

// Notes every delivery in a list the test owns. Mailboxes of one test share the list, so its order
// is also the order of delivery among them. The list is held by reference and must outlive the
// mailbox.
class RecordingMailbox final : public zyl::InterfacedObject, public IZYLMailbox {
public:
    RecordingMailbox(QString name, QList<Notice>& notices) : name_(std::move(name)), notices_(notices) {}
    void Deliver(IZYLMailbox* mailbox, int objectId, int tableId, const QString& text,
                 TZylDBOperation operation) override {
        record(mailbox, objectId, tableId, text, operation, false);
    }
    void DeliverEx(IZYLMailbox* mailbox, int objectId, int tableId, const QString& text,
                   TZylDBOperation operation) override {
        record(mailbox, objectId, tableId, text, operation, true);
    }
    bool queryInterface(const zyl::Guid& iid, void** out) override { return InterfacedObject::queryInterface(iid, out); }

    // Runs inside the delivery, after the notice is noted, so a test can change registrations in
    // the middle of a post. It is empty unless a test sets it, and calling an empty std::function
    // would throw.
    std::function<void()> onDeliver;

private:
    void record(IZYLMailbox* mailbox, int objectId, int tableId, const QString& text, TZylDBOperation operation,
                bool ex) {
        // The office must hand each receiver itself as the first argument. The class has two
        // bases, so the cast compares the address of its IZYLMailbox part.
        EXPECT_EQ(mailbox, static_cast<IZYLMailbox*>(this));
        // The operation is kept as its number; the cases below expect 0 for insert, 1 for update
        // and 2 for delete.
        notices_.append({name_, objectId, tableId, text, int(operation), ex});
        if (onDeliver)
            onDeliver();
    }
    QString name_;
    QList<Notice>& notices_;
};

class PostOfficeTest : public ::testing::Test {
protected:
    zyl::Ref<RecordingMailbox> mailbox(const QString& name) {
        return zyl::Ref<RecordingMailbox>(new RecordingMailbox(name, notices));
    }
    // Members are destroyed in reverse order, so the list outlives the office and mailboxes still
    // registered there when a test ends.
    QList<Notice> notices;
    zyl::Ref<IZYLPostOfficeEx> office{new TZYLPostOffice};
};

TEST_F(PostOfficeTest, DeliversToTheTablesMailboxesThroughTheirFilters) {
    auto a = mailbox("a"), b = mailbox("b"), c = mailbox("c");
    // A filter compares without regard to letter case: "A" takes the text "a" but not "B".
    // Register sets no filter, so b takes both.
    office->RegisterText(a, 5, "A");
    office->Register(b, 5);
    office->Register(b, 5);   // twice: delivered once
    office->Register(c, 6);
    struct Case { int table; QString text; bool ex; QList<Notice> expected; };
    const Case cases[] = {
        {5, "a", false, {{"a", 1, 5, "a", 1, false}, {"b", 1, 5, "a", 1, false}}},
        {5, "B", true, {{"b", 1, 5, "B", 1, true}}},
        {6, "", false, {{"c", 1, 6, "", 1, false}}},
        {7, "a", false, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.text.toStdString());
        notices.clear();
        // PostEx must arrive through DeliverEx and Post through Deliver; the last field of the
        // notice tells which one was called.
        if (t.ex)
            office->PostEx(1, t.table, t.text, TZylDBOperation::Update);
        else
            office->Post(1, t.table, t.text, TZylDBOperation::Update);
        EXPECT_EQ(notices, t.expected);
    }
    // Unregistering empties table 6's entry; an unknown mailbox changes nothing.
    office->Unregister(c);
    office->Unregister(mailbox("unknown"));
    office->ReservedOperation();
    notices.clear();
    office->Post(1, 6, "", TZylDBOperation::Delete);
    // Table 5 still serves a and b, so neither c's removal nor the calls after it touched another
    // table's registrations.
    office->Post(2, 5, "a", TZylDBOperation::Insert);
    EXPECT_EQ(notices, (QList<Notice>{{"a", 2, 5, "a", 0, false}, {"b", 2, 5, "a", 0, false}}));
}

TEST_F(PostOfficeTest, ReceiversMayUnregisterAndRegisterDuringADelivery) {
    auto a = mailbox("a"), b = mailbox("b"), c = mailbox("c"), d = mailbox("d");
    for (const auto& m : {a, b, c})
        office->Register(m, 5);
    // a takes itself and b away; c registers d. Neither b nor d gets this notice; c does.
    a->onDeliver = [&] {
        // The office may drop its reference to a while a's own hook is running; the test's local
        // reference keeps the mailbox alive until the hook returns.
        office->Unregister(a);
        office->Unregister(b);
        office->Register(d, 5);
    };
    office->Post(1, 5, "", TZylDBOperation::Update);
    EXPECT_EQ(notices, (QList<Notice>{{"a", 1, 5, "", 1, false}, {"c", 1, 5, "", 1, false}}));
    notices.clear();
    // This post goes by the changed registrations: c, then d, which was added last. Since a is
    // gone, its hook does not run and d is not registered a second time.
    office->Post(2, 5, "", TZylDBOperation::Update);
    EXPECT_EQ(notices, (QList<Notice>{{"c", 2, 5, "", 1, false}, {"d", 2, 5, "", 1, false}}));
}

// An empty reference is refused at registration, with or without a filter, so the mistake shows at
// the caller and not at a later delivery.
TEST_F(PostOfficeTest, ANilMailboxFailsTheAssertion) {
    EXPECT_THROW(office->Register({}, 5), platform::EAssertionFailed);
    EXPECT_THROW(office->RegisterText({}, 5, "x"), platform::EAssertionFailed);
}

TEST_F(PostOfficeTest, AlertTextsArePostedIgnoredOrRefused) {
    auto a = mailbox("a");
    office->Register(a, 42);
    struct Case { QString text; QList<Notice> posted; QString error; };
    // The parts are object, operation, table and text: "17#update#42#x" becomes object 17, table
    // 42, text "x", operation 1. The operation's letter case does not matter, and spaces in the
    // text are kept. An empty last part gives neither notice nor error, while a bad number or
    // operation throws with the offending part in the message.
    const Case cases[] = {
        {"17#update#42#x", {{"a", 17, 42, "x", 1, true}}, {}},
        {"3#INSERT#42#y", {{"a", 3, 42, "y", 0, true}}, {}},
        {"4#Delete#42# z ", {{"a", 4, 42, " z ", 2, true}}, {}},
        {"17#update#42#", {}, {}},
        {"1#UPDATE#2#a#b", {}, {}},
        {"", {}, {}},
        {"x#update#42#x", {}, "'x'"},
        {"17#update#4x#x", {}, "'4x'"},
        {"17#Endre#42#x", {}, "Ukjent databaseoperasjon [Endre]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        notices.clear();
        try {
            ZylPostOfficeAlert(office.get(), c.text);
            // Reached only when nothing was thrown, so a case that expects an error fails here.
            EXPECT_TRUE(c.error.isEmpty());
        } catch (const platform::Exception& e) {
            EXPECT_TRUE(!c.error.isEmpty() && e.message().contains(c.error)) << e.message().toStdString();
        }
        // Checked after the try block, so a refused text must also have posted nothing.
        EXPECT_EQ(notices, c.posted);
    }
}

TEST(PostOfficeDatabase, AnAlertReachesTheMailboxAfterItsSenderCommits) {
    TZYLFdmMain module;
    module.mainSession->setLogonUsername(QStringLiteral("zyltest"));
    module.mainSession->setLogonPassword(QStringLiteral("zyltest"));
    module.mainSession->setLogonDatabase(testsupport::serviceName());
    module.mainSession->logOn();
    QList<Notice> notices;
    zyl::Ref<RecordingMailbox> box(new RecordingMailbox(QStringLiteral("box"), notices));
    module.GetPostOffice()->Register(box, 42);
    // The listener starts after the logon and the registration, and before the sender notifies:
    // PostgreSQL passes a notification only to sessions already listening.
    module.OracleEvent->start();

    // A connection of its own gives the sender a transaction separate from the module's session.
    PGconn* sender = PQconnectdb(testsupport::conninfo(QStringLiteral("zyltest")).toUtf8().constData());
    ASSERT_EQ(PQstatus(sender), CONNECTION_OK) << PQerrorMessage(sender);
    const auto exec = [&](const char* sql) {
        PGresult* r = PQexec(sender, sql);
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << sql << ": " << PQerrorMessage(sender);
        PQclear(r);
    };
    // PostgreSQL holds back a notification until the transaction that made it commits, hence the
    // explicit begin.
    exec("begin");
    exec("select pg_notify('zyl_postoffice_alert', '17#update#42#x')");
    // While the sender's transaction is open nothing arrives.
    EXPECT_FALSE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, 500));
    exec("commit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_EQ(notices, (QList<Notice>{{"box", 17, 42, "x", 1, true}}));
    PQfinish(sender);
    // The listener stops before the mailbox is taken away, so no alert is handled in between.
    module.OracleEvent->stop();
    module.GetPostOffice()->Unregister(box);
}

} // namespace
