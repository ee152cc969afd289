// The bag of named Variant properties.
#include "foundation/ZylObjectViewerArgument.h"
#include "foundation/ZylProperties.h"
#include "foundation/ZYL_Errors.h"

#include <gtest/gtest.h>

namespace {

// Writes values under names and reads them back, both through the bag and through the property
// objects it hands out, which must agree. A missing name has three outcomes: GetValue gives a null
// value, FindProperty an empty reference, and GetProperty raises. The last test checks the viewer
// argument in the same way, including a bag carried inside it.
TEST(Properties, NamesIgnoreCaseAndMissingReadsAsNull) {
    const zyl::Ref<IZylProperties> bag = TZylProperties::Create();
    bag->SetValue("Tittel", "Ordbok");
    bag->SetValue("TITTEL", "Ordbok 2");  // the same property
    bag->SetValue("Tom", QVariant());
    // Here Null is just a name: the 0 stored under it is a value, so IsNull must be false.
    bag->SetValue("Null", 0);

    struct Row { const char* name; QVariant value; bool isNull; };
    const Row rows[] = {
        {"tittel", QVariant("Ordbok 2"), false},
        {"Tom", QVariant(), true},
        {"NULL", QVariant(0), false},
        {"Ukjent", QVariant(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(bag->GetValue(row.name), row.value);
        EXPECT_EQ(bag->IsNull(row.name), row.isNull);
    }
    EXPECT_TRUE(zyl::queryInterface<IZylProperties>(bag.get()));
}

TEST(Properties, RequiredLookupOfMissingNameRaisesInternalError) {
    const zyl::Ref<IZylProperties> bag = TZylProperties::Create();
    bag->SetValue("Navn", "x");
    // GetProperty is called on the concrete class. The raw pointer owns nothing and is good only
    // while bag holds the object.
    auto* properties = static_cast<TZylProperties*>(bag.get());
    // The lookup ignores case, but the property keeps the name as it was stored.
    EXPECT_EQ(properties->GetProperty("NAVN")->GetName(), "Navn");
    try {
        properties->GetProperty("Mangler");
        // Reached only if nothing was thrown; without it a silent return would pass.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message().toStdString(),
                  "Intern feil: \r\n\r\nForventet å finne en egenskap med navn: \r\nMangler\r\n"
                  ", men fant ingen slik egenskap.\r\n\r\nVennligst kontakt support dersom dette er uventet.");
    }
}

TEST(Properties, APropertyFoundReadsAndWritesTheBagsEntry) {
    const zyl::Ref<IZylProperties> bag = TZylProperties::Create();
    bag->SetValue("Navn", "x");
    bag->SetValue("Tal", 1);
    auto* properties = static_cast<TZylProperties*>(bag.get());
    const zyl::Ref<IZylProperty> tal = properties->FindProperty("TAL");
    ASSERT_TRUE(tal);
    EXPECT_EQ(tal->GetName(), "Tal");
    // Tal goes from 1 to null through the property and later to 2 through the bag, so writes are
    // seen in both directions.
    tal->SetValue(QVariant());
    EXPECT_TRUE(bag->IsNull("tal"));
    EXPECT_TRUE(tal->IsNull());
    bag->SetValue("Ny", 3);   // the bag grows; the property found stays on its own entry
    bag->SetValue("tal", 2);
    EXPECT_EQ(tal->GetValue(), QVariant(2));
    // The neighbouring entry must be untouched by the writes to Tal.
    EXPECT_EQ(properties->GetProperty("navn")->GetValue(), QVariant("x"));
    EXPECT_FALSE(properties->FindProperty("Mangler"));
}

TEST(ObjectViewerArgument, StartsEmptyAndKeepsWhatIsSet) {
    const zyl::Ref<IZYLObjectViewerArgument> argument = TZYLObjectViewerArgument::Create();
    EXPECT_FALSE(argument->GetArgument());
    EXPECT_EQ(argument->GetNumber(), 0);
    EXPECT_FALSE(argument->GetFlag());
    const zyl::Ref<IZylProperties> bag = TZylProperties::Create();
    // The argument is handed over as a plain IUnknown, so the bag's own interface has to be asked
    // for again when it is read back.
    argument->SetArgument(zyl::queryInterface<zyl::IUnknown>(bag.get()));
    argument->SetNumber(7);
    // Differs from the first number, so mixing up the two fields would show.
    argument->SetNumber2(-2);
    argument->SetFlag(true);
    EXPECT_TRUE(zyl::queryInterface<IZylProperties>(argument->GetArgument()));
    EXPECT_EQ(argument->GetNumber(), 7);
    EXPECT_EQ(argument->GetNumber2(), -2);
    EXPECT_TRUE(argument->GetFlag());
}

} // namespace
