// Node types and relations read from the tree tables, planted by the test role in the
// test's own transaction over an emptied pair of tables; nodes are stand-ins that log
// what the node types ask of them.

#include "MetaDataTestSupport.h"
#include "TreeTestDoubles.h"

#include "foundation/ZYL_Basis.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "schema/ZYL_MetaDataTable.h"
#include "schema/ZYL_TreeHasChildren.h"
#include "schema/ZYL_TreeNodeInterfaces.h"
#include "schema/ZYL_TreeQueryTemplates.h"
#include "schema/ZYL_TreeViewSystem.h"
#include "schema/ZYL_TreeviewEvents.h"

#include <QStringList>

namespace {

using metatest::messageOf;

// The tree stand-in: nodes log their children and every query they are asked to run;
// the has-children test runs on the real database.
struct TreeLog;

// Logs the nodes the tree model announces; any focus change is a failure.
struct TreeLogListener : TZylTreeviewEventHandlerBase {
    // The tree creates its listener while it is itself under construction and keeps the event
    // system as a member. The listener therefore points back without counting a reference.
    explicit TreeLogListener(TreeLog* tree) : tree(tree) {}
    void OnNodeAdded(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                     const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args) override;
    void OnChangeNode(const zyl::Ref<IZylTreeview>&, QObject*, const zyl::Ref<IZylTreeview_ChangeNodeEventArgs>&) override
    {
        ADD_FAILURE() << "no focus change expected";
    }
    TreeLog* tree;
};

// The listener, the nodes and the handlers all write to this one list of entries, so a test can
// compare the order of steps across them. View operations other than GetEventSystem still fail.
struct TreeLog : treetest::TreeviewStub {
    zyl::Ref<IZylTreeviewEventSystem> GetEventSystem() override { return events; }

    // The listener only stores the pointer at this point. The members declared below are not
    // constructed yet, so nothing may be logged before the tree is complete.
    const zyl::Ref<IZylTreeviewEventSystem> events = treetest::eventSystemWith(zyl::Ref<IZylTreeviewEventHandler>(new TreeLogListener(this)));
    QStringList entries;
    // Must be set before a node runs a has-children query, since ExecQueryRowCount uses it without
    // a check. Tests that only log can leave it null.
    zyl::Ref<IZylDBServices> dbServices;
};

// Defined here because it needs the complete TreeLog. The cast picks the tree's interface pointer,
// so that the same kind of pointer is compared on both sides. The null sender is part of what is
// expected of these events.
void TreeLogListener::OnNodeAdded(const zyl::Ref<IZylTreeview>& treeview, QObject* sender,
                                  const zyl::Ref<IZylTreeview_NodeAddedEventArgs>& args)
{
    EXPECT_EQ(treeview.get(), static_cast<IZylTreeview*>(tree));
    EXPECT_EQ(sender, nullptr);
    tree->entries << QStringLiteral("added ") + args->GetNode()->GetNodeType()->GetName();
}

// Overrides just what creating children and testing for them need. A node type that asks for more
// runs into the failing stub.
struct LoggingNode : treetest::TreeNodeStub {
    LoggingNode(TreeLog* tree, zyl::Ref<IZylTreeNodeType> type, QString id)
        : tree(tree), type(std::move(type)), id(std::move(id))
    {
    }
    zyl::Ref<IZylTreeNodeType> GetNodeType() override { return type; }
    QString GetID() override { return id; }
    void SetCaption(const QString& text) override { caption = text; }
    // The new child has an empty id. This method logs nothing, so an "added" entry in the log
    // shows that the event was really sent and did not merely follow from the call.
    zyl::Ref<IZylTreeNode> AddChild(const zyl::Ref<IZylTreeNodeType>& childType) override
    {
        children.emplace_back(new LoggingNode(tree.get(), childType, {}));
        return children.back();
    }
    // The query is recorded as it was handed over, with its placeholders still in it, and is not
    // run. The fixed answer 2 lets a test recognise a count that came this way.
    int LoadChildrenByQuery(const QString& queryTemplate, const zyl::Ref<IZylTreeNodeType>& childType) override
    {
        tree->entries << QStringLiteral("query %1: %2").arg(childType->GetName(), queryTemplate);
        return 2;
    }
    // Unlike the child query, this one runs on the database. No child node is passed, so just the
    // parent's placeholder is filled in, and one row is enough for a yes.
    bool ExecQueryRowCount(const QString& queryTemplate) override
    {
        return tree->dbServices->ExecSQLRowsProcessed(SubstituteNodePlaceholders(this, {}, queryTemplate)) > 0;
    }
    zyl::Ref<IZylTreeview> GetTreeview() override { return tree; }

