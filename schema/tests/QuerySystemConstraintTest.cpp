// A user's search text in a search row becomes the best-scoring constraint, whose
// condition runs on the fixture and finds the expected words.

#include "schema/tests/QuerySystemTestSupport.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DatabaseError.h"
#include "schema/ZYL_AdvancedStringSearch.h"
#include "schema/ZYL_ConstraintHandlers.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_TableNodes.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The type name is read from the implementing class, so the interface pointer is cast first. A
// constraint of another class, or an empty reference, gives "?", which makes the comparison fail
// instead of crashing the test.
QString typeNameOf(const zyl::Ref<IZylSimpleQueryConstraint>& constraint)
{
    auto* typed = dynamic_cast<TZylSimpleQueryConstraint*>(constraint.get());
    return typed ? typed->GetTypeName() : QStringLiteral("?");
}

// The ids the condition selects from the fixture, or "error" and the SQLSTATE. An
// empty condition restricts nothing.
QString runOnWords(const QString& condition)
{
    // The table has to carry the alias ORD, since the conditions name their columns by it.
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    try {
        QStringList ids = querytest::column(QStringLiteral("SELECT ORD.ID FROM LEKS.ORD ORD") + where
                                            + QStringLiteral(" ORDER BY ORD.ID"));
        return ids.join(u',');
    } catch (const platform::DatabaseError& e) {
        // A refused condition becomes an ordinary result text, so a case can expect it: 22P02 is
        // what PostgreSQL reports when a text cannot be read as a number.
        return QStringLiteral("error ") + e.sqlState();
    }
}

// One text typed for a field of ORD, with the kind of constraint it must become, the exact
// condition, and the ids found in rising order, or the error.
struct TextCase {
    const char* name;
    const char* field;
    const char* text;
    const char* typeName;
    const char* condition;
    const char* rows;
};

// Test names show the case name instead of the bytes of the case.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class SearchTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SearchTextTest, BecomesTheBestConstraintAndFindsTheRows)
{
    const TextCase& c = GetParam();
    // Only the root is needed, so the tree is not expanded. Its alias is set by hand to match the
    // one in the statement of runOnWords.
    querytest::ExpandedTree tree(QStringLiteral("ORD"), 0);
    tree.root()->SetAlias(QStringLiteral("ORD"));
    TZylMetaData_Field* field = querytest::table(QStringLiteral("ORD"))->FindFieldByName(QString::fromUtf8(c.field));
    // Stops a case with a misspelt field name here, before the field is used to make the node
    // field.
    ASSERT_NE(field, nullptr);
    const zyl::Ref<IZylNodeField> nodeField(new TZylNodeField(tree.root(), field));
    const zyl::Ref<IZylQueryConstraints> constraints(new TZylQueryConstraints);

    // The handlers of the process score the text for this field and the highest makes the
    // constraint. The list is used only to reach them; the constraint is not added to it.
    const zyl::Ref<IZylSimpleQueryConstraint> constraint =
        constraints->CreateFromText(nodeField.get(), QString::fromUtf8(c.text));

    EXPECT_EQ(typeNameOf(constraint), QString::fromUtf8(c.typeName));
    const QString condition = constraint->GetSQLConstraint();
    EXPECT_EQ(condition, QString::fromUtf8(c.condition));
    // The exact text pins the form of the condition, and running it shows that PostgreSQL reads it
    // as meant.
    EXPECT_EQ(runOnWords(condition), QString::fromUtf8(c.rows));
    // Checked after every text: whatever was typed must stay a value inside the condition, and the
    // 13 words must still be there.
    EXPECT_EQ(querytest::services()->SelectInteger(QStringLiteral("select count(*) from leks.ord"), 0), 13);
}

