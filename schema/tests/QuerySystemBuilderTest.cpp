// The query builder: its expanded tree, and searches with constraints and layouts
// turned into one SELECT that PostgreSQL runs on the fixture.

#include "schema/tests/QuerySystemTestSupport.h"

#include "foundation/ZYL_Basis.h"
#include "foundation/ZYL_Errors.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_FieldLayout.h"
#include "schema/ZYL_MetaData.h"
#include "schema/ZYL_QueryConstraints.h"
#include "schema/ZYL_KeyOrderedSQL.h"
#include "schema/ZYL_QuerySystem_Imp.h"
#include "schema/ZYL_TableNodes.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Prints each node as number, alias and table, followed for a child by its key, the direction and
// the join condition, so one list comparison covers numbering, naming and joins.
TEST(QueryBuilderTreeTest, ExpandsNumbersAndNamesTheTreeOfTheRoot)
{
    // Starts without a table and sets the root afterwards, while other tests here hand the table
    // to the constructor.
    const zyl::Ref<IZylQueryBuilder> builder(new TZylQueryBuilder(querytest::metaData(), nullptr));
    builder->SetRootTable(querytest::table(QStringLiteral("ORD")));
    builder->EnsureState(IZylQueryBuilder::kStateBuilt);
    const zyl::Ref<IZylTableNodes> nodes = builder->GetTableNodes();
    QStringList lines;
    for (int i = 0; i < nodes->GetCount(); ++i) {
        const zyl::Ref<IZylTableNode> node = nodes->GetItem(i);
        // Alias and table name go into one arg call, so a percent sign in the alias could not be
        // taken for a place marker.
        QString line = QStringLiteral("%1 %2 %3").arg(node->GetNodeID()).arg(node->GetAlias(), node->GetTable()->Name());
        // The root has no join to a parent, so its line ends after the table name.
        if (const zyl::Ref<IZYLTableJoin> join = node->GetJoinToParent()) {
            TZylMetaData_ForeignKey* key = join->GetForeignKey();
            // The arrow is -> when the key belongs to the parent's table and <- when it belongs to
            // the child's. TYDING_ORD starts in TYDING, so under ORD it prints <-. For the self
            // key both tables are ORD, which counts as forward.
            const bool forward = key->FromTable() == node->GetParent()->GetTable();
            line += QStringLiteral(" %1 %2 %3").arg(key->Name(), forward ? QStringLiteral("->") : QStringLiteral("<-"),
                                                    join->GetSQL());
        }
        lines << line;
    }
    // The self key gives one child that does not follow it again; the inverse key is
    // followed from ORD and joined the other way round.
    const QStringList expected = {
        QStringLiteral("1 ORD ORD"),
        QStringLiteral("2 BOK BOK ORD_BOK -> ORD.BOK_ID=BOK.ID"),
        QStringLiteral("3 FORFATTER FORFATTER BOK_FORFATTER -> BOK.FORFATTER_ID=FORFATTER.ID"),
        QStringLiteral("4 ORD2 ORD ORD_HOVUDORD -> ORD.HOVUDORD_ID=ORD2.ID"),
        QStringLiteral("5 BOK2 BOK ORD_BOK -> ORD2.BOK_ID=BOK2.ID"),
        QStringLiteral("6 FORFATTER2 FORFATTER BOK_FORFATTER -> BOK2.FORFATTER_ID=FORFATTER2.ID"),
        QStringLiteral("7 BOK3 BOK ORD_KJELDEBOK -> ORD2.KJELDE_BOK_ID=BOK3.ID"),
        QStringLiteral("8 FORFATTER3 FORFATTER BOK_FORFATTER -> BOK3.FORFATTER_ID=FORFATTER3.ID"),
        QStringLiteral("9 TYDING TYDING TYDING_ORD <- ORD2.ID=TYDING.ORD_ID"),
        QStringLiteral("10 BOK4 BOK ORD_KJELDEBOK -> ORD.KJELDE_BOK_ID=BOK4.ID"),
        QStringLiteral("11 FORFATTER4 FORFATTER BOK_FORFATTER -> BOK4.FORFATTER_ID=FORFATTER4.ID"),
        QStringLiteral("12 TYDING2 TYDING TYDING_ORD <- ORD.ID=TYDING2.ORD_ID"),
    };
    // Numbers run depth first: everything below ORD2 (5 to 9) comes before ORD's next child, 10.
    // Aliases count per table in the same order, so the third BOK met is BOK3. The expected
    // statements below depend on this: a search through ORD->TYDING joins TYDING2, although the
    // statement has no other TYDING.
    EXPECT_EQ(lines, expected);

    // With depth 0 the root is not expanded at all, but it still gets number 1.
    querytest::ExpandedTree flat(QStringLiteral("ORD"), 0);
    EXPECT_EQ(flat.root()->GetChildren()->GetCount(), 0);
    EXPECT_EQ(flat.root()->GetNodeID(), 1);
}