    // A counted reference keeps the tree alive as long as its nodes. The tree does not hold the
    // nodes, so no cycle arises.
    zyl::Ref<TreeLog> tree;
    zyl::Ref<IZylTreeNodeType> type;
    QString id;
    QString caption;
    std::vector<zyl::Ref<LoggingNode>> children;
};

// A handler that can create children itself. Its answer 3 differs from the 2 of a query and the 1
// of a grouping node, so a count tells which path was taken.
struct FactoryHandler : TZylTreeNodeTypeHandlerBase {
    explicit FactoryHandler(TreeLog* tree) : tree(tree) {}
    int LoadChildren(const zyl::Ref<IZylTreeNode>& parentNode, const zyl::Ref<IZylTreeNodeType>& childType) override
    {
        tree->entries << QStringLiteral("handler %1 below %2").arg(childType->GetName(), parentNode->GetID());
        return 3;
    }
    zyl::Ref<TreeLog> tree;
};

// Offers the handler interface and nothing more. A node type with this handler gets no child
// factory from it and keeps its default way of creating children.
struct PlainHandler : zyl::InterfacedObject, IZylTreeNodeTypeHandler {
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylTreeNodeTypeHandler>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
};

// The relations are inserted out of order, and sorteringsnr must sort them: 15, 12, 11, 13 with
// 40, 20, 10, 30 become 11, 12, 13, 15. Doubled quotes are SQL escapes, so ''x'' is stored as 'x'.
// Several rows have a twist: a table id that resolves to nothing, a symbol in other letter case,
// an empty child query beside a has-children query, and a type that is its own child.
const char* const kTree = R"(
    delete from zyl_metadata.tre__barn_for_nodetype;
    delete from zyl_metadata.tre__nodetype;
    insert into zyl_metadata.tre__nodetype (nodetype_id, navn, tabell_id, display_navn, bilde_navn) values
      (10, 'Rot', null, 'Roten', 'Metabasen#Mappe'),
      (11, 'Gruppe', null, null, null),
      (12, 'Ordklasse', 104, 'Ordklassar', 'metabasen#liste'),
      (13, 'Utan_tabell', 999999, null, null),
      (14, 'Teljing', null, null, null),
      (15, 'Sjolvlagd', null, null, null);
    insert into zyl_metadata.tre__barn_for_nodetype
      (forelder_nodetype_id, barn_nodetype_id, sorteringsnr, barn_query, har_barn_query) values
      (10, 15, 40, null, null),
      (10, 12, 20, 'select ordklasse_id as node_id from ordklasse where kode = ''[%ParentID%]''[%% and ordklasse_id = [%ID%] %%] order by 1',
       'select 1 from zyl_demo_ordbok.artikkel where ordklasse_id = [%ParentID%]'),
      (10, 11, 10, null, null),
      (10, 13, 30, 'select 1 as id, ''x'' as caption', null),
      (12, 14, 10, '', 'select 1 from zyl_demo_ordbok.artikkel where ordklasse_id = [%ParentID%]'),
      (12, 12, 20, 'select 2 as id, ''y'' as caption', null);
)";

class TreeViewSystemTest : public metatest::SessionTest {
protected:
    void SetUp() override { logOn(QStringLiteral("zyltest")); }

    // The metadata's own, already loaded system.
    IZylTreeViewSystem* buildTree(const char* rows)
    {
        // The rows must be in place before the build, because the build is what reads them.
        plant(QString::fromUtf8(rows));
        build(1);
        // The member keeps the reference, and the pointer returned below is borrowed from it. A
        // later call to this method replaces the member.
        system = zyl::queryInterface<IZylTreeViewSystem>(metaData->GetTreeViewSystem());
        return system.get();
    }

    // Needs the system to be set first. The true makes an unknown name raise, so a misspelt type
    // in a test does not come back as null.
    zyl::Ref<IZylTreeNodeType> type(const char* name) { return system->FindNodeTypeByName(QString::fromUtf8(name), true); }

    zyl::Ref<IZylTreeViewSystem> system;
};