// An apostrophe is doubled, and in LIKE a backslash too, since it is the escape sign there. A
// percent sign at both ends gives a String; at one end, or not at all, an AdvancedString. Braces
// mean sound only when the closing one stands last and alone, so {a}b} is a plain word. KODE and
// KLASSE hold one case, so the text is folded and the column compared as it is. A decimal comma
// becomes a point: 1,5..3,5 gives '1.5' and '3.5'. Row 9 has a null headword, which even LIKE '%'
// leaves out.
const TextCase textCases[] = {
    {"null_text_field", "OPPSLAG", "#null", "Null", "ORD.OPPSLAG IS NULL", "9"},
    {"null_number_field", "AAR", "#NULL", "Null", "ORD.AAR IS NULL", "3,5,6,7,8,9,10,12,13"},
    {"null_context_field", "DEFINISJON", "#Null", "Null", "ORD.DEFINISJON IS NULL", "3,7,8,9,10,12,13"},
    {"context_word", "DEFINISJON", "hus", "Context", "zyl_text.contains(ORD.DEFINISJON,'hus')>0", "1,2,11"},
    {"context_prefix", "DEFINISJON", "hus%", "Context", "zyl_text.contains(ORD.DEFINISJON,'hus%')>0", "1,2,5,11"},
    {"context_phrase", "DEFINISJON", "stort hus", "Context", "zyl_text.contains(ORD.DEFINISJON,'stort hus')>0", "1"},
    {"context_not", "DEFINISJON", "hus NOT heim", "Context",
     "zyl_text.contains(ORD.DEFINISJON,'hus NOT heim')>0", "1,11"},
    {"context_markup_stripped", "DEFINISJON", "rådhus", "Context",
     "zyl_text.contains(ORD.DEFINISJON,'rådhus')>0", "4"},
    {"plain_word", "OPPSLAG", "hus", "AdvancedString", "upper(ORD.OPPSLAG) = 'HUS'", "1,2"},
    {"percent_both_ends", "OPPSLAG", "%hus%", "String", "upper(ORD.OPPSLAG) LIKE '%HUS%'", "1,2,4,5,13"},
    {"percent_alone", "OPPSLAG", "%", "String", "ORD.OPPSLAG LIKE '%'", "1,2,3,4,5,6,7,8,10,11,12,13"},
    {"prefix_pattern", "OPPSLAG", "hus%", "AdvancedString", "upper(ORD.OPPSLAG) LIKE 'HUS%'", "1,2,5,13"},
    {"word_ending", "OPPSLAG", "%hus", "AdvancedString",
     "substr(zyl_charutil.reverse(ORD.OPPSLAG), 1, 200) like (select substr(zyl_charutil.reverse('%hus'), 1, 200))",
     "2,4"},
    {"sound", "OPPSLAG", "{hus}", "AdvancedString",
     "substr(zyl_charutil.nor_soundex(ORD.OPPSLAG), 1, 4) = (select zyl_charutil.nor_soundex('hus'))", "1,2,3"},
    {"normalised", "OPPSLAG", "[blå-bær]", "AdvancedString",
     "substr(zyl_charutil.normalize(ORD.OPPSLAG), 1, 200) like "
     "(select substr(zyl_charutil.normalize_arg('blå-bær'), 1, 200))",
     "6"},
    {"exact_case", "OPPSLAG", "\"Hus\"", "AdvancedString", "ORD.OPPSLAG like 'Hus'", "1"},
    {"brace_not_last", "OPPSLAG", "{a}b}", "AdvancedString", "upper(ORD.OPPSLAG) = '{A}B}'", ""},
    {"brace_unclosed", "OPPSLAG", "{hus", "AdvancedString", "upper(ORD.OPPSLAG) = '{HUS'", ""},
    {"apostrophe", "OPPSLAG", "o'hara", "AdvancedString", "upper(ORD.OPPSLAG) = 'O''HARA'", "7"},
    {"backslash_in_like", "OPPSLAG", "a\\b%", "AdvancedString", "upper(ORD.OPPSLAG) LIKE 'A\\\\B%'", "8"},
    {"upper_case_field", "KODE", "ab", "AdvancedString", "ORD.KODE = 'AB'", "1"},
    {"lower_case_field", "KLASSE", "SUBST", "AdvancedString", "ORD.KLASSE = 'subst'", "1,2,4,11"},
    {"lower_case_norwegian", "KLASSE", "BÆR", "AdvancedString", "ORD.KLASSE = 'bær'", "6"},
    {"range", "AAR", "1990..2000", "Range", "ORD.AAR BETWEEN 1990 AND 2000", "1,2,4"},
    {"range_from", "AAR", "1990..", "Range", "ORD.AAR >=1990", "1,2,4,11"},
    {"range_to", "AAR", "..2000", "Range", "ORD.AAR <= 2000", "1,2,4"},
    {"range_from_minus_one", "AAR", "-1..5", "Range", "ORD.AAR BETWEEN '-1' AND '5'", ""},
    {"range_negative_from", "AAR", "-5..", "Range", "ORD.AAR >=-5", "1,2,4,11"},
    {"range_decimal_comma", "VEKT", "1,5..3,5", "Range", "ORD.VEKT BETWEEN '1.5' AND '3.5'", "6,11"},
    {"range_without_bounds", "AAR", "..", "Range", "", "1,2,3,4,5,6,7,8,9,10,11,12,13"},
    {"number", "AAR", "1990", "Normal", "ORD.AAR = '1990'", "1"},
    {"decimal_comma", "VEKT", "3,5", "Normal", "ORD.VEKT = '3.5'", "6"},
    {"date_day_first", "DATO", "01.02.2003", "Normal", "ORD.DATO = '01.02.2003'", "6"},
    {"hostile_text_field", "OPPSLAG", "x') or 1=1 --", "AdvancedString", "upper(ORD.OPPSLAG) = 'X'') OR 1=1 --'", ""},
    {"hostile_context_field", "DEFINISJON", "x') or 1=1 --", "Context",
     "zyl_text.contains(ORD.DEFINISJON,'x'') or 1=1 --')>0", ""},
    {"hostile_number", "AAR", "x') or 1=1 --", "Normal", "ORD.AAR = 'x'') or 1=1 --'", "error 22P02"},
    {"hostile_range", "AAR", "1..x') or 1=1 --", "Range", "ORD.AAR BETWEEN '1' AND 'x'') or 1=1 --'",
     "error 22P02"},
    {"hostile_statement", "OPPSLAG", "'; delete from leks.ord; --", "AdvancedString",
     "upper(ORD.OPPSLAG) = '''; DELETE FROM LEKS.ORD; --'", ""},
};

