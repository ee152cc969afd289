// Path expressions against the expanded tree of the fixture, and the join texts.

#include "schema/tests/QuerySystemTestSupport.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_TableJoins.h"
#include "schema/ZYL_TableNodes.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// "id TABLE" for every node from the root down to the node.
QString chain(zyl::Ref<IZylTableNode> node)
{
    // Walks from the node up to the root and prepends each step, so the text reads from the root
    // down. A null node gives an empty text.
    QStringList steps;
    for (; node; node = node->GetParent())
        steps.prepend(QStringLiteral("%1 %2").arg(node->GetNodeID()).arg(node->GetTable()->Name()));
    return steps.join(QStringLiteral(" / "));
}

// One expression, the table it starts from and the outcome as a single text, whether it succeeds
// or fails.
struct PathCase {
    const char* name;
    const char* root;
    const char* text;
    // On, the path follows nodes already in the tree; off, it adds new ones, which have id 0 while
    // the root keeps 1.
    bool reuse;
    // The node chain, or the exact message of the plain exception.
    const char* expected;
};

// Test names show the case name instead of the bytes of the case.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

class PathExpressionTest : public ::testing::TestWithParam<PathCase> {};

// Both outcomes end up in one string, so a path that should fail but succeeds shows its chain in
// the failure output.
TEST_P(PathExpressionTest, FollowsOrNamesTheFault)
{
    const PathCase& c = GetParam();
    querytest::ExpandedTree tree(QString::fromUtf8(c.root));
    QString result;
    try {
        result = chain(tree.root()->FollowPathExpression(QString::fromUtf8(c.text), c.reuse));
    } catch (const Exception& e) {
        // Faults in a path must be reported as plain messages. An internal error stops the case
        // here, before its text is compared.
        ASSERT_FALSE(e.message().startsWith(QStringLiteral("Intern feil"))) << e.message().toStdString();
        result = e.message();
    }
    EXPECT_EQ(result, QString::fromUtf8(c.expected));
}

// A dot follows a key field and an arrow goes to a table. ORD.BOK_ID->FORFATTER takes the key in
// BOK_ID to node 2 and goes on to node 3. An arrow needs exactly one key between the tables, in
// either direction: ORD->TYDING works against the key, but ORD->BOK is refused because BOK_ID and
// KJELDE_BOK_ID both lead there. The field form settles which is meant, so ORD.KJELDE_BOK_ID
// reaches node 10.
const PathCase pathCases[] = {
    {"key_field_then_table", "ORD", "ORD.BOK_ID->FORFATTER", true, "1 ORD / 2 BOK / 3 FORFATTER"},
    {"new_nodes_without_reuse", "ORD", "ORD.BOK_ID->FORFATTER", false, "1 ORD / 0 BOK / 0 FORFATTER"},
    {"self_key_one_of_two_listings", "ORD", "ORD->ORD", true, "1 ORD / 4 ORD"},
    {"second_key_to_same_table", "ORD", "ORD.KJELDE_BOK_ID", true, "1 ORD / 10 BOK"},
    {"inverse_key", "ORD", "ORD->TYDING", true, "1 ORD / 12 TYDING"},
    {"two_field_steps", "ORD", "ORD.HOVUDORD_ID.BOK_ID", true, "1 ORD / 4 ORD / 5 BOK"},
    {"lone_gt_is_arrow", "BOK", "BOK>FORFATTER", true, "1 BOK / 2 FORFATTER"},
    {"trailing_dot", "ORD", "ORD.", true, "1 ORD"},
    {"two_separators", "ORD", "ORD..OPPSLAG", true, "Syntax feil i Sti-uttrykk: ORD..OPPSLAG"},
    {"leading_dot", "ORD", ".ORD", true,
     "Ugyldig sti-uttrykk, \".\" kan ikke være første tegn i sti-uttrykket. (.ORD)"},
    {"leading_arrow", "ORD", "->BOK", true, "Syntax feil i Sti-uttrykk: ->BOK"},
    {"unknown_table", "ORD", "NOSUCH", true, "Fant ikke tabellnavnet: NOSUCH referrert i sti-uttrykket: NOSUCH"},
    {"unknown_field", "ORD", "ORD.NOSUCH", true,
     "Ugyldig sti-uttrykk: Feltet \"NOSUCH\" finnes ikke i tabellen: \"ORD.\r\n\r\nSti-uttrykket var: ORD.NOSUCH"},
    {"field_without_key", "ORD", "ORD.OPPSLAG", true,
     "Feltet OPPSLAG i sti-uttrykket: ORD.OPPSLAG synes ikke å være et \"singulært\" fremmednøkkelfelt, som det må "
     "være for å brukes i sti-uttrykk."},
    {"two_keys_between_tables", "ORD", "ORD->BOK", true,
     "Det må finnes nøyaktig én fremmednøkkel mellom tabellene: ORD og BOK , men istedet ble: 2 funnet. "
     "Sti-uttrykk: ORD->BOK"},
    {"no_key_between_tables", "ORD", "ORD->FORFATTER", true,
     "Det må finnes nøyaktig én fremmednøkkel mellom tabellene: ORD og FORFATTER , men ingen ble funnet. "
     "Sti-uttrykk: ORD->FORFATTER"},
};