// Keeps the order of the list, which the callers compare as well as the names.
QStringList childTypeNames(const zyl::Ref<IZylTreeNodeType>& type)
{
    QStringList names;
    const zyl::Ref<IZylTreeNodeTypeList> list = type->GetChildTypes();
    for (int i = 0; i < list->GetCount(); ++i)
        names << list->GetItem(i)->GetName();
    return names;
}

// The two functions treat a marked section in opposite ways: one drops it with its content, the
// other drops just the delimiters. For "a[%%b%%]c[%%d%%]e" that gives "ace" and "abcde". Spaces
// around a section stay, hence the double space before "order by" in the expected text.
TEST(TreeQueryTemplates, RefreshSectionsAreLeftOutOfTheChildQueryAndKeptInTheRefreshQuery)
{
    struct Case {
        QString stored, childQuery, refreshQuery;
    } const cases[] = {
        {"select id from t", "select id from t", "select id from t"},
        {"select id from t [%% where id = [%ID%] %%] order by 1", "select id from t  order by 1",
         "select id from t  where id = [%ID%]  order by 1"},
        {"a[%%b%%]c[%%d%%]e", "ace", "abcde"},
        // A closing delimiter before any opening one is plain text.
        {"x %%] y [%%z%%]", "x %%] y ", "x  y z"},
        {"[%%only%%]", "", "only"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripRefreshSections(c.stored), c.childQuery) << c.stored.toStdString();
        EXPECT_EQ(RemoveRefreshDelimiters(c.stored), c.refreshQuery) << c.stored.toStdString();
    }
}

// The second query has one closing and one opening delimiter, so comparing their numbers would
// find it balanced. The error depends on the last opening one having no closing one after it.
TEST(TreeQueryTemplates, AnUnclosedRefreshSectionIsAnInternalErrorNamingTheWholeQuery)
{
    for (const QString& stored : {QStringLiteral("select 1 [%% where x = 1"), QStringLiteral("a %%] b [%% c")})
        EXPECT_EQ(messageOf([&] { StripRefreshSections(stored); }),
                  metatest::internalError("Ubalansert [%%...%%] markering i treeview-query: \r\n\r\n" + stored));
}

// The answer counts the asked ids from 1 and the result counts from 0, so "3,1,2" becomes 2, 0, 1
// in the same order. An empty answer means that no node has children, and a leading zero is
// accepted.
TEST(TreeHasChildrenAnswer, PositionsAreReadAndAnAnswerOutsideTheIdsAskedIsAnInternalError)
{
    struct Good {
        QString answer;
        QList<int> positions;
    } const good[] = {
        {"", {}},
        {"1", {0}},
        {"3,1,2", {2, 0, 1}},
        {"03", {2}},
    };
    for (const Good& c : good)
        EXPECT_EQ(HasChildrenPositions(c.answer, 3), c.positions) << c.answer.toStdString();
    // Out of range, not a number, empty between commas, a sign, a number past any int.
    for (const QString answer : {"0", "4", "1,4", "x", "1,,2", "1,", ",1", "-1", "+1", " 1", "1.0", "２",
                                 "99999999999999999999999"})
        EXPECT_EQ(messageOf([&] { HasChildrenPositions(answer, 3); }),
                  metatest::internalError("Uventa svar frå databasen på kva nodar som har undernodar: " + answer))
            << answer.toStdString();
}

// Without a child node the [%ID%] placeholder is left in the text. A quote in an id is doubled so
// that it stays inside its SQL literal. Inserted text is not searched again: a parent id that
// reads "[%ID%]" comes out as it is, while the template's own [%ID%] becomes 5.
TEST(TreeQueryTemplates, PlaceholdersTakeTheNodeIdsInAnyLetterCaseAndOnlyOnce)
{
    const zyl::Ref<TreeLog> tree(new TreeLog);
    struct Case {
        QString parentId, nodeId;
        bool withNode;
        QString queryTemplate, expected;
    } const cases[] = {
        {"7", "", false, "where p = [%ParentID%] and id = [%ID%]", "where p = 7 and id = [%ID%]"},
        {"7", "9", true, "[%parentid%],[%PARENTID%],[%id%],[%Id%]", "7,7,9,9"},
        {"O'Neil", "", false, "where namn = '[%ParentID%]'", "where namn = 'O''Neil'"},
        {"[%ID%]", "5", true, "[%ParentID%]/[%ID%]", "[%ID%]/5"},
        {"", "", false, "no placeholders", "no placeholders"},
    };
    for (const Case& c : cases) {
        // The nodes have no type here, since the substitution needs nothing but their ids.
        const zyl::Ref<IZylTreeNode> parent(new LoggingNode(tree.get(), {}, c.parentId));
        const zyl::Ref<IZylTreeNode> node = c.withNode ? zyl::Ref<IZylTreeNode>(new LoggingNode(tree.get(), {}, c.nodeId))
                                                       : zyl::Ref<IZylTreeNode>();
        EXPECT_EQ(SubstituteNodePlaceholders(parent, node, c.queryTemplate), c.expected) << c.queryTemplate.toStdString();
    }
}

