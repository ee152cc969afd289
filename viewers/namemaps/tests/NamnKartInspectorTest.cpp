// The scanner-property inspector's rules without a scanner: which row an option's
// description gives, its text and pick items in the scanner's order, and how an edited
// text becomes a value of the type first read.
#include "platform/Exception.h"
#include "tests/support/QtPrinters.h"
#include "viewers/namemaps/ZYL_WIAInspector.h"

#include <gtest/gtest.h>

namespace {

using platform::sane::OptionConstraint;
using platform::sane::OptionInfo;
using platform::sane::OptionKind;
using Kind = TZylWIAInspector::RowKind;

// Leaves the range bounds and the word and string lists at their defaults, so a caller fills in
// whichever its constraint needs. Settable and active default to true; only the two cases about an
// option out of use or not settable say otherwise.
OptionInfo option(OptionKind kind, OptionConstraint constraint, bool settable = true, bool active = true) {
    OptionInfo info;
    info.kind = kind;
    info.constraint = constraint;
    info.settable = settable;
    info.active = active;
    return info;
}

TEST(NamnKartInspector, AnOptionsDescriptionGivesItsRowTextAndItems) {
    OptionInfo range = option(OptionKind::Fixed, OptionConstraint::Range);
    range.minimum = 1;
    range.maximum = 1200;
    range.step = 1;
    OptionInfo words = option(OptionKind::Int, OptionConstraint::WordList);
    words.words = {75, 150, 300};
    OptionInfo modes = option(OptionKind::String, OptionConstraint::StringList);
    modes.strings = {"Gray", "Color"};
    // "Infrared" has no entry in the data type pick list, so it is left out of the offered items.
    // It still stands as the row's text while it is the current value.
    OptionInfo unknownModes = modes;
    unknownModes.strings = {"Infrared", "Color"};
    const QList<TVariantObject> dataTypes = TZylWIAInspector::DataTypePickList();
    struct Case {
        const char* name;
        std::optional<OptionInfo> option;
        QVariant value;
        QList<TVariantObject> pickList;
        Kind kind;
        QString text;
        QStringList items;
        bool readOnly;
    };
    const Case cases[] = {
        {"område", range, 200.0, {}, Kind::Spin, "200", {}, false},
        {"ordliste", words, 150, {}, Kind::Pick, "150", {"75", "150", "300"}, false},
        {"tekstliste med plukkliste", modes, QStringLiteral("Color"), dataTypes, Kind::Pick, "Color", {"Grayscale", "Color"}, false},
        {"tekstliste utan plukkliste", modes, QStringLiteral("Gray"), {}, Kind::Pick, "Gray", {"Gray", "Color"}, false},
        {"ukjend verdi i lista", unknownModes, QStringLiteral("Infrared"), dataTypes, Kind::Pick, "Infrared", {"Color"}, false},
        {"ingen avgrensing med plukkliste", option(OptionKind::String, OptionConstraint::None), QStringLiteral("Gray"),
         dataTypes, Kind::Pick, "Grayscale", {"Threshold", "Dither", "Grayscale", "Color", "Color threshold", "Color dither"},
         false},
        {"ingen avgrensing", option(OptionKind::Int, OptionConstraint::None), 7, {}, Kind::Text, "7", {}, false},
        {"manglar", std::nullopt, {}, {}, Kind::None, "", {}, true},
        {"ikkje i bruk", option(OptionKind::Int, OptionConstraint::Range, true, false), 5, {}, Kind::None, "", {}, true},
        {"kan ikkje setjast", option(OptionKind::Int, OptionConstraint::None, false), 5, {}, Kind::Text, "5", {}, true},
    };
    // The text and pick items expected here are captions: with the pick list the scanner's "Gray"
    // reads "Grayscale", without it the scanner's own word is shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TZylWIAInspector::RowPlan plan = TZylWIAInspector::PlanRow(c.option, c.value, c.pickList);
        EXPECT_EQ(plan.kind, c.kind);
        // Rows of kind None are compared by kind alone; the remaining columns of those cases are
        // fillers.
        if (c.kind == Kind::None)
            continue;
        EXPECT_EQ(plan.text, c.text);
        QStringList items;
        for (const TVariantObject& item : plan.items)
            items << item.caption;
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(plan.readOnly, c.readOnly);
        // Only the range case gives a spin row, so the limits compared here repeat the 1, 1200 and
        // 1 set on it above.
        if (c.kind == Kind::Spin) {
            EXPECT_EQ(plan.minimum, 1);
            EXPECT_EQ(plan.maximum, 1200);
            EXPECT_EQ(plan.step, 1);
        }
    }
}

TEST(NamnKartInspector, AnEditedTextBecomesAValueOfTheTypeFirstRead) {
    const QList<TVariantObject> dataTypes = TZylWIAInspector::DataTypePickList();
    struct Case {
        const char* name;
        QString text;
        int type;
        QList<TVariantObject> pickList;
        QVariant value; // invalid: refused
    };
    // A decimal comma is accepted for a Double, "12,5" giving 12.5, while "2.5" for an Int is
    // refused, not rounded. With a pick list the caption is turned back into the scanner's value,
    // "Grayscale" into "Gray", and a text the list lacks passes through unchanged.
    const Case cases[] = {
        {"heiltal", "300", QMetaType::Int, {}, 300},
        {"desimaltal", "12,5", QMetaType::Double, {}, 12.5},
        {"tekst", "Flatbed", QMetaType::QString, {}, QStringLiteral("Flatbed")},
        {"sanningsverdi", "True", QMetaType::Bool, {}, true},
        {"kjend tekst i plukklista", "Grayscale", QMetaType::QString, dataTypes, QStringLiteral("Gray")},
        {"ukjend tekst i plukklista", "Infrared", QMetaType::QString, dataTypes, QStringLiteral("Infrared")},
        {"ikkje eit heiltal", "tre", QMetaType::Int, {}, {}},
        {"brøk som heiltal", "2.5", QMetaType::Int, {}, {}},
        {"ikkje eit tal", "x", QMetaType::Double, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A default-made QVariant is invalid, so the empty last column marks the texts that must
        // throw instead of giving some fallback value.
        if (!c.value.isValid()) {
            EXPECT_THROW(TZylWIAInspector::ValueFromText(c.text, c.type, c.pickList), platform::Exception);
            continue;
        }
        const QVariant value = TZylWIAInspector::ValueFromText(c.text, c.type, c.pickList);
        // The type is compared on its own because QVariant's == converts between numeric types: a
        // double 300.0 would equal the int 300 and hide a value of the wrong type.
        EXPECT_EQ(value.typeId(), c.value.typeId());
        EXPECT_EQ(value, c.value);
    }
}

} // namespace
