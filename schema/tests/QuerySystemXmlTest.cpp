// The query XML: its exact form, a round trip through a second builder, the faults of
// stored texts, and stored queries turned back into SQL.

#include "schema/tests/QuerySystemTestSupport.h"

#include "foundation/ZYL_Errors.h"
#include "schema/ZYL_FieldLayout.h"
#include "schema/ZYL_InSubQueryValue.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_TableNodes.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Gives a new builder rooted at ORD and already in the defining state, so a test can add
// constraints or load XML at once. Two calls share the metadata but have separate root nodes.
zyl::Ref<IZylQueryBuilder> wordBuilder()
{
    const zyl::Ref<IZylQueryBuilder> builder(
        new TZylQueryBuilder(querytest::metaData(), querytest::table(QStringLiteral("ORD"))));
    builder->EnsureState(IZylQueryBuilder::kStateDefining);
    return builder;
}

// Adds a constraint the way a typed search text would: the path picks the node, the field is
// looked up in that node's table, and CreateFromText chooses the constraint class. The path begins
// with the root's own name, so "ORD" stays on node 1, while "ORD.BOK_ID->FORFATTER" ends two
// levels down, at node 3 in the XML of the first test.
void addFromText(IZylQueryBuilder* builder, const QString& path, const QString& field, const QString& text)
{
    const zyl::Ref<IZylTableNode> node = builder->GetRootNode()->FollowPathExpression(path, true);
    const zyl::Ref<IZylNodeField> nodeField(new TZylNodeField(node, node->GetTable()->FindFieldByName(field)));
    builder->GetConstraints()->Add(builder->GetConstraints()->CreateFromText(nodeField.get(), text));
}

// type, node id, field name and value of every constraint.
QStringList describe(IZylQueryConstraints* constraints)
{
    QStringList lines;
    for (int i = 0; i < constraints->GetCount(); ++i) {
        // The cast result is used directly, so this helper is for queries whose constraints are
        // all of this class.
        auto* constraint = dynamic_cast<TZylSimpleQueryConstraint*>(constraints->GetItem(i).get());
        // Name and value go into one arg() call, which fills both in a single pass, so a percent
        // sign in a search text is not mistaken for a place marker.
        lines << QStringLiteral("%1 %2 %3 [%4]")
                     .arg(constraint->GetTypeName())
                     .arg(constraint->TableNode()->GetNodeID())
                     .arg(constraint->Field()->Name(), constraint->GetValueText());
    }
    return lines;
}