// A missing display name falls back to the type's name. A table id of null and one that names no
// known table both end as 0, and a symbol is found in any letter case but reports its own
// spelling.
TEST_F(TreeViewSystemTest, NodeTypesCarryTheirNamesTablesAndSymbolsAndAreFoundByIdOrAnyCaseOfTheirName)
{
    buildTree(kTree);
    struct Case {
        const char* name;
        int id, tableId;
        const char* displayName;
        const char* symbol;
    } const cases[] = {
        {"Rot", 10, 0, "Roten", "Metabasen#Mappe"},
        {"GRUPPE", 11, 0, "Gruppe", ""},
        {"ordklasse", 12, 104, "Ordklassar", "Metabasen#Liste"},
        {"Utan_tabell", 13, 0, "Utan_tabell", ""},
    };
    for (const Case& c : cases) {
        const zyl::Ref<IZylTreeNodeType> found = type(c.name);
        // Compares the objects themselves: both lookups must lead to the same node type, not to
        // equal copies.
        EXPECT_EQ(found, system->FindNodeTypeByID(c.id, false)) << c.name;
        EXPECT_EQ(found->GetTableID(), c.tableId) << c.name;
        // The table pointer and the table id must agree, so a type with id 0 has no table at all.
        EXPECT_EQ(found->GetTable() != nullptr, c.tableId != 0) << c.name;
        EXPECT_EQ(found->GetDisplayName(), c.displayName);
        EXPECT_EQ(found->GetGraphicSymbol() ? found->GetGraphicSymbol()->GetName() : QString(), c.symbol) << c.name;
    }
    // Looking up an unknown id answers null even with true as the second argument, whereas a name
    // lookup with true raises, as the check further down shows.
    EXPECT_FALSE(system->FindNodeTypeByID(999, true));
    EXPECT_FALSE(system->FindNodeTypeByName("Finst_ikkje", false));
    EXPECT_EQ(messageOf([&] { system->FindNodeTypeByName("Finst_ikkje", true); }),
              "Klarte ikke finne nodeType: \"Finst_ikkje\". Dette er en intern feil, evt. en metadata feil.");

    // Types added in code have no id of their own: the first one is found by -1.
    const zyl::Ref<IZylTreeNodeType> first = system->AddNodeType("Kode_a");
    system->AddNodeType("Kode_b");
    EXPECT_EQ(system->FindNodeTypeByID(-1, true), first);
    // This type reports -1 as well, but a lookup by that id stops at the first one, so its name is
    // the way to reach it.
    EXPECT_EQ(system->FindNodeTypeByName("KODE_B", true)->GetID(), -1);
    EXPECT_EQ(first->GetTableID(), 0);
    EXPECT_FALSE(first->GetGraphicSymbol());
    EXPECT_EQ(first->GetChildTypes()->GetCount(), 0);
}