INSTANTIATE_TEST_SUITE_P(Paths, PathExpressionTest, ::testing::ValuesIn(pathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike an arrow in a path, this lookup accepts several keys between two tables and takes the
// first, so BOK is joined through ORD_BOK.
TEST(TableNodeTest, FindOrAddChildForTableUsesTheFirstKeyOrNamesTheMissingOne)
{
    querytest::ExpandedTree tree(QStringLiteral("ORD"), 0);
    const zyl::Ref<IZylTableNode> book = tree.root()->FindOrAddChildForTable(querytest::table("BOK"), true);
    EXPECT_EQ(book->GetJoinToParent()->GetForeignKey()->Name(), QStringLiteral("ORD_BOK"));
    EXPECT_EQ(tree.root()->FindOrAddChildForTable(querytest::table("BOK"), true).get(), book.get());
    // Asked from BOK for ORD, the lookup goes back to the parent instead of adding another ORD
    // below the book.
    EXPECT_EQ(book->FindOrAddChildForTable(querytest::table("ORD"), true).get(), tree.root().get());
    // For its own table the root does not return itself but gets a child, joined through the key
    // from ORD to ORD.
    const zyl::Ref<IZylTableNode> self = tree.root()->FindOrAddChildForTable(querytest::table("ORD"), true);
    EXPECT_EQ(self->GetJoinToParent()->GetForeignKey()->Name(), QStringLiteral("ORD_HOVUDORD"));
    // Only BOK and the second ORD are there: the repeated request for BOK added nothing.
    EXPECT_EQ(tree.root()->GetChildren()->GetCount(), 2);
    try {
        tree.root()->FindOrAddChildForTable(querytest::table("FORFATTER"), true);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ingen fremmednøkkel mellom ORD og FORFATTER"));
    }
}

// Missing parents are appended behind the nodes already listed, one chain after the other. Node 3
// brings 2 and 1; node 5 then brings only 4, since 1 is already in the list. The result is 3, 5,
// 2, 1, 4, without duplicates.
TEST(TableNodeTest, AddMissingParentsCompletesTheChainsToTheRoot)
{
    querytest::ExpandedTree tree(QStringLiteral("ORD"));
    const zyl::Ref<IZylTableNodes> nodes(new TZylTableNodes);
    nodes->Add(tree.node(3));
    nodes->Add(tree.node(5));
    nodes->AddMissingParents();
    QList<int> ids;
    for (int i = 0; i < nodes->GetCount(); ++i)
        ids << nodes->GetItem(i)->GetNodeID();
    EXPECT_EQ(ids, QList<int>({3, 5, 2, 1, 4}));
}

// Joins print parent side first whichever way the key points.
TEST(TableJoinTest, PrintsEachPairParentSideFirst)
{
    TZylMetaData_Table* word = querytest::table("ORD");
    TZylMetaData_Table* book = querytest::table("BOK");
    // Built by hand with two field pairs, to show how the conditions are linked with AND. It is
    // declared before the joins that point to it and so outlives them.
    TZylMetaData_ForeignKey twoPairs(querytest::metaData(), QStringLiteral("ORD_BOK_TO_PAR"));
    twoPairs.AddFieldPair(word->FindFieldByName(QStringLiteral("BOK_ID")), book->FindFieldByName(QStringLiteral("ID")),
                          nullptr);
    twoPairs.AddFieldPair(word->FindFieldByName(QStringLiteral("KJELDE_BOK_ID")),
                          book->FindFieldByName(QStringLiteral("TITTEL")), nullptr);
    TZylMetaData_ForeignKey* onePair = querytest::metaData()->FindSingularForeignKeyForField(
        word->FindFieldByName(QStringLiteral("BOK_ID")));

    // Each key is used in both directions. Swapping parent and child swaps the two sides of each
    // pair but keeps the order of the pairs.
    const struct {
        TZylMetaData_ForeignKey* key;
        TZylMetaData_Table* parent;
        TZylMetaData_Table* child;
        const char* expected;
    } cases[] = {
        {onePair, word, book, "ORD.BOK_ID=BOK.ID"},
        {onePair, book, word, "BOK.ID=ORD.BOK_ID"},
        {&twoPairs, word, book, "ORD.BOK_ID=BOK.ID AND ORD.KJELDE_BOK_ID=BOK.TITTEL"},
        {&twoPairs, book, word, "BOK.ID=ORD.BOK_ID AND BOK.TITTEL=ORD.KJELDE_BOK_ID"},
    };
    for (const auto& c : cases) {
        const zyl::Ref<IZylTableNode> parent(new TZylTableNode(c.parent));
        const zyl::Ref<IZylTableNode> child(new TZylTableNode(c.child));
        // These nodes belong to no tree, so the test gives them the aliases that the join text
        // puts before the field names.
        parent->SetAlias(c.parent->Name());
        child->SetAlias(c.child->Name());
        // The child comes before the parent in this constructor.
        const zyl::Ref<IZYLTableJoin> join(new TZylTableJoin_ForeignKey(c.key, child, parent));
        EXPECT_EQ(join->GetSQL(), QString::fromUtf8(c.expected));
        join->SetOuterJoin(true);
        EXPECT_EQ(join->GetSQL(), QString::fromUtf8(c.expected)) << "the outer flag is the builder's business";
    }

    // Joins take their pairs from the key.
    const zyl::Ref<IZylTableNode> parent(new TZylTableNode(word));
    // A join without a child is enough here, because the call below raises.
    const zyl::Ref<IZYLTableJoin> join(new TZylTableJoin_ForeignKey(onePair, nullptr, parent));
    try {
        join->AddNewFieldPair();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("not meant to be called.")));
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("Problemet oppstod i: TZylTableJoin_ForeignKey.AddNewFieldPair")));
    }
}

} // namespace