// Compares the whole text, so indentation, attribute order and line ends are part of what is
// checked.
TEST(QueryXmlTest, WritesOnlyTheInnerNodesAndTheConstraints)
{
    const zyl::Ref<IZylQueryBuilder> builder = wordBuilder();
    // A node only the layout shows is not part of the query.
    const zyl::Ref<IZylMetaData_FieldLayout> layout(new TZylMetaData_FieldLayout(querytest::metaData()));
    // The layout gets the builder's own root, so the TYDING node found next belongs to the same
    // tree that the query is written from.
    layout->SetRootNode(builder->GetRootNode());
    const zyl::Ref<IZylTableNode> meaning = builder->GetRootNode()->FollowPathExpression(QStringLiteral("ORD->TYDING"), true);
    zyl::Ref<IZylMetaData_FieldInLayout> shown;
    layout->GetFields()->AddNew(&shown);
    shown->SetTableNode(meaning);
    shown->SetField(meaning->GetTable()->FindFieldByName(QStringLiteral("TEKST")));
    builder->SetFieldLayout(layout);
    // wordBuilder() entered the defining state before there was a layout; leaving it and entering
    // again makes the builder start defining with the layout in place.
    builder->EnsureState(IZylQueryBuilder::kStateNone);
    builder->EnsureState(IZylQueryBuilder::kStateDefining);
    addFromText(builder.get(), QStringLiteral("ORD"), QStringLiteral("OPPSLAG"), QStringLiteral("hus%"));
    addFromText(builder.get(), QStringLiteral("ORD.BOK_ID->FORFATTER"), QStringLiteral("NAVN"), QStringLiteral("Aasen"));
    // Node 2 has no constraint of its own but is written because it leads to node 3, while the
    // TYDING node is absent. A FieldRef points back at a Node element: NodeID 3 is the node of
    // table 203, and 20302 is NAVN in that table.
    const QStringList expected = {
        QStringLiteral("<Query>"),
        QStringLiteral("   <Node ID=\"1\" TableID=\"201\">"),
        QStringLiteral("      <Node ID=\"2\" TableID=\"202\">"),
        QStringLiteral("         <Node ID=\"3\" TableID=\"203\">"),
        QStringLiteral("         </Node>"),
        QStringLiteral("      </Node>"),
        QStringLiteral("   </Node>"),
        QStringLiteral("   <Constraints>"),
        QStringLiteral("      <Constraint Type=\"AdvancedString\">"),
        QStringLiteral("         <Value>hus%</Value>"),
        QStringLiteral("         <FieldRef NodeID=\"1\" FieldID=\"20102\"/>"),
        QStringLiteral("      </Constraint>"),
        QStringLiteral("      <Constraint Type=\"AdvancedString\">"),
        QStringLiteral("         <Value>Aasen</Value>"),
        QStringLiteral("         <FieldRef NodeID=\"3\" FieldID=\"20302\"/>"),
        QStringLiteral("      </Constraint>"),
        QStringLiteral("   </Constraints>"),
        QStringLiteral("</Query>"),
    };
    // join() puts CRLF between the lines and nothing after the last, so a trailing line break in
    // the output would fail the test.
    EXPECT_EQ(builder->SaveToXML(), expected.join(QStringLiteral("\r\n")));
}

// Checks the round trip by constraints, SQL and XML, since a loss in one of them might not show in
// the others.
TEST(QueryXmlTest, ASecondBuilderReadsTheSameQuery)
{
    const zyl::Ref<IZylQueryBuilder> first = wordBuilder();
    // Holds the characters that XML must escape, both kinds of quote, a line break and letters
    // outside ASCII.
    addFromText(first.get(), QStringLiteral("ORD"), QStringLiteral("OPPSLAG"),
                QStringLiteral("a<b & 'c' \"d\"\næøå"));
    addFromText(first.get(), QStringLiteral("ORD"), QStringLiteral("AAR"), QStringLiteral("1990..2000"));
    addFromText(first.get(), QStringLiteral("ORD"), QStringLiteral("VEKT"), QStringLiteral("3,5"));
    addFromText(first.get(), QStringLiteral("ORD"), QStringLiteral("DEFINISJON"), QStringLiteral("hus"));
    addFromText(first.get(), QStringLiteral("ORD"), QStringLiteral("KODE"), QStringLiteral("#null"));
    // Follows two references in a row, so the stored node ids go deeper than the root's direct
    // children.
    addFromText(first.get(), QStringLiteral("ORD.HOVUDORD_ID.BOK_ID"), QStringLiteral("TITTEL"), QStringLiteral("%bog%"));
    addFromText(first.get(), QStringLiteral("ORD->TYDING"), QStringLiteral("TEKST"), QStringLiteral("{bygning}"));
    TZylMetaData_Field* id = querytest::table(QStringLiteral("ORD"))->FindFieldByName(QStringLiteral("ID"));
    // The id list is built directly on the root node and the ID field, not from a typed text like
    // the constraints above.
    first->GetConstraints()->Add(zyl::Ref<IZylSimpleQueryConstraint>(
        new TZylInSubQueryConstraint(first->GetRootNode(), QStringLiteral("1,2,3"), id)));
    const QString xml = first->SaveToXML();

    // The second builder has its own nodes, so loading must map the node ids of the XML to them
    // before the constraints can be attached.
    const zyl::Ref<IZylQueryBuilder> second = wordBuilder();
    second->LoadFromXML(xml);

    EXPECT_EQ(describe(second->GetConstraints().get()), describe(first->GetConstraints().get()));
    // Comparing the two lists alone would not notice a text that the first builder had already
    // altered, hence the literal.
    EXPECT_EQ(describe(second->GetConstraints().get()).first(),
              QStringLiteral("AdvancedString 1 OPPSLAG [a<b & 'c' \"d\"\næøå]"));
    EXPECT_EQ(second->GetState(), IZylQueryBuilder::kStateDefining);
    EXPECT_EQ(second->GetSQL(), first->GetSQL());
    EXPECT_EQ(second->SaveToXML(), xml);
    // Equal statements could still be equally invalid, so the database has to run this one.
    EXPECT_NO_THROW(querytest::column(second->GetSQL()));

    // The inspector finds the editable constraint of a node's field; an id list is not one.
    const zyl::Ref<IZylInspectorEditableConstraint> editable = second->GetConstraints()->FindEditable(
        second->GetRootNode().get(), querytest::table(QStringLiteral("ORD"))->FindFieldByName(QStringLiteral("AAR")));
    // An assertion that stops the test, because the next line dereferences the result.
    ASSERT_TRUE(editable);
    EXPECT_EQ(editable->GetValueText(), QStringLiteral("1990..2000"));
    EXPECT_FALSE(second->GetConstraints()->FindEditable(second->GetRootNode().get(), id));
}

