// Field layouts: their XML, read back onto a freshly expanded tree, the faults of
// stored texts, and the store of layouts in the database.

#include "schema/tests/QuerySystemTestSupport.h"

#include "foundation/L1StringList.h"
#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/Package.h"
#include "platform/Session.h"
#include "schema/ZYL_DoaMetaController.h"
#include "schema/ZYL_FieldLayout.h"
#include "schema/ZYL_FieldLayoutStore.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_TableNodes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

namespace {

// Checks field layouts, the columns chosen for a search, each tied to a node of the table tree.
// Rows of path, field, width and order are built into a layout, saved as XML and loaded onto a
// second tree, where nodes are matched again through the ids in the text. Faulty texts go through
// a parameterised test that expects a given exception. The store tests share one session and
// controller for the whole suite and remove their rows by name prefix after each test. The last
// test feeds a stored layout to the query builder and checks the finished statement.
struct Entry {
    // Starts at the root table and ends at the node that owns the field: ORD.BOK_ID->FORFATTER
    // reaches the author node through the book.
    const char* path;
    const char* field;
    // 0 means no width, and the saved XML then has no Width attribute.
    int width;
    int displayOrder;
};

// Builds a layout whose entries keep the order of the list. The field is looked up in the table of
// the node the path reached, so the same field name can be used on different nodes.
zyl::Ref<IZylMetaData_FieldLayout> layoutOn(const zyl::Ref<IZylTableNode>& root, std::initializer_list<Entry> entries)
{
    const zyl::Ref<IZylMetaData_FieldLayout> layout(new TZylMetaData_FieldLayout(querytest::metaData()));
    layout->SetRootNode(root);
    for (const Entry& e : entries) {
        // Reuse is on, so the path lands on nodes the tree already has. Nodes made without reuse
        // carry id 0, and the XML could not tell them apart.
        const zyl::Ref<IZylTableNode> node = root->FollowPathExpression(QString::fromUtf8(e.path), true);
        zyl::Ref<IZylMetaData_FieldInLayout> entry;
        // The new entry already belongs to the layout when it is handed back, so the setters below
        // change it in place.
        layout->GetFields()->AddNew(&entry);
        entry->SetTableNode(node);
        entry->SetField(node->GetTable()->FindFieldByName(QString::fromUtf8(e.field)));
        entry->SetWidth(e.width);
        entry->SetDisplayOrder(e.displayOrder);
    }
    return layout;
}

// "node:field width order" of every entry.
QStringList describe(IZylMetaData_FieldsInLayout* fields)
{
    QStringList lines;
    for (int i = 0; i < fields->GetCount(); ++i) {
        const zyl::Ref<IZylMetaData_FieldInLayout> entry = fields->GetItem(i);
        lines << QStringLiteral("%1:%2 %3 %4")
                     .arg(entry->GetTableNode()->GetNodeID())
                     .arg(entry->GetField()->Name())
                     .arg(entry->GetWidth())
                     .arg(entry->GetDisplayOrder());
    }
    return lines;
}

// Shows up as 1000000000 in the described lines. On saving, an entry with this value gets no
// DisplayOrder attribute.
constexpr int kNone = IZylMetaData_FieldInLayout::kNoDisplayOrder;

// Loads the text onto a tree of its own, so a match has to come from the ids in the XML and not
// from shared node objects. Only nodes on the way to a used field are written: the second case
// reaches nodes 3 and 12, which brings in 1 and 2 as parents and leaves out 4 to 11.
TEST(FieldLayoutXmlTest, WritesTheUsedNodesAndTheFieldsAndReadsThemBack)
{
    const struct {
        // An initializer_list only refers to its elements. Initialising this local array with
        // braces keeps them alive as long as the array; a list copied out of it would not.
        std::initializer_list<Entry> entries;
        QStringList xml;
        QStringList readBack;
    } cases[] = {
        {{{"ORD", "OPPSLAG", 120, kNone}, {"ORD", "KODE", 0, 3}},
         {"<Layout>", "   <Node ID=\"1\" TableID=\"201\">", "   </Node>", "   <Fields>",
          "      <Field ID=\"20102\" Node=\"1\" Width=\"120\"/>", "      <Field ID=\"20103\" Node=\"1\" DisplayOrder=\"3\"/>",
          "   </Fields>", "</Layout>"},
         {"1:OPPSLAG 0 1000000000", "1:KODE 0 3"}},
        {{{"ORD", "OPPSLAG", 0, 1}, {"ORD.BOK_ID->FORFATTER", "NAVN", 80, 2}, {"ORD->TYDING", "TEKST", 0, kNone}},
         {"<Layout>", "   <Node ID=\"1\" TableID=\"201\">", "      <Node ID=\"2\" TableID=\"202\">",
          "         <Node ID=\"3\" TableID=\"203\">", "         </Node>", "      </Node>",
          "      <Node ID=\"12\" TableID=\"204\">", "      </Node>", "   </Node>", "   <Fields>",
          "      <Field ID=\"20102\" Node=\"1\" DisplayOrder=\"1\"/>",
          "      <Field ID=\"20302\" Node=\"3\" Width=\"80\" DisplayOrder=\"2\"/>",
          "      <Field ID=\"20403\" Node=\"12\"/>", "   </Fields>", "</Layout>"},
         {"1:OPPSLAG 0 1", "3:NAVN 0 2", "12:TEKST 0 1000000000"}},
    };
    for (const auto& c : cases) {
        querytest::ExpandedTree written(QStringLiteral("ORD"));
        const QString xml = layoutOn(written.root(), c.entries)->SaveToXML();
        // An exact comparison: three spaces per level, CRLF between the lines and no line break
        // after the last one.
        EXPECT_EQ(xml, c.xml.join(QStringLiteral("\r\n")));

        querytest::ExpandedTree fresh(QStringLiteral("ORD"));
        const zyl::Ref<IZylMetaData_FieldLayout> read(new TZylMetaData_FieldLayout(querytest::metaData()));
        read->SetRootNode(fresh.root());
        read->LoadFromXML(xml);
        EXPECT_EQ(describe(read->GetFields().get()), c.readBack) << "widths are not read back";
        // Since loading leaves the widths at 0, saving the loaded layout writes no Width at all:
        // the 120 of the first case is gone after one round.
        EXPECT_EQ(read->SaveToXML().count(QStringLiteral("Width")), 0);
    }
}

// Node 7 in the text is matched by its table, 202, below the root and becomes node 2 of this tree,
// so its field is kept as 2:TITTEL. The entries for the undeclared node 77 and the unknown field
// 99999 disappear without an exception. An empty DisplayOrder counts as no order.
TEST(FieldLayoutXmlTest, SkipsUnknownNodesAndFields)
{
    querytest::ExpandedTree tree(QStringLiteral("ORD"));
    const zyl::Ref<IZylMetaData_FieldLayout> layout(new TZylMetaData_FieldLayout(querytest::metaData()));
    layout->SetRootNode(tree.root());
    layout->LoadFromXML(QStringLiteral("<Layout><Node ID=\"1\" TableID=\"201\"><Node ID=\"7\" TableID=\"202\"/></Node>"
                                       "<Fields><Field ID=\"20102\" Node=\"1\"/><Field ID=\"20102\" Node=\"77\"/>"
                                       "<Field ID=\"99999\" Node=\"1\"/><Field ID=\"20202\" Node=\"7\" DisplayOrder=\"\"/>"
                                       "</Fields></Layout>"));
    EXPECT_EQ(describe(layout->GetFields().get()), QStringList({"1:OPPSLAG 0 1000000000", "2:TITTEL 0 1000000000"}));
}

// The builder shows the columns in this order.
TEST(FieldLayoutXmlTest, SortsByDisplayOrderThenByFieldName)
{
    querytest::ExpandedTree tree(QStringLiteral("ORD"));
    const zyl::Ref<IZylMetaData_FieldLayout> layout = layoutOn(
        tree.root(), {{"ORD", "VEKT", 0, kNone}, {"ORD", "OPPSLAG", 0, 2}, {"ORD", "AAR", 0, kNone},
                      {"ORD.BOK_ID", "TITTEL", 0, 2}, {"ORD", "KODE", 0, 7}, {"ORD.BOK_ID", "ID", 0, 2}});
    // Three entries share order 2 and are sorted by name alone: ID and TITTEL of node 2 end up on
    // either side of OPPSLAG of node 1. KODE with 7 follows, then the two without an order, AAR
    // before VEKT.
    layout->GetFields()->SortByDisplayOrder();
    EXPECT_EQ(describe(layout->GetFields().get()),
              QStringList({"2:ID 0 2", "1:OPPSLAG 0 2", "2:TITTEL 0 2", "1:KODE 0 7", "1:AAR 0 1000000000",
                           "1:VEKT 0 1000000000"}));
}

// One layout text that must not load, with the exception it has to raise.
struct BrokenLayout {
    // Becomes part of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* xml;
    // Rows of kind internal also name the method that raised the fault; plain and convert rows
    // leave the place empty.
    const char* kind;
    const char* message;
    const char* place;
};

// Test names show the case name instead of the bytes of the case.
void PrintTo(const BrokenLayout& c, std::ostream* os)
{
    *os << c.name;
}

class BrokenLayoutXmlTest : public ::testing::TestWithParam<BrokenLayout> {};

// Each case gets a new tree, so a load that stops halfway cannot leave anything behind for the
// next one.
TEST_P(BrokenLayoutXmlTest, NamesTheFault)
{
    const BrokenLayout& c = GetParam();
    querytest::ExpandedTree tree(QStringLiteral("ORD"));
    const zyl::Ref<IZylMetaData_FieldLayout> layout(new TZylMetaData_FieldLayout(querytest::metaData()));
    layout->SetRootNode(tree.root());
    querytest::expectRaised([&] { layout->LoadFromXML(QString::fromUtf8(c.xml)); }, c.kind, c.message, c.place);
}

// A valid field list for the rows whose fault lies in the nodes. It is a macro because
// neighbouring string literals are joined at compile time, which a named constant would not allow.
#define FIELDS "<Fields><Field ID=\"20102\" Node=\"1\"/></Fields>"

// The root node needs an ID but no TableID, as the field rows show: they get past a root with only
// an ID and fail later. Child nodes need both. Table 999 is unknown to the metadata, while 203 is
// known as FORFATTER but does not hang directly below ORD, hence the two different messages.
const BrokenLayout brokenLayouts[] = {
    {"not_a_document", "Layout", "internal", "XML layout mangler hovedelement.", "TZylMetaData_FieldLayout.LoadFromXML"},
    {"no_node", "<Layout>" FIELDS "</Layout>", "internal", "Manglet Rotnode element",
     "TZylMetaData_FieldLayout.SetupInternalIDMapping"},
    {"node_without_id", "<Layout><Node TableID=\"201\"/>" FIELDS "</Layout>", "internal", "Node element må ha ID",
     "TZylMetaData_FieldLayout.ConnectNodes_Recursive"},
    {"child_not_a_node", "<Layout><Node ID=\"1\"><Table/></Node>" FIELDS "</Layout>", "internal",
     "Forventet <Node> element.", "TZylInternalIDMapping.ConnectNodes_Recursive"},
    {"child_without_table", "<Layout><Node ID=\"1\"><Node ID=\"2\"/></Node>" FIELDS "</Layout>", "internal",
     "Manglende TableID attribute i <Node>", "TZylInternalIDMapping.TryConnectNodeInParent_Recursive"},
    {"table_gone", "<Layout><Node ID=\"1\"><Node ID=\"2\" TableID=\"999\"/></Node>" FIELDS "</Layout>", "plain",
     "Tabell med ID: 999 finnes ikke lenger. (Innlesing av XML Layout)", ""},
    {"table_not_a_child", "<Layout><Node ID=\"1\"><Node ID=\"2\" TableID=\"203\"/></Node>" FIELDS "</Layout>",
     "plain", "Problemer under XML Layout innlesing. Fant ikke metaTabell: FORFATTER i NextNodes til gjeldende tabellnode",
     ""},
    {"field_without_node", "<Layout><Node ID=\"1\"/><Fields><Field ID=\"20102\"/></Fields></Layout>", "internal",
     "Manglende Node for <Field> element", "TZylMetaData_FieldLayout.ReadLayoutFromLayoutElement"},
    {"field_without_id", "<Layout><Node ID=\"1\"/><Fields><Field Node=\"1\"/></Fields></Layout>", "internal",
     "Manglende ID for <Field> element", "TZylMetaData_FieldLayout.ReadLayoutFromLayoutElement"},
    {"order_not_a_number", "<Layout><Node ID=\"1\"/><Fields><Field ID=\"20102\" Node=\"1\" DisplayOrder=\"abc\"/>"
     "</Fields></Layout>", "convert", "DisplayOrder", ""},
    {"node_id_not_a_number", "<Layout><Node ID=\"en\"/>" FIELDS "</Layout>", "convert", "'en'", ""},
};

INSTANTIATE_TEST_SUITE_P(Faults, BrokenLayoutXmlTest, ::testing::ValuesIn(brokenLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// The store, on a meta controller of the fixture's application. It commits, so its
// layouts carry names of this process and are deleted afterwards.
class FieldLayoutStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The session is released into a plain pointer, so the suite has to delete it itself at
        // the end.
        session = testsupport::connectedSession().release();
        owner = new QObject;
        auto* package = new platform::Package(owner);
        package->setSession(session);
        // Application id, session and package are all set before Activate; keep that order when
        // adding settings.
        controller = new TZYL_DOAMetaController(owner);
        controller->SetApplicationID(3);
        controller->SetSession(session);
        controller->SetGenericOperationsPackage(package);
        controller->Activate();
    }

    static void TearDownTestSuite()
    {
        // The owner goes first, as it is the parent of the package and the controller, and both
        // were given the session.
        delete owner;
        delete session;
    }

    // Runs after each test, even one that an ASSERT cut short. Deleting by prefix rather than by
    // id also removes rows whose id the test never got to see.
    void TearDown() override
    {
        querytest::services()->ExecSQL(QStringLiteral("DELETE FROM SKJEMA__FELT_OPPSETT WHERE NAVN LIKE ")
                                           + QStringLiteral("'") + prefix + QStringLiteral("%'"),
                                       false);
        // The delete lasts only once it is committed; otherwise the layouts would remain for later
        // runs.
        querytest::services()->Commit();
    }

    zyl::Ref<IZylMetaData_FieldLayoutManager> store() const { return controller->GetFieldLayoutManager(); }

    // Leaves out the id, which the tests check separately. The four texts go into a single arg
    // call, which fills its places in one pass, so a percent sign in a name or in the XML is not
    // taken for a place marker. Inside the fixture this hides the function of the same name above.
    static QString describe(IZylMetaData_FieldLayoutInfo* info)
    {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(info->GetTableID())
            .arg(info->GetName(), info->GetXML(), info->GetShowAll() ? QStringLiteral("1") : QStringLiteral("0"),
                 info->GetSortOrder());
    }

    // Made anew for each test object, so a test body and its TearDown work with the same prefix.
    const QString prefix = testsupport::uniqueName(QStringLiteral("oppsett"));
    // Static because gtest creates a new fixture object for each test, while the connection and
    // the controller serve the whole suite.
    static inline platform::Session* session = nullptr;
    static inline QObject* owner = nullptr;
    static inline TZYL_DOAMetaController* controller = nullptr;
};

// Takes one layout through insert, update and delete, with a second one beside it to show that the
// others are left alone.
TEST_F(FieldLayoutStoreTest, SavesListsLoadsAndDeletes)
{
    const zyl::Ref<IZylMetaData_FieldLayoutManager> layouts = store();
    TStringList none;
    EXPECT_EQ(layouts->ListForTable(205, &none), 0);
    EXPECT_EQ(none.count(), 0);
    // Only this process's layouts are counted: other runs may store layouts of 201 meanwhile.
    const auto ours = [&](TStringList& list) {
        int n = 0;
        for (int i = 0; i < list.count(); ++i)
            n += list.strings(i).startsWith(prefix) ? 1 : 0;
        return n;
    };
    TStringList before;
    layouts->ListForTable(201, &before);
    const int storedBefore = ours(before);

    const zyl::Ref<IZylMetaData_FieldLayoutInfo> info(new TZylMetaData_FieldLayoutInfo);
    info->SetTableID(201);
    info->SetName(prefix + QStringLiteral(" O'Hara"));
    // The apostrophe in the name, the doubled one in the XML and the CRLF must come back
    // unchanged, which shows any quoting done once too often or too seldom.
    info->SetXML(QStringLiteral("<Layout Note='it''s'>\r\n</Layout>"));
    info->SetShowAll(false);
    info->SetSortOrder(QStringLiteral("OPPSLAG"));
    layouts->Save(info.get());
    ASSERT_NE(info->GetID(), 0);
    EXPECT_EQ(describe(layouts->Load(info->GetID()).get()), describe(info.get())) << "the insert keeps every setting";

    info->SetName(prefix + QStringLiteral(" O'Hara 2"));
    info->SetShowAll(true);
    info->SetSortOrder(QStringLiteral(".NONE."));
    // Read before the second Save, to show that saving a layout that already has an id updates it
    // and does not give it a new one.
    const int id = info->GetID();
    layouts->Save(info.get());
    EXPECT_EQ(info->GetID(), id);
    EXPECT_EQ(describe(layouts->Load(id).get()), describe(info.get()));

    const zyl::Ref<IZylMetaData_FieldLayoutInfo> second(new TZylMetaData_FieldLayoutInfo);
    second->SetTableID(201);
    second->SetName(prefix + QStringLiteral(" andre"));
    layouts->Save(second.get());
    TStringList after;
    const int listed = layouts->ListForTable(201, &after);
    EXPECT_EQ(listed, after.count());
    EXPECT_EQ(ours(after), storedBefore + 2);
    // Each listed name carries its layout id as the object beside it. The lookup goes by name, so
    // the test does not depend on the order of the list.
    EXPECT_EQ(after.objects(after.indexOf(info->GetName())).toInteger(), id);
    EXPECT_EQ(after.objects(after.indexOf(second->GetName())).toInteger(), second->GetID());

    // Loading an unknown id does not raise. It returns an object with the requested id and default
    // settings: table 0, no name, no XML, show all on and sort order .PK.
    const zyl::Ref<IZylMetaData_FieldLayoutInfo> missing = layouts->Load(-7);
    EXPECT_EQ(missing->GetID(), -7);
    EXPECT_EQ(describe(missing.get()), QStringLiteral("0|||1|.PK."));

    layouts->Delete(id);
    // The second delete finds nothing and has to raise, so a caller learns that the layout was
    // already gone.
    try {
        layouts->Delete(id);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ble bedt om å slette layout med ID=%1, men ingen slik layout finnes i "
                                              "databasen. Derfor ingenting slettet.")
                                   .arg(id));
    }
    TStringList last;
    layouts->ListForTable(201, &last);
    EXPECT_EQ(ours(last), storedBefore + 1);
}