// A column to show. The path starts at the root's name; a dot is followed by the key column to go
// through, an arrow by the table to reach. "ORD.BOK_ID->FORFATTER" thus goes from ORD by way of
// BOK to FORFATTER.
struct Shown {
    const char* path;
    const char* field;
};

// A search text typed for one column, with the path written as in Shown.
struct Typed {
    const char* path;
    const char* field;
    const char* text;
};

// One search and what it must give. The layout list is read only when useLayout is set. For a case
// that raises an error, sql holds the start of the message and rows a text found somewhere in it.
struct BuilderCase {
    const char* name;
    const char* root;
    bool useLayout;
    std::vector<Shown> layout;
    std::vector<Typed> constraints;
    bool showAll;
    int orderByMode;
    bool rowId;
    // The statement, or the start of the error it raises.
    const char* sql;
    // The rows, "; " between rows and "|" between values; the row id left out.
    const char* rows;
};

// Test names show the case name instead of the bytes of the case.
void PrintTo(const BuilderCase& c, std::ostream* os)
{
    *os << c.name;
}

// The rows of the statement, with the row id column left out (its values depend on
// how often the fixture was installed).
QString rowsOf(const QString& sql)
{
    // Runs the statement on the fixture, so a case also shows that PostgreSQL accepts what the
    // builder wrote.
    const std::unique_ptr<platform::DataSet> rows = querytest::services()->OpenDataSet(sql);
    QStringList printed;
    for (; !rows->eof(); rows->next()) {
        QStringList values;
        for (int i = 0; i < rows->fieldCount(); ++i) {
            const platform::Field* field = rows->field(i);
            // The column is left out by name, not by position, so the same function serves
            // statements with and without it. A null is printed as <null> to keep it apart from an
            // empty text.
            if (field->fieldName().compare(QStringLiteral("rowid"), Qt::CaseInsensitive) != 0)
                values << (field->isNull() ? QStringLiteral("<null>") : field->asString());
        }
        printed << values.join(u'|');
    }
    return printed.join(QStringLiteral("; "));
}

// The builder of the case, built and sorted.
zyl::Ref<IZylQueryBuilder> builtCase(const BuilderCase& c)
{
    const zyl::Ref<IZylQueryBuilder> builder(new TZylQueryBuilder(querytest::metaData(), nullptr));
    builder->SetIncludeRowID(c.rowId);
    builder->SetRootTable(querytest::table(QString::fromUtf8(c.root)));
    // Layout and constraints both find their nodes from this root. A table that is both shown and
    // searched is then one node with one join, as in constrained_and_shown_is_inner.
    const zyl::Ref<IZylTableNode> root = builder->GetRootNode();
    if (c.useLayout) {
        // The layout belongs to the case, and the root key is added to the builder's own copy of
        // it.
        const zyl::Ref<IZylMetaData_FieldLayout> layout(new TZylMetaData_FieldLayout(querytest::metaData()));
        layout->SetRootNode(root);
        for (const Shown& shown : c.layout) {
            const zyl::Ref<IZylTableNode> node = root->FollowPathExpression(QString::fromUtf8(shown.path), true);
            zyl::Ref<IZylMetaData_FieldInLayout> entry;
            // Shown in the order listed; the root key the builder adds comes last.
            const int index = layout->GetFields()->AddNew(&entry);
            entry->SetDisplayOrder(index + 1);
            entry->SetTableNode(node);
            entry->SetField(node->GetTable()->FindFieldByName(QString::fromUtf8(shown.field)));
        }
        builder->SetFieldLayout(layout);
    }
    // With this set, a table that is only shown gets a LEFT JOIN, so words without a book stay in
    // the result. A table with a constraint keeps its plain JOIN either way.
    builder->SetOuterJoinLayoutNodes(c.showAll);
    // Constraints have to be added in this state: the build that follows takes its joins from
    // them, and one added later would not reach those joins.
    builder->EnsureState(IZylQueryBuilder::kStateDefining);
    for (const Typed& typed : c.constraints) {
        const zyl::Ref<IZylTableNode> node = root->FollowPathExpression(QString::fromUtf8(typed.path), true);
        const zyl::Ref<IZylNodeField> nodeField(
            new TZylNodeField(node, node->GetTable()->FindFieldByName(QString::fromUtf8(typed.field))));
        builder->GetConstraints()->Add(
            builder->GetConstraints()->CreateFromText(nodeField.get(), QString::fromUtf8(typed.text)));
    }
    builder->EnsureState(IZylQueryBuilder::kStateBuilt);
    // The order is no part of the build and may be changed afterwards without building again, as
    // the cursor test does.
    builder->SetOrderByMode(c.orderByMode);
    return builder;
}