struct BrokenCase {
    // Becomes the last part of the test's name, so it must be unique in the table and consist of
    // letters, digits and underscores.
    const char* name;
    const char* xml;
    // "internal", "plain" or "convert".
    const char* kind;
    // A part of the message is enough, as expectRaised() looks for it with contains().
    const char* message;
    // The place an internal error names; empty for none.
    const char* place;
    // The constraints read before the fault, which stay.
    int kept;
};

// Test names show the case name instead of the bytes of the case.
void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.name;
}

class BrokenQueryXmlTest : public ::testing::TestWithParam<BrokenCase> {};

// Works by joining adjacent literals, so the arguments must be string literals themselves. Type
// and ref are whole attribute lists, which lets a case leave an attribute out, and a value may
// carry tags: "x</Value><Value>y" yields two Value elements.
#define CONSTRAINT(type, value, ref) "<Constraint " type "><Value>" value "</Value><FieldRef " ref "/></Constraint>"
#define QUERY(nodes, constraints) "<Query>" nodes "<Constraints>" constraints "</Constraints></Query>"
// A single node for the root table, enough for constraints on ORD's own fields.
#define ROOT "<Node ID=\"1\" TableID=\"201\"/>"

// The exception must not undo the load: constraints read before the fault stay in the builder,
// which is still in the defining state afterwards.
TEST_P(BrokenQueryXmlTest, NamesTheFaultAndKeepsWhatWasRead)
{
    const BrokenCase& c = GetParam();
    const zyl::Ref<IZylQueryBuilder> builder = wordBuilder();
    querytest::expectRaised([&] { builder->LoadFromXML(QString::fromUtf8(c.xml)); }, c.kind, c.message, c.place);
    EXPECT_EQ(builder->GetConstraints()->GetCount(), c.kept);
    EXPECT_EQ(builder->GetState(), IZylQueryBuilder::kStateDefining);
}

// Placed before the faulty constraint in the cases, so that a count of 1 shows both that reading
// got that far and that the first constraint was kept.
#define GOOD CONSTRAINT("Type=\"String\"", "hus", "NodeID=\"1\" FieldID=\"20102\"")

