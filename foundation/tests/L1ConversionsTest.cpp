/*
 * Runs small conversion and text routines over tables of inputs and expected results: words read
 * as booleans, variants tested for a value and for one, and texts compared or cut. Most loops add
 * the input to a failure, so the broken row can be found. The tests share no state and can run in
 * any order.
 */
#include "foundation/L1Utils.h"
#include "foundation/ZYL_Errors.h"
#include "tests/support/QtPrinters.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace {

TEST(StrToBoolean, ReadsTheSixWordsInAnyCaseAndRefusesOthers) {
    const struct { const char* text; bool ok; bool value; } cases[] = {
        {"yes", true, true}, {"TRUE", true, true}, {"1", true, true},
        {"No", true, false}, {"false", true, false}, {"0", true, false},
        {"ja", false, false}, {"", false, false}, {" 1", false, false}, {"2", false, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Starts as the opposite of what is expected, so a routine that never writes it is caught.
        // For a refused word it starts true and must come back false.
        bool value = !c.value;
        EXPECT_EQ(TryStrToBoolean(text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        if (c.ok) {
            EXPECT_EQ(StrToBoolean(text), c.value) << c.text;
            continue;
        }
        // Only refused words get here. The message quotes the text as given: "ja" yields "Couldn't
        // cast ja to boolean."
        try {
            StrToBoolean(text);
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Couldn't cast ") + text + QStringLiteral(" to boolean."));
        }
    }
}

// A variant of string type without a value counts as null, while one holding an empty string has a
// value. One is recognised as a number or as the text "1", but "01" is not.
TEST(VarHasValueAndVarIsOne, NullNeverCountsAndOneInAnyForm) {
    const struct { QVariant value; bool hasValue; bool isOne; } cases[] = {
        {QVariant(), false, false},
        {QVariant(QMetaType::fromType<QString>()), false, false},
        {QVariant(QStringLiteral("1")), true, true},
        {QVariant(1), true, true},
        {QVariant(1.0), true, true},
        {QVariant(qint64(1)), true, true},
        {QVariant(QStringLiteral("0")), true, false},
        {QVariant(0), true, false},
        {QVariant(QStringLiteral("01")), true, false},
        {QVariant(QString()), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VarHasValue(c.value), c.hasValue) << c.value.toString().toStdString();
        EXPECT_EQ(VarIsOne(c.value), c.isOne) << c.value.toString().toStdString();
    }
}

TEST(TextRoutines, CompareWithoutCaseAndCutAtOneBasedPositions) {
    EXPECT_TRUE(TextMatches(QStringLiteral("Ærlig Åsmund"), QStringLiteral("ærlig åSMUND")));
    EXPECT_FALSE(TextMatches(QStringLiteral("abc"), QStringLiteral("abcd")));

    // Every text ends with the empty suffix, and a suffix longer than the text never matches.
    const struct { const char* text; const char* suffix; bool ends; } endings[] = {
        {"Operasjon  (Alle rader)", "  (alle RADER)", true},
        {"rader", "(Alle rader)", false},
        {"abc", "", true},
        {"abc", "b", false},
    };
    for (const auto& c : endings)
        EXPECT_EQ(EndsWithText(QString::fromUtf8(c.text), QString::fromUtf8(c.suffix)), c.ends) << c.text;

    // Positions count from 1, so 3 gives "cdef". Position 7, just past the end, gives an empty
    // text, and 0 gives the whole text.
    const struct { int position; const char* rest; } positions[] = {{1, "abcdef"}, {3, "cdef"}, {6, "f"}, {7, ""}, {0, "abcdef"}};
    for (const auto& c : positions)
        EXPECT_EQ(StringFromPosition(QStringLiteral("abcdef"), c.position), QString::fromUtf8(c.rest)) << c.position;

    EXPECT_EQ(BoolToZeroOne(true), QStringLiteral("1"));
    EXPECT_EQ(BoolToZeroOne(false), QStringLiteral("0"));
    EXPECT_EQ(IfThenStr(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
}

} // namespace
