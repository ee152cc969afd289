// Values given to dataset fields are kept in the field's type, so a wrong value
// fails when it is typed; texts users type (decimal comma, day-first dates) convert.
#include "platform/Exception.h"
#include "platform/FieldValue.h"
#include "tests/support/QtPrinters.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// Runs a table of given values through fieldStorageValue, one test instance per row. A row holds a
// field type, the value given and either the QVariant expected back or fails = true, for which
// EConvertError must be raised. GetParam hands the row to the one test body, so a new conversion
// rule needs only a new row.
struct StorageCase {
    const char* name;
    TFieldType type;
    QVariant given;
    QVariant kept;       // ignored when `fails`
    bool fails = false;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// StorageCase.
void PrintTo(const StorageCase& c, std::ostream* os) { *os << c.name; }

class FieldStorage : public ::testing::TestWithParam<StorageCase> {};

TEST_P(FieldStorage, KeepsTheFieldsTypeOrRaisesAConversionError) {
    const StorageCase& c = GetParam();
    if (c.fails) {
        EXPECT_THROW(fieldStorageValue(c.type, c.given), EConvertError);
        return;
    }
    const QVariant kept = fieldStorageValue(c.type, c.given);
    EXPECT_EQ(kept, c.kept);
    // QVariant compares numbers across types, so an int 0 would pass as false above. Only this
    // check pins the type.
    EXPECT_EQ(kept.typeId(), c.kept.typeId());
}

// The names become test names, so they must be unique and hold only letters, digits and
// underscores. 9000000000 is above the 32-bit limit of 2147483647, hence the long long in the
// expected value.
INSTANTIATE_TEST_SUITE_P(
    Types, FieldStorage,
    ::testing::Values(
        StorageCase{"IntegerFromText", ftInteger, " 42 ", 42},
        StorageCase{"IntegerFromNoNumber", ftInteger, "4x", {}, true},
        StorageCase{"IntegerFromFraction", ftInteger, 2.5, {}, true},
        StorageCase{"SmallintOutOfRange", ftSmallint, 70000, {}, true},
        StorageCase{"LargeintKeepsItsSize", ftLargeint, "9000000000", QVariant(9000000000LL)},
        StorageCase{"FloatFromDecimalComma", ftFloat, "1,5", 1.5},
        StorageCase{"EmptyTextIsNull", ftString, "", QVariant()},
        StorageCase{"EmptyTextIntoNumberIsNull", ftFloat, "", QVariant()},
        StorageCase{"TextFromNumber", ftString, 7, QStringLiteral("7")},
        StorageCase{"DateDayFirst", ftDate, "03.02.2026", QDate(2026, 2, 3)},
        StorageCase{"DateIso", ftDate, "2026-02-03", QDate(2026, 2, 3)},
        StorageCase{"DateFromNoDate", ftDate, "31.02.2026", {}, true},
        StorageCase{"DateTimeDayFirst", ftDateTime, "3.2.2026 14:05", QDateTime(QDate(2026, 2, 3), QTime(14, 5))},
        StorageCase{"BooleanJa", ftBoolean, "Ja", true},
        StorageCase{"BooleanZero", ftBoolean, 0, false},
        StorageCase{"BooleanFromWord", ftBoolean, "kanskje", {}, true},
        StorageCase{"BytesFromText", ftBlob, "æ", QByteArray("\xc3\xa6")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