// A fault in the document or its nodes keeps 0 constraints even where GOOD is present, because the
// nodes are mapped before the constraints are read; a fault in the second constraint keeps 1. The
// case two_values writes its type as "string" and still reaches the string reader, so case does
// not matter there. In in_sub_query_unclosed_literal the doubled quote after b stands for a quote
// inside the literal, which therefore has no end.
const BrokenCase brokenCases[] = {
    {"not_well_formed", "<Query><Node ID=\"1\"", "internal", "XML spørring mangler hovedelement.",
     "TZylQueryBuilder.LoadFromXML", 0},
    {"bare_start_tag", "<QUERY>", "internal", "XML spørring mangler hovedelement.", "TZylQueryBuilder.LoadFromXML", 0},
    {"no_node", QUERY("", GOOD), "internal", "Manglet Rotnode element", "TZylQueryBuilder.SetupInternalIDMapping", 0},
    {"no_type", QUERY(ROOT, GOOD CONSTRAINT("", "x", "NodeID=\"1\" FieldID=\"20102\"")), "internal",
     "Constraint type i <Constraint> element mangler Type attributt.", "TZylQueryBuilder.CreateConstraintFromDomElement", 1},
    {"unknown_type", QUERY(ROOT, GOOD CONSTRAINT("Type=\"Fuzzy\"", "x", "NodeID=\"1\" FieldID=\"20102\"")), "internal",
     "Constraint type \"Fuzzy\" i <Constraint> element er ukjent.", "TZylQueryBuilder.CreateConstraintFromDomElement", 1},
    {"two_values", QUERY(ROOT, GOOD CONSTRAINT("Type=\"string\"", "x</Value><Value>y", "NodeID=\"1\" FieldID=\"20102\"")),
     "internal", "Ikke entyding <Value> element i <Constraint>", "TZylSimpleStringConstraintReader.CreateFromDOMConstraint", 1},
    {"no_node_id", QUERY(ROOT, GOOD CONSTRAINT("Type=\"Null\"", "#NULL", "FieldID=\"20102\"")), "internal",
     "Manglende NodeID i <FieldRef> element", "TZylNullConstraintReader.CreateFromDOMConstraint", 1},
    {"node_id_not_a_number", QUERY(ROOT, GOOD CONSTRAINT("Type=\"Null\"", "#NULL", "NodeID=\"x\" FieldID=\"20102\"")),
     "convert", "NodeID", "", 1},
    {"unmapped_node", QUERY(ROOT, GOOD CONSTRAINT("Type=\"Null\"", "#NULL", "NodeID=\"99\" FieldID=\"20102\"")), "plain",
     "Klarte ikke avbilde nodeID=99 til gjeldende node", "", 1},
    {"unknown_field", QUERY(ROOT, GOOD CONSTRAINT("Type=\"Null\"", "#NULL", "NodeID=\"1\" FieldID=\"99999\"")),
     "internal", "Klarte ikke finne felt med ID=99999 i tabellnoden: ORD", "", 1},
    // A stored id condition is never code: its value reaches the WHERE clause as it stands.
    {"in_sub_query_code", QUERY(ROOT, GOOD CONSTRAINT("Type=\"InSubQuery\"", "(-1) or true", "NodeID=\"1\" FieldID=\"20101\"")),
     "plain", "«(-1) or true»", "", 1},
    {"in_sub_query_longer_list_statement",
     QUERY(ROOT, GOOD CONSTRAINT("Type=\"InSubQuery\"", "select objekt_id from lister__listedata where liste_id = 1 or true",
                                 "NodeID=\"1\" FieldID=\"20101\"")),
     "plain", "«select objekt_id from lister__listedata where liste_id = 1 or true»", "", 1},
    {"in_sub_query_unclosed_literal", QUERY(ROOT, GOOD CONSTRAINT("Type=\"InSubQuery\"", "'a', 'b''", "NodeID=\"1\" FieldID=\"20101\"")),
     "plain", "«'a', 'b''»", "", 1},
    {"unknown_table", QUERY("<Node ID=\"1\" TableID=\"201\"><Node ID=\"2\" TableID=\"999\"/></Node>", GOOD), "plain",
     "Tabell med ID: 999 finnes ikke lenger. (Innlesing av XML Layout)", "", 0},
};