class QueryBuilderTest : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(QueryBuilderTest, BuildsOneStatementThatRuns)
{
    const BuilderCase& c = GetParam();
    // Counted before the builder exists. The inner block lets go of the builder and its layout
    // before the count is taken again.
    const int nodesBefore = TZylTableNode::LiveCount();
    {
        const zyl::Ref<IZylQueryBuilder> builder = builtCase(c);
        QString sql;
        // An error's message takes the place of the statement, so both outcomes are judged below
        // by how the text starts. A case that expects a statement but raises an error fails there,
        // and so does the reverse.
        try {
            sql = builder->GetSQL();
        } catch (const Exception& e) {
            sql = e.message();
        }
        if (sql.startsWith(QStringLiteral("SELECT"))) {
            EXPECT_EQ(sql, QString::fromUtf8(c.sql));
            EXPECT_EQ(rowsOf(sql), QString::fromUtf8(c.rows));
            // What a window's cursor runs finds the same rows in the same order.
            EXPECT_EQ(rowsOf(ZylCursorSQL(builder.get())), QString::fromUtf8(c.rows));
        } else {
            EXPECT_TRUE(sql.startsWith(QString::fromUtf8(c.sql))) << sql.toStdString();
            EXPECT_TRUE(sql.contains(QString::fromUtf8(c.rows))) << sql.toStdString();
        }
    }
    EXPECT_EQ(TZylTableNode::LiveCount(), nodesBefore) << "a tree outlived its builder";
}

// Shown by several cases: the headword and the title of its book, which need one join between
// them.
const Shown wordAndBook[] = {{"ORD", "OPPSLAG"}, {"ORD.BOK_ID", "TITTEL"}};