// A row without either query still makes the type a child but gives no relation object, as with
// Gruppe. The refresh query stays empty unless the stored query has a marked section. A child
// factory needs a child query: Teljing has just a has-children query, so its relation exists
// without a factory.
TEST_F(TreeViewSystemTest, RelationsKeepTheirOrderAndDeriveChildRefreshAndHasChildrenQueries)
{
    buildTree(kTree);
    // The order follows the sort numbers 10, 20, 30 and 40, not the order in which the rows were
    // inserted.
    EXPECT_EQ(childTypeNames(type("Rot")), QStringList({"Gruppe", "Ordklasse", "Utan_tabell", "Sjolvlagd"}));
    EXPECT_EQ(childTypeNames(type("Ordklasse")), QStringList({"Teljing", "Ordklasse"}));
    EXPECT_EQ(childTypeNames(type("Gruppe")), QStringList());

    struct Case {
        const char *parent, *child;
        bool exists;
        QString childQuery, refreshQuery, hasChildrenQuery;
        bool factory;
    } const cases[] = {
        {"Rot", "Gruppe", false, {}, {}, {}, false},
        {"Rot", "Ordklasse", true,
         "select ordklasse_id as node_id from ordklasse where kode = '[%ParentID%]' order by 1",
         "select ordklasse_id as node_id from ordklasse where kode = '[%ParentID%]' and ordklasse_id = [%ID%]  order by 1",
         "select 1 from zyl_demo_ordbok.artikkel where ordklasse_id = [%ParentID%]", true},
        {"Rot", "Utan_tabell", true, "select 1 as id, 'x' as caption", "", "", true},
        {"Ordklasse", "Teljing", true, "", "", "select 1 from zyl_demo_ordbok.artikkel where ordklasse_id = [%ParentID%]",
         false},
        {"Ordklasse", "Ordklasse", true, "select 2 as id, 'y' as caption", "", "", true},
    };
    for (const Case& c : cases) {
        const zyl::Ref<IZylTreeNodeTypeRelation> relation = type(c.parent)->FindParentChildInfo(type(c.child));
        // Stops the test if the relation's existence is not as expected, so the checks below do
        // not run on a null relation.
        ASSERT_EQ(bool(relation), c.exists) << c.parent << " -> " << c.child;
        if (!relation)
            continue;
        EXPECT_EQ(relation->GetChildTypeID(), type(c.child)->GetID());
        EXPECT_EQ(relation->GetChildQuery(), c.childQuery) << c.child;
        EXPECT_EQ(relation->GetRefreshQuery(), c.refreshQuery) << c.child;
        EXPECT_EQ(relation->GetHasChildrenQuery(), c.hasChildrenQuery) << c.child;
        EXPECT_EQ(relation->GetChildFactory().get() != nullptr, c.factory) << c.child;
    }
}

// Takes each way of creating children once, through the same CreateChildren call that a tree would
// make.
TEST_F(TreeViewSystemTest, ChildrenAreCreatedTypeByTypeByQueryHandlerOrAsOneGroupingNode)
{
    buildTree(kTree);
    const zyl::Ref<TreeLog> tree(new TreeLog);
    tree->dbServices = metaData->GetDBServices();
    // Registered in lower case for a type stored as Sjolvlagd. The handler is reached all the
    // same, so registration ignores letter case.
    system->RegisterNodeTypeHandler("sjolvlagd", zyl::Ref<IZylTreeNodeTypeHandler>(new FactoryHandler(tree.get())));
    // A handler of a type whose relation has a child query is not asked.
    system->RegisterNodeTypeHandler("Utan_tabell", zyl::Ref<IZylTreeNodeTypeHandler>(new FactoryHandler(tree.get())));
    // This handler cannot create children, so Gruppe must still produce its one grouping node.
    system->RegisterNodeTypeHandler("Gruppe", zyl::Ref<IZylTreeNodeTypeHandler>(new PlainHandler));

    const zyl::Ref<LoggingNode> root(new LoggingNode(tree.get(), type("Rot"), "r1"));
    QList<int> created;
    const zyl::Ref<IZylTreeNodeTypeList> childTypes = type("Rot")->GetChildTypes();
    for (int i = 0; i < childTypes->GetCount(); ++i)
        created << childTypes->GetItem(i)->CreateChildren(root);

    // In the order of the child types: 1 for the grouping node, 2 for each of the two queries and
    // 3 from the handler. The third value would be 3 if the handler of Utan_tabell had been
    // preferred to its query.
    EXPECT_EQ(created, QList<int>({1, 2, 2, 3}));
    // The child query arrives with its refresh section removed but [%ParentID%] still in it, so
    // filling that in is left to the node.
    EXPECT_EQ(tree->entries,
              QStringList({"added Gruppe",
                           "query Ordklasse: select ordklasse_id as node_id from ordklasse where kode = '[%ParentID%]' "
                           "order by 1",
                           "query Utan_tabell: select 1 as id, 'x' as caption", "handler Sjolvlagd below r1"}));
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0]->caption, "Gruppe");
    EXPECT_EQ(root->children[0]->id, "");
    // A null parent is refused with an error that names the argument.
    EXPECT_EQ(messageOf([&] { type("Gruppe")->CreateChildren({}); }).contains("parentNode"), true);
}

