// The database register against the real server: values of each type written and read
// back, overwrite and delete, keys kept per logon user, and the errors of a read. Each
// test works in a transaction that is rolled back, on keys of its own process.
#include "platform/DatabaseError.h"
#include "platform/Exception.h"
#include "platform/Session.h"
#include "shell/Units/Zyl_DBregister.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Gives each test a connected session, a register bound to it through SetSession and a fresh key.
// Writes and the reads that check them go through that one session, so a test sees its own
// uncommitted values. What is still uncommitted at the end goes away in TearDown; a test that
// commits has to delete its key and commit again itself.
class DBregisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = testsupport::connectedSession(QStringLiteral("zyltest"));
        reg = zyl::Ref<IZyl_DBregister>(new TZyl_DBregister);
        reg->SetSession(session.get());
        key = testsupport::uniqueName(QStringLiteral("registertest"));
    }
    void TearDown() override {
        if (session) session->rollback();
    }

    // Declared before reg and so destroyed after it: the register is given only a bare pointer to
    // this session.
    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZyl_DBregister> reg;
    QString key;
};

TEST_F(DBregisterTest, NeverWrittenKeyDoesNotExistAndReadsNameIt) {
    EXPECT_EQ(reg->GetSession(), session.get());
    EXPECT_FALSE(reg->egenskapExist(key));
    const std::function<void()> reads[] = {[&] { reg->ReadAsString(key); }, [&] { reg->ReadAsInteger(key); },
                                           [&] { reg->ReadAsBoolean(key); }};
    for (const auto& read : reads) {
        try {
            read();
            ADD_FAILURE() << "a missing key was read";
        } catch (const platform::EConvertError& e) {
            EXPECT_TRUE(e.message().contains(key)) << e.message().toStdString();
        }
    }
    reg->deleteFromRegister(key);   // a missing key: nothing happens
    EXPECT_FALSE(reg->egenskapExist(key));
}

TEST_F(DBregisterTest, EachTypeReadsBackWhatWasWritten) {
    // An empty string still counts as written, so the key must exist after it. QString compares
    // null and empty as equal, so either may come back.
    for (const QString& value : {QStringLiteral("æøå"), QStringLiteral("it's"), QString()}) {
        reg->writeAsString(key, value);
        EXPECT_TRUE(reg->egenskapExist(key));
        EXPECT_EQ(reg->ReadAsString(key), value);
    }
    for (int value : {-5, 0, 2147483647}) {
        reg->writeAsInteger(key, value);
        EXPECT_EQ(reg->ReadAsInteger(key), value);
    }
    for (bool value : {true, false, true}) {
        reg->writeAsBoolean(key, value);
        EXPECT_EQ(reg->ReadAsBoolean(key), value);
    }
    reg->deleteFromRegister(key);
    EXPECT_FALSE(reg->egenskapExist(key));
}

TEST_F(DBregisterTest, AValueOfAnotherTypeRaisesTheServersError) {
    reg->writeAsString(key, QStringLiteral("abc"));
    EXPECT_THROW(reg->ReadAsInteger(key), platform::DatabaseError);
}

TEST_F(DBregisterTest, KeysBelongToTheirUser) {
    reg->writeAsBoolean(key, true);
    // Committed so that the other session could see the row if keys were shared; an uncommitted
    // row could be hidden by isolation alone.
    session->commit();
    auto other = testsupport::connectedSession(QStringLiteral("demo"));
    zyl::Ref<IZyl_DBregister> otherReg(new TZyl_DBregister);
    otherReg->SetSession(other.get());
    EXPECT_FALSE(otherReg->egenskapExist(key));
    otherReg->writeAsBoolean(key, false);
    EXPECT_TRUE(reg->ReadAsBoolean(key));
    other->rollback();
    // The rollback in TearDown can't undo the commit above.
    reg->deleteFromRegister(key);
    session->commit();
}

} // namespace
