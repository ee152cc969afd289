/*
 * Runs short select statements against a real database and checks how L1FieldAsBoolean turns the
 * returned field into a bool. One session is logged on for the whole suite and shared by its
 * cases, while each case opens its own data set on it, takes the column f and compares either the
 * result or the exception message. The null field pointer is tested separately and needs no
 * database.
 */
#include "foundation/L1DBMisc.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/Session.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

struct FlagCase {
    const char* name;
    const char* sql;
    bool defaultValue;
    // Not looked at when error is set, because the test then expects an exception instead of a
    // value.
    bool expected;
    const char* error;   // null: no error expected
};

class L1FieldAsBooleanTest : public ::testing::TestWithParam<FlagCase> {
protected:
    static void SetUpTestSuite() {
        // Suite set-up runs once, outside any fixture object, so the session has to be static.
        session = new platform::Session;
        session->setLogonDatabase(testsupport::conninfo());
        session->logOn();
    }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }
    static inline platform::Session* session = nullptr;
};

TEST_P(L1FieldAsBooleanTest, ReadsFlagTextOfRealField) {
    const FlagCase& c = GetParam();
    platform::DataSet dataSet;
    dataSet.setSession(session);
    dataSet.setSql(QString::fromUtf8(c.sql));
    dataSet.open();
    const platform::Field* field = dataSet.fieldByName(QStringLiteral("f"));
    if (!c.error) {
        EXPECT_EQ(L1FieldAsBoolean(field, c.defaultValue), c.expected);
        return;
    }
    try {
        L1FieldAsBoolean(field, c.defaultValue);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // The whole text must match. The message shows the field name as F although the query says
        // f.
        EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
    }
}

// In the rows '1', '0' and 1 the default is the opposite of the expected value, so a routine that
// just returned the default would fail: '1' with default false must give true.
INSTANTIATE_TEST_SUITE_P(
    Values, L1FieldAsBooleanTest,
    ::testing::Values(
        FlagCase{"null_gives_default_true", "select null::text as f", true, true, nullptr},
        FlagCase{"null_gives_default_false", "select null::text as f", false, false, nullptr},
        FlagCase{"one", "select '1' as f", false, true, nullptr},
        FlagCase{"zero", "select '0' as f", true, false, nullptr},
        FlagCase{"number_one", "select 1 as f", false, true, nullptr},
        FlagCase{"two_names_the_field", "select '2' as f", true, false,
                 "Forventet boolsk verdi (av type streng) i feltet: F, men verdien var: 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(L1FieldAsBoolean, MissingFieldIsAnAssertion) {
    EXPECT_THROW(L1FieldAsBoolean(nullptr, true), EAssertionFailed);
}

} // namespace