// The first and third cases find rows, the second and fourth do not. A relation without such a
// query answers yes without asking, so the last case is true for the same parent id 4 that has no
// articles.
TEST_F(TreeViewSystemTest, TheHasChildrenQueryAsksTheDatabaseAndNoQueryCountsAsChildren)
{
    buildTree(kTree);
    const zyl::Ref<TreeLog> tree(new TreeLog);
    tree->dbServices = metaData->GetDBServices();
    struct Case {
        const char *parent, *child, *parentId;
        bool hasChildren;
    } const cases[] = {
        {"Rot", "Ordklasse", "1", true},          // three articles of word class 1
        {"Rot", "Ordklasse", "3", false},         // none of word class 3
        {"Ordklasse", "Teljing", "2", true},      // the relation has no child query, yet counts
        {"Ordklasse", "Teljing", "4", false},
        {"Ordklasse", "Ordklasse", "4", true},    // no has-children query
    };
    for (const Case& c : cases) {
        const zyl::Ref<IZylTreeNode> parent(new LoggingNode(tree.get(), type(c.parent), c.parentId));
        // The factory is taken from the relation itself and not through GetChildFactory, which
        // gives nothing for Teljing because that relation has no child query.
        const auto factory = zyl::queryInterface<IZylTreeNodeChildFactory>(
            type(c.parent)->FindParentChildInfo(type(c.child)));
        ASSERT_TRUE(factory);
        EXPECT_EQ(factory->HasChildren(parent, type(c.child)), c.hasChildren) << c.child << " below " << c.parentId;
    }
    // FactoryHandler does not override HasChildren, so this is the base handler's answer. It is
    // yes even for parent 3, where the query above found nothing. The plain pointer gives access
    // to the method, and the reference on the next line holds the object.
    TZylTreeNodeTypeHandlerBase* handler = new FactoryHandler(tree.get());
    const zyl::Ref<IZylTreeNodeTypeHandler> kept(handler);
    EXPECT_TRUE(handler->HasChildren(zyl::Ref<IZylTreeNode>(new LoggingNode(tree.get(), type("Rot"), "3")), type("Rot")));
}

TEST_F(TreeViewSystemTest, HandlersWaitForTheLoadAreAttachedAfterItAndUnknownNamesOnlyWarn)
{
    plant(QString::fromUtf8(kTree));
    build(1);
    const zyl::Ref<TreeLog> tree(new TreeLog);
    // A separate system that has not been loaded. The one that belongs to the metadata was loaded
    // during the build and could not show what happens before a load.
    const zyl::Ref<IZylTreeViewSystem> fresh = CreateTreeViewSystem(metaData.get());
    const zyl::Ref<IZylTreeNodeTypeHandler> early(new PlainHandler), later(new PlainHandler),
        factory(new FactoryHandler(tree.get()));
    // Both registrations come before any type exists and must be accepted. The known one is
    // attached by the load, and the unknown one must not make the load fail.
    fresh->RegisterNodeTypeHandler("GRUPPE", early);
    fresh->RegisterNodeTypeHandler("Finst_ikkje", early);
    // Registering a handler does not create a node type, so the name is still unknown here.
    EXPECT_FALSE(fresh->FindNodeTypeByName("Gruppe", false));

    fresh->Load(metaData->GetDBServices());
    const zyl::Ref<IZylTreeNodeType> group = fresh->FindNodeTypeByName("Gruppe", true);
    // Registered as GRUPPE and attached to Gruppe, so the waiting names are matched without regard
    // to letter case.
    EXPECT_EQ(group->GetHandler(), early);
    // A handler without the factory interface gives the type no factory, even though it is
    // attached.
    EXPECT_FALSE(group->GetChildFactory({}));

    // After the load a registration takes effect at once and replaces the handler that was there.
    fresh->RegisterNodeTypeHandler("gruppe", later);
    EXPECT_EQ(group->GetHandler(), later);
    fresh->RegisterNodeTypeHandler("Gruppe", factory);
    // The factory is the handler itself seen through its other interface, not an object created
    // for the purpose.
    EXPECT_EQ(group->GetChildFactory({}), zyl::queryInterface<IZylTreeNodeChildFactory>(factory));
    // An unknown name does not raise after the load either. The expected text is what messageOf
    // answers when the call completes normally.
    EXPECT_EQ(messageOf([&] { fresh->RegisterNodeTypeHandler("Finst_ikkje", later); }), "<nothing raised>");
    EXPECT_TRUE(messageOf([&] { fresh->RegisterNodeTypeHandler("Gruppe", {}); }).contains("handler"));
}