// The cursor test picks cases 0 and 7 by position, so new cases belong at the end. The first two
// differ only in showAll: Husmann (13) has no book, so it comes out with <null> when the join is
// outer and drops out when it is inner. LOGG has no key: sorting by key then adds no ORDER BY, and
// without a layout there is no column left to select, which is an error. The range ".." has no
// bounds and leaves no trace in the WHERE.
const BuilderCase builderCases[] = {
    {"worked_example_show_all", "ORD", true, {wordAndBook[0], wordAndBook[1]}, {{"ORD", "OPPSLAG", "hus%"}}, true, 1,
     true,
     "SELECT ORD.rowid, ORD.OPPSLAG, BOK.TITTEL, ORD.ID FROM LEKS.ORD ORD LEFT JOIN LEKS.BOK BOK ON ORD.BOK_ID=BOK.ID "
     "WHERE upper(ORD.OPPSLAG) LIKE 'HUS%' ORDER BY ORD.ID",
     "Hus|Norsk Ordbog|1; hus|Norsk Ordbog|2; Husbonde|Bærboka|5; Husmann|<null>|13"},
    {"worked_example_without_show_all", "ORD", true, {wordAndBook[0], wordAndBook[1]}, {{"ORD", "OPPSLAG", "hus%"}},
     false, 1, true,
     "SELECT ORD.rowid, ORD.OPPSLAG, BOK.TITTEL, ORD.ID FROM LEKS.ORD ORD JOIN LEKS.BOK BOK ON ORD.BOK_ID=BOK.ID "
     "WHERE upper(ORD.OPPSLAG) LIKE 'HUS%' ORDER BY ORD.ID",
     "Hus|Norsk Ordbog|1; hus|Norsk Ordbog|2; Husbonde|Bærboka|5"},
    {"three_levels_deep_no_layout", "ORD", false, {}, {{"ORD.BOK_ID->FORFATTER", "NAVN", "Aasen"}}, true, 1, false,
     "SELECT ORD.ID FROM LEKS.ORD ORD JOIN LEKS.BOK BOK ON ORD.BOK_ID=BOK.ID JOIN LEKS.FORFATTER FORFATTER ON "
     "BOK.FORFATTER_ID=FORFATTER.ID WHERE upper(FORFATTER.NAVN) = 'AASEN' ORDER BY ORD.ID",
     "1; 2; 5; 6; 7; 8; 9"},
    {"constrained_and_shown_is_inner", "ORD", true, {wordAndBook[0], wordAndBook[1]},
     {{"ORD.BOK_ID", "TITTEL", "Bymål"}}, true, 1, false,
     "SELECT ORD.OPPSLAG, BOK.TITTEL, ORD.ID FROM LEKS.ORD ORD JOIN LEKS.BOK BOK ON ORD.BOK_ID=BOK.ID "
     "WHERE upper(BOK.TITTEL) = 'BYMÅL' ORDER BY ORD.ID",
     "Huus|Bymål|3; Rådhus|Bymål|4; hytte|Bymål|11; Christian|Bymål|12"},
    {"same_table_twice", "ORD", false, {}, {{"ORD.HOVUDORD_ID.BOK_ID", "TITTEL", "Norsk Ordbog"}}, false, 1, false,
     "SELECT ORD.ID FROM LEKS.ORD ORD JOIN LEKS.ORD ORD2 ON ORD.HOVUDORD_ID=ORD2.ID JOIN LEKS.BOK BOK2 ON "
     "ORD2.BOK_ID=BOK2.ID WHERE upper(BOK2.TITTEL) = 'NORSK ORDBOG' ORDER BY ORD.ID",
     "2; 3; 11"},
    {"inverse_key", "ORD", false, {}, {{"ORD->TYDING", "TEKST", "bygning"}}, false, 1, false,
     "SELECT ORD.ID FROM LEKS.ORD ORD JOIN LEKS.TYDING TYDING2 ON ORD.ID=TYDING2.ORD_ID "
     "WHERE upper(TYDING2.TEKST) = 'BYGNING' ORDER BY ORD.ID",
     "1"},
    {"empty_condition_left_out", "ORD", false, {}, {{"ORD", "AAR", ".."}, {"ORD", "OPPSLAG", "hus"}}, false, 1, false,
     "SELECT ORD.ID FROM LEKS.ORD ORD WHERE upper(ORD.OPPSLAG) = 'HUS' ORDER BY ORD.ID", "1; 2"},
    {"neither_constraints_nor_layout", "ORD", false, {}, {}, false, 1, false,
     "SELECT ORD.ID FROM LEKS.ORD ORD ORDER BY ORD.ID", "1; 2; 3; 4; 5; 6; 7; 8; 9; 10; 11; 12; 13"},
    {"picture_in_layout", "ORD", true, {{"ORD", "OPPSLAG"}, {"ORD", "BILDE"}}, {{"ORD", "OPPSLAG", "\"Hus\""}}, false,
     1, false, "SELECT ORD.OPPSLAG, ORD.BILDE, ORD.ID FROM LEKS.ORD ORD WHERE ORD.OPPSLAG like 'Hus' ORDER BY ORD.ID",
     "Hus|<null>|1"},
    {"key_order_without_key", "LOGG", true, {{"LOGG", "TEKST"}}, {{"LOGG", "TEKST", "endra"}}, false, 1, false,
     "SELECT LOGG.TEKST FROM LEKS.LOGG LOGG WHERE upper(LOGG.TEKST) = 'ENDRA'", "endra"},
    {"custom_order_without_text", "ORD", false, {}, {{"ORD", "OPPSLAG", "\"Hus\""}}, false, 2, false,
     "SELECT ORD.ID FROM LEKS.ORD ORD WHERE ORD.OPPSLAG like 'Hus'", "1"},
    {"no_key_no_layout", "LOGG", false, {}, {}, false, 0, false, "Intern feil",
     "Problemet oppstod i: TZylQueryBuilder.GetSQLClause_Projection"},
};