// The fixture's default layout of ORD, read from the store onto a search, gives the
// statement of the worked example.
TEST_F(FieldLayoutStoreTest, DefaultLayoutDrivesASearch)
{
    TZylMetaData_Table* word = querytest::table(QStringLiteral("ORD"));
    const zyl::Ref<IZylMetaData_FieldLayoutInfo> info = store()->Load(word->DefaultFieldLayoutID());
    const zyl::Ref<IZylQueryBuilder> builder(new TZylQueryBuilder(querytest::metaData(), nullptr));
    builder->SetIncludeRowID(true);
    builder->SetRootTable(word);
    const zyl::Ref<IZylMetaData_FieldLayout> layout(new TZylMetaData_FieldLayout(querytest::metaData()));
    // The layout must hang on the builder's own root; its fields then sit on the nodes the builder
    // writes into the statement.
    layout->SetRootNode(builder->GetRootNode());
    layout->LoadFromXML(info->GetXML());
    layout->SetShowAll(info->GetShowAll());
    layout->SetSortOrder(info->GetSortOrder());
    builder->SetFieldLayout(layout);
    // Show all turns the join to BOK into a LEFT JOIN, so words without a book stay in the result.
    builder->SetOuterJoinLayoutNodes(layout->GetShowAll());
    builder->EnsureState(IZylQueryBuilder::kStateDefining);
    const zyl::Ref<IZylNodeField> headword(
        new TZylNodeField(builder->GetRootNode(), word->FindFieldByName(QStringLiteral("OPPSLAG"))));
    // The text hus% comes out as upper(ORD.OPPSLAG) LIKE 'HUS%': both sides are in capitals, so
    // case does not matter.
    builder->GetConstraints()->Add(builder->GetConstraints()->CreateFromText(headword.get(), QStringLiteral("hus%")));
    builder->SetOrderByMode(layout->GetSortKind());
    EXPECT_EQ(builder->GetSQL(),
              QStringLiteral("SELECT ORD.rowid, ORD.OPPSLAG, BOK.TITTEL, ORD.ID FROM LEKS.ORD ORD LEFT JOIN LEKS.BOK BOK "
                             "ON ORD.BOK_ID=BOK.ID WHERE upper(ORD.OPPSLAG) LIKE 'HUS%' ORDER BY ORD.ID"));
}

} // namespace