INSTANTIATE_TEST_SUITE_P(Texts, SearchTextTest, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Made by the program from ids or a list's stored SQL, never from a search row.
TEST(InSubQueryConstraintTest, RestrictsToTheIdsOfAListOrASubQuery)
{
    querytest::ExpandedTree tree(QStringLiteral("ORD"), 0);
    tree.root()->SetAlias(QStringLiteral("ORD"));
    TZylMetaData_Field* id = querytest::table(QStringLiteral("ORD"))->FindFieldByName(QStringLiteral("ID"));
    // The text is trimmed and gets brackets only if it has none, so " (2, 3) " does not end up
    // with two pairs inside. A blank text gives no condition and so finds all 13 words. The ids
    // come back sorted, whatever their order in the list.
    const struct {
        const char* text;
        const char* condition;
        const char* rows;
    } cases[] = {
        {"12,5,1", "(ORD.ID in (12,5,1))", "1,5,12"},
        {" (2, 3) ", "(ORD.ID in (2, 3))", "2,3"},
        {"select ord_id from leks.tyding", "(ORD.ID in (select ord_id from leks.tyding))", "1,6"},
        {"  ", "", "1,2,3,4,5,6,7,8,9,10,11,12,13"},
    };
    for (const auto& c : cases) {
        // Made directly from its class, past the handlers, because no typed text is to lead to
        // this constraint.
        const zyl::Ref<IZylSimpleQueryConstraint> constraint(
            new TZylInSubQueryConstraint(tree.root(), QString::fromUtf8(c.text), id));
        EXPECT_EQ(constraint->GetSQLConstraint(), QString::fromUtf8(c.condition)) << c.text;
        EXPECT_EQ(runOnWords(constraint->GetSQLConstraint()), QString::fromUtf8(c.rows)) << c.text;
    }
}

// Makes no constraint: only its score matters.
class FixedScoreHandler : public TZylQueryConstraintHandler {
public:
    explicit FixedScoreHandler(int score) : score_(score) {}
    // The score depends on neither field nor text, so two handlers made with the same number tie
    // for everything.
    int Score(IZylNodeField*, const QString&) override { return score_; }
    // The test stops at FindBest, so nothing is ever done with the empty constraint.
    zyl::Ref<IZylSimpleQueryConstraint> CreateConstraint(IZylNodeField*, const QString&) override { return {}; }

private:
    int score_;
};

TEST(ConstraintHandlersTest, BestHandlerOfALocalRegistryAndOfTheProcess)
{
    querytest::ExpandedTree tree(QStringLiteral("ORD"), 0);
    // A registry of its own, so the handlers added at the end of the test do not reach the
    // process-wide one used by other tests.
    const zyl::Ref<IZylQueryConstraintHandlers> builtIns(new TZYLQueryConstraintHandlers);
    ZylRegisterBuiltInConstraintHandlers(builtIns.get());
    // The same word, hus, becomes a String among the built-ins and an AdvancedString in the
    // process, where the advanced handler is registered as well. With %hus% the plain String wins
    // there too, so the advanced handler does not simply outbid it every time.
    const struct {
        IZylQueryConstraintHandlers* registry;
        const char* field;
        const char* text;
        const char* typeName;
    } cases[] = {
        {builtIns.get(), "OPPSLAG", "hus", "String"},
        {ZylConstraintHandlers().get(), "OPPSLAG", "hus", "AdvancedString"},
        {ZylConstraintHandlers().get(), "OPPSLAG", "%hus%", "String"},
        {builtIns.get(), "AAR", "1..2", "Range"},
        {builtIns.get(), "AAR", "12", "Normal"},
        {ZylConstraintHandlers().get(), "DEFINISJON", "x", "Context"},
        {ZylConstraintHandlers().get(), "DEFINISJON", "#null", "Null"},
    };
    for (const auto& c : cases) {
        const zyl::Ref<IZylNodeField> nodeField(new TZylNodeField(
            tree.root(), querytest::table(QStringLiteral("ORD"))->FindFieldByName(QString::fromUtf8(c.field))));
        const zyl::Ref<IZylQueryConstraintHandler> handler = c.registry->FindBest(nodeField.get(), c.text);
        // The next line calls the handler, so the test has to stop here if none was found.
        ASSERT_TRUE(handler);
        EXPECT_EQ(typeNameOf(handler->CreateConstraint(nodeField.get(), c.text)), QString::fromUtf8(c.typeName))
            << c.field << " " << c.text;
    }

    // The score of 50 must beat what the built-in handlers give the ID field for "x". They were
    // registered earlier, so one that reached 50 would win the tie itself.
    const zyl::Ref<IZylQueryConstraintHandler> first(new FixedScoreHandler(50));
    const zyl::Ref<IZylQueryConstraintHandler> second(new FixedScoreHandler(50));
    // The order of these two calls is what is tested: with equal scores the handler registered
    // first is returned.
    builtIns->Register(first);
    builtIns->Register(second);
    const zyl::Ref<IZylNodeField> anyField(
        new TZylNodeField(tree.root(), querytest::table(QStringLiteral("ORD"))->FindFieldByName(QStringLiteral("ID"))));
    EXPECT_EQ(builtIns->FindBest(anyField.get(), QStringLiteral("x")).get(), first.get()) << "a tie keeps the first";
}

TEST(ConstraintHandlersTest, ATextNoHandlerTakesIsNamedInTheError)
{
    querytest::ExpandedTree tree(QStringLiteral("ORD"), 0);
    const zyl::Ref<IZylNodeField> nodeField(new TZylNodeField(
        tree.root(), querytest::table(QStringLiteral("ORD"))->FindFieldByName(QStringLiteral("OPPSLAG"))));
    // Both registries are shared by the whole process. They are kept here so that the handlers can
    // be swapped for an empty registry and put back afterwards; the readers stay the same
    // throughout.
    const zyl::Ref<IZylQueryConstraintReaders> readers = ZylConstraintReaders();
    const zyl::Ref<IZylQueryConstraintHandlers> handlers = ZylConstraintHandlers();
    ZylSetConstraintRegistries(readers, zyl::Ref<IZylQueryConstraintHandlers>(new TZYLQueryConstraintHandlers));
    QString message;
    try {
        const zyl::Ref<IZylQueryConstraints> constraints(new TZylQueryConstraints);
        // With no handler registered, none can take the text, and the error has to quote what the
        // user typed.
        constraints->CreateFromText(nodeField.get(), QStringLiteral("hus"));
    } catch (const Exception& e) {
        message = e.message();
    }
    // Put back before the message is checked, so that later tests find their handlers again
    // whether or not the check holds.
    ZylSetConstraintRegistries(readers, handlers);
    EXPECT_EQ(message, QStringLiteral("Komponent for å håndtere søk av type: 'hus' mangler."));
}

TEST(ConstraintReadersTest, FoundWithoutRegardToCaseAndRegisteredOnce)
{
    // Called for its effect alone: the result is dropped, and the registries are read only
    // afterwards.
    querytest::metaData();
    EXPECT_EQ(ZylConstraintReaders()->Find(QStringLiteral("string"))->GetTypeName(), QStringLiteral("String"));
    // The reader calls itself NULL while the constraint's type name is Null. Only a lookup that
    // ignores case brings the two together.
    EXPECT_EQ(ZylConstraintReaders()->Find(QStringLiteral("Null"))->GetTypeName(), QStringLiteral("NULL"));
    EXPECT_EQ(ZylConstraintReaders()->Find(QStringLiteral("advancedstring"))->GetTypeName(),
              QStringLiteral("AdvancedString"));
    // An unknown name gives an empty reference, not an error, so callers have to test the result
    // before using it.
    EXPECT_FALSE(ZylConstraintReaders()->Find(QStringLiteral("Standard")));

    // Uses a fresh registry, since registering AdvancedString in the one of the process would
    // change it for the other tests. The built-ins do not include that name, so the first of the
    // two calls below is accepted.
    const zyl::Ref<IZylQueryConstraintReaders> readers(new TZYLQueryConstraintReaders);
    ZylRegisterBuiltInConstraintReaders(readers.get());
    try {
        readers->Register(zyl::Ref<IZylQueryConstraintReader>(new TAdvancedStringConstraintReader));
        readers->Register(zyl::Ref<IZylQueryConstraintReader>(new TAdvancedStringConstraintReader));
        // Reached only if the second reader was accepted. FAIL records the failure and returns
        // without throwing, so the catch below does not swallow it.
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Readerens type har samme navn som en annen readers type.")));
    }
}

TEST(ConstraintReadersTest, RegisteringBeforeInitialisationIsAnInternalError)
{
    querytest::metaData();
    // Keeps the working registries while both are set to null, the state before initialisation.
    const zyl::Ref<IZylQueryConstraintReaders> readers = ZylConstraintReaders();
    const zyl::Ref<IZylQueryConstraintHandlers> handlers = ZylConstraintHandlers();
    ZylSetConstraintRegistries(nullptr, nullptr);
    QStringList messages;
    // Each call has its own try, so the error from the first does not keep the second from
    // running.
    try {
        ZylRegisterConstraintReader(zyl::Ref<IZylQueryConstraintReader>(new TAdvancedStringConstraintReader));
    } catch (const Exception& e) {
        messages << e.message();
    }
    try {
        ZylRegisterConstraintHandler(zyl::Ref<IZylQueryConstraintHandler>(new TAdvancedStringConstraintHandler));
    } catch (const Exception& e) {
        messages << e.message();
    }
    // Has to come before the ASSERT below: that one leaves the function when it fails, and every
    // later test would then meet null registries.
    ZylSetConstraintRegistries(readers, handlers);
    // The loop takes one message for each routine, so there must be exactly two before it starts.
    ASSERT_EQ(messages.size(), 2);
    // The routines stand in the order they were called, which pairs each with its own message as
    // the list is emptied from the front. Each error must name the routine that was called and the
    // unit the project has to include.
    for (const QString& routine : {QStringLiteral("ZylRegisterConstraintReader"),
                                   QStringLiteral("ZylRegisterConstraintHandler")}) {
        const QString& message = messages.takeFirst();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Intern feil")));
        EXPECT_TRUE(message.contains(QStringLiteral("Prosjektet må ha med (use) ZYl_QuerySystem_Imp")));
        EXPECT_TRUE(message.contains(routine));
    }
}

} // namespace