// googletest accepts only letters, digits and underscores in these names and needs each to be
// unique, which binds the name of every case.
INSTANTIATE_TEST_SUITE_P(Searches, QueryBuilderTest, ::testing::ValuesIn(builderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In key order with conditions the cursor's statement finds the keys alone and sorts only
// them; each key's rows follow. Any other order, or no condition, leaves the plain
// statement.
TEST(QueryBuilderCursorTest, KeyOrderWithConditionsSortsTheKeysBeforeReadingTheRows)
{
    const int nodesBefore = TZylTableNode::LiveCount();
    {
        // Case 0 has a condition and is sorted by key, the two things that bring about the
        // two-step statement.
        const zyl::Ref<IZylQueryBuilder> builder = builtCase(builderCases[0]);
        // The first subquery finds and sorts the keys; the LATERAL one reads the rows of one key
        // at a time. DISTINCT matters when a join repeats a key: a key met twice would otherwise
        // have its two rows read twice, giving four. OFFSET 0 keeps PostgreSQL from merging a
        // subquery into the outer query. The brackets round the original condition make the added
        // key test apply to all of it.
        EXPECT_EQ(ZylCursorSQL(builder.get()),
                  QStringLiteral("SELECT ZYL_RADER.* FROM (SELECT DISTINCT ORD.ID AS ZYL_NOKKEL FROM LEKS.ORD ORD LEFT JOIN "
                                 "LEKS.BOK BOK ON ORD.BOK_ID=BOK.ID WHERE upper(ORD.OPPSLAG) LIKE 'HUS%' ORDER BY 1 OFFSET "
                                 "0) ZYL_NOKLAR CROSS JOIN "
                                 "LATERAL (SELECT ORD.rowid, ORD.OPPSLAG, BOK.TITTEL, ORD.ID FROM LEKS.ORD ORD LEFT JOIN "
                                 "LEKS.BOK BOK ON ORD.BOK_ID=BOK.ID WHERE (upper(ORD.OPPSLAG) LIKE 'HUS%') AND ORD.ID = "
                                 "ZYL_NOKLAR.ZYL_NOKKEL OFFSET 0) ZYL_RADER ORDER BY ZYL_NOKLAR.ZYL_NOKKEL"));
        // The rows keep the plain statement's column names.
        const std::unique_ptr<platform::DataSet> rows = querytest::services()->OpenDataSet(ZylCursorSQL(builder.get()));
        QStringList names;
        for (int i = 0; i < rows->fieldCount(); ++i)
            names << rows->field(i)->fieldName().toUpper();
        // PostgreSQL folds unquoted names to lower case, hence the upper-casing. The helper column
        // ZYL_NOKKEL must not show up here, since readers of the cursor look for the plain
        // columns.
        EXPECT_EQ(names, QStringList({"ROWID", "OPPSLAG", "TITTEL", "ID"}));
        // The built tree and its constraint are reused; only the order changes between the
        // statements.
        for (int mode : {IZylQueryBuilder::kOrderByNone, IZylQueryBuilder::kOrderByCustom}) {
            builder->SetOrderByMode(mode);
            builder->SetOrderBy(QStringLiteral("OPPSLAG"));
            EXPECT_EQ(ZylCursorSQL(builder.get()), builder->GetSQL());
        }
        // Case 7 is sorted by key but has no condition, so there is nothing to find keys by and
        // the plain statement stays.
        const zyl::Ref<IZylQueryBuilder> unrestricted = builtCase(builderCases[7]);
        EXPECT_EQ(ZylCursorSQL(unrestricted.get()), unrestricted->GetSQL());
    }
    EXPECT_EQ(TZylTableNode::LiveCount(), nodesBefore);
}

TEST(QueryBuilderStateTest, GoingBackToDefiningClearsTheConstraints)
{
    const zyl::Ref<IZylQueryBuilder> builder(
        new TZylQueryBuilder(querytest::metaData(), querytest::table(QStringLiteral("ORD"))));
    builder->EnsureState(IZylQueryBuilder::kStateDefining);
    const zyl::Ref<IZylNodeField> nodeField(
        new TZylNodeField(builder->GetRootNode(), querytest::table(QStringLiteral("ORD"))->FindFieldByName("OPPSLAG")));
    builder->GetConstraints()->Add(builder->GetConstraints()->CreateFromText(nodeField.get(), QStringLiteral("hus")));
    // GetSQL is called while the builder is still defining and carries it through the build
    // itself. No order has been chosen, so the statement has no ORDER BY.
    EXPECT_EQ(builder->GetSQL(), QStringLiteral("SELECT ORD.ID FROM LEKS.ORD ORD WHERE upper(ORD.OPPSLAG) = 'HUS'"));

    // Added after the build: reaches neither the joins nor, after going back, the list.
    builder->GetConstraints()->Add(builder->GetConstraints()->CreateFromText(nodeField.get(), QStringLiteral("x")));
    // Going back from built to defining empties the whole list, both the constraint that was built
    // and the late one. Whoever goes back has to add the constraints again.
    builder->EnsureState(IZylQueryBuilder::kStateDefining);
    EXPECT_EQ(builder->GetConstraints()->GetCount(), 0);
    EXPECT_EQ(builder->GetSQL(), QStringLiteral("SELECT ORD.ID FROM LEKS.ORD ORD"));
}

// Parents and children hold each other: a replaced tree that was not taken apart
// would stay alive.
TEST(QueryBuilderStateTest, ANewRootTakesTheOldTreeApart)
{
    // Taken before the builder is made, so the differences below count this builder's nodes alone.
    const int nodesBefore = TZylTableNode::LiveCount();
    const zyl::Ref<IZylQueryBuilder> builder(
        new TZylQueryBuilder(querytest::metaData(), querytest::table(QStringLiteral("ORD"))));
    builder->EnsureState(IZylQueryBuilder::kStateBuilt);
    builder->SetRootTable(querytest::table(QStringLiteral("BOK")));
    // Nodes alive must equal nodes listed. If the ORD tree were still held together by its own
    // references, its nodes would be counted as well and the difference would be larger than the
    // BOK list.
    EXPECT_EQ(TZylTableNode::LiveCount() - nodesBefore, builder->GetTableNodes()->GetCount());
    EXPECT_EQ(builder->GetSQL(), QStringLiteral("SELECT BOK.ID FROM LEKS.BOK BOK"));

    // Clear keeps the root alone.
    builder->Clear();
    // The root survives because the builder still refers to it, yet the node list is empty: after
    // Clear not even the root is listed until the tree is expanded again.
    EXPECT_EQ(TZylTableNode::LiveCount() - nodesBefore, 1);
    EXPECT_EQ(builder->GetRootNode()->GetChildren()->GetCount(), 0);
    EXPECT_EQ(builder->GetTableNodes()->GetCount(), 0);
}

// A caller can keep a layout and use it for several searches, so building a statement must not
// leave an extra column in it.
TEST(QueryBuilderStateTest, TheRootKeyIsAddedToTheBuildersCopyOfTheLayoutOnly)
{
    const zyl::Ref<IZylQueryBuilder> builder(
        new TZylQueryBuilder(querytest::metaData(), querytest::table(QStringLiteral("ORD"))));
    const zyl::Ref<IZylMetaData_FieldLayout> layout(new TZylMetaData_FieldLayout(querytest::metaData()));
    layout->SetRootNode(builder->GetRootNode());
    zyl::Ref<IZylMetaData_FieldInLayout> headword;
    layout->GetFields()->AddNew(&headword);
    headword->SetTableNode(builder->GetRootNode());
    headword->SetField(querytest::table(QStringLiteral("ORD"))->FindFieldByName(QStringLiteral("OPPSLAG")));
    builder->SetFieldLayout(layout);

    // Neither has a display order: by name.
    EXPECT_EQ(builder->GetSQL(), QStringLiteral("SELECT ORD.ID, ORD.OPPSLAG FROM LEKS.ORD ORD"));
    EXPECT_EQ(builder->GetFieldsInLayout()->GetCount(), 2);
    EXPECT_EQ(layout->GetFields()->GetCount(), 1);
}

} // namespace
