// A value read as an integer: numbers straight, texts digit by digit, anything that is
// no integer of int's range raising with the value shown.
#include "foundation/ZylIntegerConversion.h"
#include "platform/Exception.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

TEST(ZylIntegerConversion, NumbersAndTextsReadAsIntegersAndTheRestRaisesShowingTheValue) {
    struct Case {
        const char* name;
        QVariant value;
        int expected;   // when error is empty
        QString error;
    };
    const Case cases[] = {
        {"int", QVariant(42), 42, {}},
        {"negative int", QVariant(-7), -7, {}},
        {"long long in range", QVariant(qlonglong(123456)), 123456, {}},
        {"long long at int's end", QVariant(qlonglong(2147483647)), 2147483647, {}},
        {"long long past int's end", QVariant(qlonglong(1) << 40), 0, QStringLiteral("'1099511627776' is not a valid integer value")},
        {"text with spaces", QVariant(QStringLiteral(" 12 ")), 12, {}},
        {"text of no number", QVariant(QStringLiteral("x1")), 0, QStringLiteral("'x1' is not a valid integer value")},
        {"whole double", QVariant(3.0), 3, {}},
        {"Boolean", QVariant(true), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error.isEmpty()) {
            EXPECT_EQ(ZylVariantToInteger(c.value), c.expected);
            continue;
        }
        try {
            ZylVariantToInteger(c.value);
            ADD_FAILURE() << "no error";
        } catch (const platform::EConvertError& e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }
}

} // namespace