// The value of the preferred column, else of the fallback one (which must exist).
QString firstColumn(platform::DataSet* dataset, const char* preferred, const char* fallback)
{
    const platform::Field* field = dataset->findField(preferred);
    return (field ? field : dataset->fieldByName(fallback))->asString();
}

// The demo article tree as installed: each stored query runs, names its id and caption
// columns, and the refresh query finds exactly the child it narrows to.
TEST_F(TreeViewSystemTest, TheDemoTreeQueriesRunAndTheRefreshQueryFindsItsOneChild)
{
    // No rows are planted, so this build reads the tree tables as they were installed.
    build(1);
    system = zyl::queryInterface<IZylTreeViewSystem>(metaData->GetTreeViewSystem());
    const zyl::Ref<TreeLog> tree(new TreeLog);
    const zyl::Ref<IZylDBServices> db = metaData->GetDBServices();
    EXPECT_EQ(childTypeNames(type("ORDBOK")), QStringList({"ORDKLASSAR"}));
    // The type is listed as a child but has no relation object, as for a row that carries neither
    // query.
    EXPECT_FALSE(type("ORDBOK")->FindParentChildInfo(type("ORDKLASSAR")));
    struct Case {
        const char *parent, *child, *parentId;
        int children;
        bool hasChildren;
    } const cases[] = {
        {"ORDKLASSAR", "ORDKLASSE", "", 5, true},
        {"ORDKLASSE", "ARTIKKEL", "1", 3, true},
        {"ORDKLASSE", "ARTIKKEL", "3", 0, false},
        {"ARTIKKEL", "TYDING", "3", 2, true},
    };
    for (const Case& c : cases) {
        // Adds the case to the messages of failures below, which would otherwise not tell which
        // parent and child were being tried.
        SCOPED_TRACE(QStringLiteral("%1 below %2 %3").arg(c.child, c.parent, c.parentId).toStdString());
        const zyl::Ref<IZylTreeNodeTypeRelation> relation = type(c.parent)->FindParentChildInfo(type(c.child));
        ASSERT_TRUE(relation);
        const zyl::Ref<IZylTreeNode> parent(new LoggingNode(tree.get(), type(c.parent), c.parentId));
        // No child node is needed, since the section that asks for a child's id has been dropped
        // from this query.
        const auto children = db->OpenDataSet(SubstituteNodePlaceholders(parent, {}, relation->GetChildQuery()));
        int count = 0;
        for (; !children->eof(); children->next()) {
            ++count;
            const QString id = firstColumn(children.get(), "NODE_ID", "ID");
            EXPECT_FALSE(firstColumn(children.get(), "NODE_CAPTION", "CAPTION").isEmpty());
            const zyl::Ref<IZylTreeNode> node(new LoggingNode(tree.get(), type(c.child), id));
            // Runs the refresh query for the child just read, while the list of children is still
            // open. Both placeholders are filled this time.
            const auto refreshed = db->OpenDataSet(SubstituteNodePlaceholders(parent, node, relation->GetRefreshQuery()));
            // Ends the test if the child was not found again, because the next check reads a field
            // of the current row.
            ASSERT_FALSE(refreshed->eof());
            EXPECT_EQ(firstColumn(refreshed.get(), "NODE_ID", "ID"), id);
            // Stepping past the first row must reach the end, which shows that the query narrows
            // to one child and not to several that start with the right one.
            refreshed->next();
            EXPECT_TRUE(refreshed->eof());
        }
        EXPECT_EQ(count, c.children);
        // Repeats the rule of the child factory: an empty query counts as yes, otherwise one row
        // decides. The expected answers agree with the child counts above, so word class 3 has 0
        // children and answers no.
        const bool hasChildren = relation->GetHasChildrenQuery().isEmpty()
            || db->ExecSQLRowsProcessed(SubstituteNodePlaceholders(parent, {}, relation->GetHasChildrenQuery())) > 0;
        EXPECT_EQ(hasChildren, c.hasChildren);
    }
}