// Without the name generator GoogleTest would number the cases instead of naming them.
INSTANTIATE_TEST_SUITE_P(Faults, BrokenQueryXmlTest, ::testing::ValuesIn(brokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the in_sub_query cases above: lists of numbers or quoted texts, with or
// without parentheses, and the picked-list statement must be accepted.
TEST(QueryXmlTest, StoredIdConditionsOfTheProgramsOwnMakingLoad)
{
    for (const QString& value : {QStringLiteral("1,2,3"), QStringLiteral("('a''b')"), QStringLiteral(" ( -4 , 'x' ) "),
                                 ZylPickedListObjectIdSql(20),
                                 QStringLiteral("(SELECT OBJEKT_ID FROM LISTER__LISTEDATA WHERE LISTE_ID=20)")}) {
        const zyl::Ref<IZylQueryBuilder> builder = wordBuilder();
        // The macros leave one place marker where the value goes. It is escaped first, so that a
        // markup character in it could not break the XML.
        const QString xml = QStringLiteral(QUERY(ROOT, CONSTRAINT("Type=\"InSubQuery\"", "%1", "NodeID=\"1\" FieldID=\"20101\"")))
                                .arg(value.toHtmlEscaped());
        EXPECT_NO_THROW(builder->LoadFromXML(xml)) << value.toStdString();
        // Compared without the outer blanks, so " ( -4 , 'x' ) " passes whether or not they
        // survive; the inner ones must.
        EXPECT_TRUE(builder->GetSQL().contains(value.trimmed())) << value.toStdString();
    }
}

// Takes one search through two routes, the builder's own SQL and the SQL made from its saved XML,
// and expects the same root keys from both.
TEST(StoredQueryTest, BecomesSQLThatSelectsTheRootKeysOfTheSearch)
{
    const zyl::Ref<IZylQueryBuilder> search = wordBuilder();
    addFromText(search.get(), QStringLiteral("ORD"), QStringLiteral("OPPSLAG"), QStringLiteral("hus%"));
    addFromText(search.get(), QStringLiteral("ORD.BOK_ID"), QStringLiteral("TITTEL"), QStringLiteral("%o%"));
    const QList<int> found = querytest::ids(search->GetSQL());
    // Pins the result to known rows, so that two empty lists cannot pass as equal; the ascending
    // order also makes the sorted comparison below valid.
    ASSERT_EQ(found, QList<int>({1, 2, 5}));

    const QString sql = BuildSQLForXMLQuery(querytest::metaData(), 201, search->SaveToXML());
    QList<int> stored = querytest::ids(sql);
    // The order of the stored query's rows is not part of what is checked, so they are sorted
    // first.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, found);
    // Used inside IN (...), the statement must select a single column and stand as a subquery.
    EXPECT_EQ(querytest::ids(QStringLiteral("SELECT ORD.ID FROM LEKS.ORD ORD WHERE ORD.ID in (") + sql
                             + QStringLiteral(") ORDER BY ORD.ID")),
              found);

    // Stored texts may spell the document element in capitals.
    const QString capitals =
        search->SaveToXML().replace(QStringLiteral("Query>"), QStringLiteral("QUERY>"));
    // The replacement catches the opening and the closing tag alike, as both end in "Query>", and
    // the resulting SQL must be identical.
    EXPECT_EQ(BuildSQLForXMLQuery(querytest::metaData(), 201, capitals), sql);

    try {
        BuildSQLForXMLQuery(querytest::metaData(), 999, search->SaveToXML());
        // Reached only when nothing was thrown; without it a missing exception would pass
        // unnoticed.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Klarte ikke finne metatabell med id: 999"));
    }
}

} // namespace