// One faulty set of rows: the name becomes part of the test's name, the rows are SQL run after the
// two plain types, and raised is a piece of the message that must appear.
struct LoadFault {
    const char* name;
    const char* rows;
    QString raised;
};

// Has its own fixture without a tree system, since the build is expected to fail before there is
// one to fetch.
class TreeViewSystemLoadFault : public metatest::SessionTest, public ::testing::WithParamInterface<LoadFault> {
protected:
    void SetUp() override { logOn(QStringLiteral("zyltest")); }
};

TEST_P(TreeViewSystemLoadFault, StopsTheMetadataBuildWithTheReason)
{
    // Starts from two types, 1 and 2, and no relations. Whatever the case adds is then the only
    // thing the build can object to.
    plant(QStringLiteral("delete from zyl_metadata.tre__barn_for_nodetype; delete from zyl_metadata.tre__nodetype;"
                         "insert into zyl_metadata.tre__nodetype (nodetype_id, navn) values (1, 'A'), (2, 'B');")
          + QString::fromUtf8(GetParam().rows));
    // Checks for a part of the message, so text around the reason may vary. The second build runs
    // only if the check fails, to put the actual message in the report.
    EXPECT_TRUE(messageOf([&] { build(1); }).contains(GetParam().raised)) << messageOf([&] { build(1); }).toStdString();
}

// The names become part of test names, so they must be unique and contain nothing but letters,
// digits and underscores. Three cases break a relation: its query, its child or its parent. The
// fourth breaks a node type through its symbol.
INSTANTIATE_TEST_SUITE_P(
    Rows, TreeViewSystemLoadFault,
    ::testing::Values(
        LoadFault{"UnclosedSection",
                  "insert into zyl_metadata.tre__barn_for_nodetype values (1, 2, 1, 'select 1 [%% where x', null);",
                  "Ubalansert [%%...%%] markering i treeview-query: \r\n\r\nselect 1 [%% where x"},
        LoadFault{"UnknownChild", "insert into zyl_metadata.tre__barn_for_nodetype values (1, 77, 1, null, null);",
                  "Ukjent barn-nodetype: 77"},
        LoadFault{"UnknownParent", "insert into zyl_metadata.tre__barn_for_nodetype values (66, 2, 1, null, null);",
                  "Ukjent forelder-nodetype: 66"},
        LoadFault{"UnknownSymbol", "update zyl_metadata.tre__nodetype set bilde_navn = 'Finst#Ikkje' where nodetype_id = 2;",
                  "Klarte ikke finne grafisk symbol med navn: Finst#Ikkje"}),
    [](const ::testing::TestParamInfo<LoadFault>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Names are compared without letter case, so Dobbel and DOBBEL collide. A name lookup settles on
// one of them, whatever spelling is asked for, while both stay in the system.
TEST_F(TreeViewSystemTest, OfTwoTypesWithOneNameTheFirstLoadedIsFound)
{
    buildTree(R"(
        delete from zyl_metadata.tre__barn_for_nodetype;
        delete from zyl_metadata.tre__nodetype;
        insert into zyl_metadata.tre__nodetype (nodetype_id, navn) values (21, 'Dobbel'), (20, 'DOBBEL'), (22, 'Anna');
    )");
    // The rows come in the table's order, which is where the server put them: 21 was
    // inserted first, but under other sessions' work its row may land after 20's.
    const int first = metaData->GetDBServices()->SelectInteger(
        QStringLiteral("select nodetype_id from zyl_metadata.tre__nodetype where upper(navn) = 'DOBBEL' limit 1"), 0);
    // Stops if the query found neither row, in which case the default 0 comes back and the
    // comparisons below would mean nothing.
    ASSERT_TRUE(first == 20 || first == 21) << first;
    // The spelling must not matter: asking for exactly "DOBBEL" still gives type 21 if that one
    // was loaded first.
    for (const char* name : {"dobbel", "DOBBEL", "Dobbel"})
        EXPECT_EQ(type(name)->GetID(), first) << name;
    // The type that is hidden by name is still reachable by its id and keeps its own spelling.
    EXPECT_EQ(system->FindNodeTypeByID(20, true)->GetName(), "DOBBEL");
    EXPECT_EQ(system->FindNodeTypeByID(21, true)->GetName(), "Dobbel");
    // A type with a name of its own is not affected by the collision.
    EXPECT_EQ(type("anna")->GetID(), 22);
}

} // namespace
