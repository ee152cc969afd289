// Tree nodes over the in-memory binding: children read by the node types' queries from
// the real database, has-children tests, refresh of one node, reload and deletion flags,
// the update brackets that hold back ChangeNode, and the node's images.

#include "MetaDataTestSupport.h"
#include "TreeTestDoubles.h"

#include "foundation/L1DebugWindow.h"
#include "foundation/ZYL_DOABasis.h"
#include "foundation/ZylProperties.h"
#include "schema/ZYL_GraphicSymbols.h"
#include "schema/ZYL_TreeNodeType.h"
#include "schema/ZYL_TreeQueryTemplates.h"

#include "tests/support/Patience.h"
#include "tests/support/RecordingTraceServer.h"

#include <QMap>
#include <QTest>

namespace {

using metatest::messageOf;
using treetest::MemoryTreeNode;
using treetest::MemoryTreeview;
using treetest::RecordingTreeListener;

// The error and trace texts compared below break their lines with CR LF, so expected messages are
// joined with this and not with a bare newline.
const QString kCrLf = QStringLiteral("\r\n");

// Maps symbols to image indexes by name.
struct NamedImageList : zyl::InterfacedObject, IZylImageList {
    // Answers for IZylImageList itself and leaves any other interface to the base class. The image
    // list interface is a second base here, so InterfacedObject alone would not hand it out.
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZylImageList>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    QString GetFormatName() override { return QStringLiteral("liten"); }
    TImageList* GetImageList() override { return nullptr; }
    // The lookup is case-sensitive and gives -1 for a symbol not in the map. It can rely on exact
    // names because it is handed a symbol, whose name has the provider's spelling, and not the
    // text a caller typed.
    int FindImageIndex(IZYLGraphicSymbol* symbol, bool) override { return indexes.value(symbol->GetName(), -1); }
    void AddImage(IZYLGraphicSymbol*, const QImage&) override { ADD_FAILURE() << "no image expected"; }

    QMap<QString, int> indexes;
};

// Root "Rot" -> grouping node "Gruppe" -> numbers "Tall" 1..3 -> leaves "Blad" 1..n.
// A leaf's relation keeps a refresh section; "Fast" below "Rot" has a child query
// without one, "Dobbel" a refresh query that gives two rows, "Fremmed" no relation.
class TreeNodeTest : public ::testing::Test {
protected:
    // The session comes first because the database services are built on its raw pointer. The
    // symbol provider is installed for the whole program, and the image test relies on the two
    // names asked for here: "bok" resolves to "Bok", while a name left out, such as "Ukjent", is
    // refused.
    void SetUp() override
    {
        session = testsupport::connectedSession();
        dbServices = zyl::Ref<IZylDBServices>(new TZYLDOADBServices(session.get(), false));
        provider = CreateGraphicSymbolProvider();
        ZylSetGraphicSymbolProvider(provider);
        for (const char* name : {"Mappe", "Bok"})
            provider->GetSymbol(QString::fromUtf8(name));

        // The order of these calls is the order in which the children of a "Rot" node appear:
        // Gruppe, then Fast, then Dobbel. With no stored query, Gruppe gets no relation and still
        // yields one node, with an empty id and the type's name as caption.
        relate(rot, gruppe, QString(), QString());
        // The part between [%% and %%] is the refresh section. Loading children leaves it out and
        // gives T1, T2 and T3; a refresh of the node with id 2 keeps it and reads only g = 2.
        relate(gruppe, tall, QStringLiteral("select g as node_id, 'T' || g as node_caption from generate_series(1, 3) g"
                                            "[%% where g = [%ID%] %%]"),
               QString());
        // The has-children query deliberately disagrees with the child query for number 1: one
        // leaf would load, but 1 > 1 is false. That shows a button comes from the test query and
        // not from counting rows.
        relate(tall, blad, QStringLiteral("select g as node_id, 'B' || g as node_caption, 'x' || g as merke"
                                          " from generate_series(1, [%ParentID%]) g[%% where g = [%ID%] %%] order by g"),
               QStringLiteral("select 1 where [%ParentID%] > 1"));
        relate(rot, fast, QStringLiteral("select 7 as node_id, 'Fast' as node_caption"), QString());
        // The refresh condition looks at the node's id and not at g, so with an id above zero both
        // rows pass and a refresh meets two rows where one is wanted.
        relate(rot, dobbel, QStringLiteral("select g as node_id, 'D' || g as node_caption from generate_series(1, 2) g"
                                           "[%% where [%ID%] > 0 %%]"),
               QString());

        events = new RecordingTreeListener;
        view = new MemoryTreeview(treetest::eventSystemWith(events));
    }

    // Takes things down against the order of SetUp: the services go before the session whose raw
    // pointer they were given, and the program-wide provider is cleared so that the next test does
    // not start with this one's symbols.
    void TearDown() override
    {
        view.reset();
        ZylSetGraphicSymbolProvider({});
        dbServices.reset();
        session.reset();
    }

    static zyl::Ref<IZylTreeNodeType_Internal> nodeType(int id, const char* name)
    {
        return CreateTreeNodeType(id, QString::fromUtf8(name), nullptr);
    }

    // Links two types the way the tests need it. An empty stored query registers only the child
    // type; otherwise the query is split into its child and refresh forms and stored on the parent
    // as a relation keyed by the child type's id.
    static void relate(const zyl::Ref<IZylTreeNodeType_Internal>& parent, const zyl::Ref<IZylTreeNodeType_Internal>& child,
                       const QString& storedQuery, const QString& hasChildrenQuery)
    {
        parent->GetChildTypes()->Add(child);
        if (storedQuery.isEmpty())
            return;
        // As the loader does: only a stored query with a refresh section has a refresh query.
        const QString childQuery = StripRefreshSections(storedQuery);
        // For "select 1[%% where g = [%ID%] %%]" the child query is "select 1", while this one
        // keeps the where clause and loses only the markers. Without a section both come out
        // alike, and the relation is then given an empty refresh query.
        const QString refreshQuery = RemoveRefreshDelimiters(storedQuery);
        parent->AddParentChildInfo(CreateTreeNodeTypeRelation(
            child->GetID(), refreshQuery == childQuery ? QString() : refreshQuery, childQuery, hasChildrenQuery));
    }

    // A root of the view, outside the tree's own root, with the test's database services.
    zyl::Ref<MemoryTreeNode> detachedRoot(const zyl::Ref<IZylTreeNodeType>& type)
    {
        zyl::Ref<MemoryTreeNode> node(new MemoryTreeNode(type, view.get(), nullptr));
        // The node has no parent to get services from, and the view has none unless a test sets
        // them, so a load from this node needs them given here.
        node->SetDBServices(dbServices);
        return node;
    }

    // Reaches the double's own members, such as expandButton and IsDeleted. The result is null for
    // a node of another class, and callers use it unchecked, so pass only nodes created through
    // MemoryTreeNode or its view.
    static MemoryTreeNode* memory(const zyl::Ref<IZylTreeNode>& node) { return dynamic_cast<MemoryTreeNode*>(node.get()); }

    // The ids in child order, so one comparison checks count, identity and order together. A
    // grouping node shows up as an empty string.
    static QStringList childIds(const zyl::Ref<IZylTreeNode>& node)
    {
        QStringList ids;
        for (int i = 0; i < node->GetChildCount(); ++i)
            ids << node->GetChild(i)->GetID();
        return ids;
    }

    std::unique_ptr<platform::Session> session;
    zyl::Ref<IZylDBServices> dbServices;
    zyl::Ref<IZylGraphicSymbolProvider> provider;
    const zyl::Ref<IZylTreeNodeType_Internal> rot = nodeType(1, "Rot");
    const zyl::Ref<IZylTreeNodeType_Internal> gruppe = nodeType(2, "Gruppe");
    const zyl::Ref<IZylTreeNodeType_Internal> tall = nodeType(3, "Tall");
    const zyl::Ref<IZylTreeNodeType_Internal> blad = nodeType(4, "Blad");
    const zyl::Ref<IZylTreeNodeType_Internal> fast = nodeType(5, "Fast");
    const zyl::Ref<IZylTreeNodeType_Internal> dobbel = nodeType(6, "Dobbel");
    const zyl::Ref<IZylTreeNodeType_Internal> fremmed = nodeType(7, "Fremmed");
    zyl::Ref<RecordingTreeListener> events;
    zyl::Ref<MemoryTreeview> view;
};

TEST_F(TreeNodeTest, ChildQueriesGiveIdsCaptionsAndEveryOtherColumnAsPropertyOrNameTheMissingColumn)
{
    // Each case loads into a new parent. Cases that succeed must select a column "ekstra" with a
    // value and a null column "tom" for every row they return, since the loop over the children
    // checks both.
    struct Case {
        QString query;
        QStringList ids, captions;
        QString error;   // the missing column pair, empty when the load succeeds
        QStringList ekstra;   // each child's property EKSTRA
    };
    // Index i holds the values for id i + 1, so the child at index 200 further down is the one
    // with id 201.
    QStringList manyIds, manyCaptions, manyEkstra;
    for (int id = 1; id <= 250; ++id) {
        manyIds << QString::number(id);
        manyCaptions << QStringLiteral("C%1").arg(id);
        manyEkstra << QStringLiteral("e%1").arg(id);
    }
    // The third case has both id columns: node_id 3 wins over id 4, while the caption still comes
    // from the older name. The id and caption columns are thus chosen independently of each other.
    const Case cases[] = {
        {"select id as node_id, 'C' || id as node_caption, 'e' || id as ekstra, null::text as tom"
         " from generate_series(1, 2) id",
         {"1", "2"}, {"C1", "C2"}, {}, {"e1", "e2"}},
        // The older column names still work.
        {"select 'a''b' as id, 'Ca' as caption, 1 as ekstra, null::int as tom", {"a'b"}, {"Ca"}, {}, {"1"}},
        {"select 3 as node_id, 'C3' as caption, 2 as ekstra, null as tom, 4 as id", {"3"}, {"C3"}, {}, {"2"}},
        {"select 1 as node_id, 'x' as node_caption where false", {}, {}, {}, {}},
        // More rows than a dataset reads in one block: every one, in order.
        {"select id as node_id, 'C' || id as node_caption, 'e' || id as ekstra, null::text as tom"
         " from generate_series(1, 250) id order by id",
         manyIds, manyCaptions, {}, manyEkstra},
        {"select 1 as nr, 'x' as node_caption", {}, {}, "NODE_ID eller ID", {}},
        {"select 1 as node_id, 'x' as tekst", {}, {}, "NODE_CAPTION eller CAPTION", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const zyl::Ref<MemoryTreeNode> parent = detachedRoot(rot);
        // The view and its listener are shared by all cases, so earlier entries must go before the
        // load for the final comparison to see this case's additions alone.
        events->entries.clear();
        if (!c.error.isEmpty()) {
            // The message names the missing column pair, the whole query and the type of the
            // children being loaded, not the type of the parent. The failure must also leave the
            // parent without children.
            EXPECT_EQ(messageOf([&] { parent->LoadChildrenByQuery(c.query, tall); }),
                      metatest::internalError(QStringLiteral("Klarte ikke finne felt %1 i trenode-query: ").arg(c.error)
                                              + kCrLf + kCrLf + c.query + kCrLf + kCrLf + "Nodetype: Tall"));
            EXPECT_EQ(parent->GetChildCount(), 0);
            continue;
        }
        // The return value is the number of children this call added, which for a new parent is
        // also its child count.
        EXPECT_EQ(parent->LoadChildrenByQuery(c.query, tall), c.ids.size());
        EXPECT_EQ(childIds(parent), c.ids);
        // The rows beyond the first block keep their values in the result until asked; a
        // value set before that wins over the row's.
        QStringList expectedEkstra = c.ekstra;
        // Only the 250-row case gets here. The write happens before anything has read the child's
        // value, and the expected list is changed at the same index, so a late read from the row
        // that overwrote "satt" would show up as "e201".
        if (parent->GetChildCount() > 200) {
            parent->GetChild(200)->GetProperties()->SetValue("ekstra", "satt");
            expectedEkstra[200] = "satt";
        }
        QStringList captions, added, ekstra;
        for (int i = 0; i < parent->GetChildCount(); ++i) {
            const zyl::Ref<IZylTreeNode> child = parent->GetChild(i);
            captions << child->GetCaption();
            // The name is spelt differently from both the column and the other lookups to show
            // that property names are found regardless of case. Comparing as text lets integer and
            // text columns share one expected list.
            ekstra << child->GetProperties()->GetValue("Ekstra").toString();
            added << "added " + child->GetID();
            EXPECT_EQ(child->GetNodeType(), zyl::Ref<IZylTreeNodeType>(tall));
            // FindProperty is called on the implementation class, because IsNull by itself would
            // not prove that a property exists. The null column "tom" must be present as a
            // property and be null.
            auto* properties = dynamic_cast<TZylProperties*>(child->GetProperties().get());
            ASSERT_NE(properties, nullptr);
            ASSERT_TRUE(properties->FindProperty("EKSTRA"));
            EXPECT_FALSE(child->GetProperties()->IsNull("EKSTRA"));
            ASSERT_TRUE(properties->FindProperty("TOM"));
            EXPECT_TRUE(child->GetProperties()->IsNull("TOM"));
            // The id and caption columns do not become properties.
            EXPECT_FALSE(properties->FindProperty("NODE_ID") || properties->FindProperty("NODE_CAPTION"));
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(ekstra, expectedEkstra);
        EXPECT_EQ(events->entries, added);
    }
}

TEST_F(TreeNodeTest, ChildrenLoadLevelByLevelWithExpandButtonsFromTheHasChildrenTestsAndAppendWhenLoadedAgain)
{
    // Must be set before the root type, since setting the type creates the root and loads its
    // first level at once.
    view->dbServices = dbServices;
    // The first root exists only to be replaced. The references held to it and its child keep both
    // objects alive after the switch, so the deletion flag can still be read and the new root
    // compared with the old.
    view->SetRootNodeType(gruppe);
    const zyl::Ref<IZylTreeNode> oldRoot = view->GetRootNode();
    const zyl::Ref<IZylTreeNode> oldChild = oldRoot->GetChild(0);
    view->SetRootNodeType(rot);
    EXPECT_TRUE(memory(oldChild)->IsDeleted());
    const zyl::Ref<IZylTreeNode> root = view->GetRootNode();
    ASSERT_TRUE(root);
    EXPECT_NE(root, oldRoot);
    // The empty id is the grouping node, 7 is Fast, and 1 and 2 are the rows of Dobbel. Fremmed is
    // registered under no parent and so does not appear.
    EXPECT_EQ(childIds(root), (QStringList{"", "7", "1", "2"}));
    EXPECT_FALSE(view->IsUpdating());

    const zyl::Ref<IZylTreeNode> group = root->GetChild(0);
    EXPECT_EQ(group->GetCaption(), "Gruppe");
    // No has-children query: a button until expanding shows what there is.
    EXPECT_TRUE(memory(group)->expandButton);
    // The first call loads the three numbers; the second finds them already there, adds nothing
    // and returns 0.
    EXPECT_EQ(group->LoadChildrenIfNeeded(), 3);
    EXPECT_EQ(group->LoadChildrenIfNeeded(), 0);

    struct Case {
        int index;
        bool expandButton;
        QStringList leaves;
    } const numbers[] = {{0, false, {"1"}}, {1, true, {"1", "2"}}, {2, true, {"1", "2", "3"}}};
    // Buttons follow "select 1 where id > 1", so number 1 has none and HasChildren says no, yet
    // loading it still gives its one leaf. The button and HasChildren must agree before the load.
    for (const Case& c : numbers) {
        const zyl::Ref<IZylTreeNode> number = group->GetChild(c.index);
        EXPECT_EQ(memory(number)->expandButton, c.expandButton) << c.index;
        EXPECT_EQ(number->HasChildren(), c.expandButton) << c.index;
        EXPECT_EQ(number->LoadChildren(), c.leaves.size());
        EXPECT_EQ(childIds(number), c.leaves);
        // A leaf type has no child types: no button.
        EXPECT_FALSE(memory(number->GetChild(0))->expandButton);
        EXPECT_FALSE(number->GetChild(0)->HasChildren());
        // Loading again without deleting appends a second set; having children means a button.
        number->LoadChildren();
        // This also turns the answer for number 1: its test query still says no, but children that
        // are already loaded count before the query does.
        EXPECT_EQ(childIds(number), c.leaves + c.leaves);
        EXPECT_TRUE(number->HasChildren());
    }
    EXPECT_FALSE(view->IsUpdating());
}

TEST_F(TreeNodeTest, ReloadReplacesTheChildrenAndFlagsTheRemovedSubtreeDeleted)
{
    // Two levels are loaded, and references are kept to number 3 and to its first leaf. They keep
    // the removed nodes alive so that their flags can be checked after the reload.
    const zyl::Ref<MemoryTreeNode> group = detachedRoot(gruppe);
    group->LoadChildren();
    const zyl::Ref<IZylTreeNode> number = group->GetChild(2);
    number->LoadChildren();
    const zyl::Ref<IZylTreeNode> oldLeaf = number->GetChild(0);

    group->Reload();
    EXPECT_EQ(childIds(group), (QStringList{"1", "2", "3"}));
    // The ids are the same after the reload but the objects are new; a reference taken before it
    // points to a deleted node. The flag reaches the leaf too, although only the leaf's parent was
    // a direct child of the reloaded node.
    EXPECT_NE(group->GetChild(2), number);
    for (const zyl::Ref<IZylTreeNode>& removed : {number, oldLeaf}) {
        EXPECT_TRUE(memory(removed)->IsDeleted());
        EXPECT_EQ(messageOf([&] { memory(removed)->VerifyNotDeleted(); }),
                  metatest::internalError("Trenode brukes, men som er slettet", "MemoryTreeNode.VerifyNotDeleted"));
    }
    EXPECT_NO_THROW(memory(group->GetChild(0))->VerifyNotDeleted());

    // Deleting a child removes it alone; deleting a root removes its children. A removal
    // that takes the focus tells the listeners once; one that leaves it tells nobody.
    group->SetID("g");
    // Assigned directly and not through SetFocusedNode, so that setting the scene does not itself
    // report a change.
    view->focused = group->GetChild(1);
    events->entries.clear();
    const zyl::Ref<IZylTreeNode> first = group->GetChild(0);
    // Node 1 goes while the focus is on node 2, so nothing is reported.
    first->Delete();
    EXPECT_EQ(childIds(group), (QStringList{"2", "3"}));
    EXPECT_TRUE(memory(first)->IsDeleted());
    EXPECT_TRUE(events->entries.isEmpty());
    // A root outlives its own Delete: the children go, the flag stays unset, and the focus moves
    // from the removed node 2 to the root. The listener entry is "change 2>g", which is why the
    // root was given an id.
    group->Delete();
    EXPECT_EQ(group->GetChildCount(), 0);
    EXPECT_FALSE(group->IsDeleted());
    EXPECT_EQ(events->entries, QStringList{"change 2>g"});
    EXPECT_EQ(view->GetFocusedNode(), zyl::Ref<IZylTreeNode>(group));
}

TEST_F(TreeNodeTest, RefreshRereadsOneNodeThroughItsRelationOrNamesWhyItCannot)
{
    // An error and captionAfter can both be set: in the two-row case the first row is written to
    // the node before the second is noticed, so the refresh raises and still leaves the caption
    // "D1". An empty captionAfter means that the old caption must survive.
    struct Case {
        const char* what;
        zyl::Ref<IZylTreeNodeType> parentType;
        QString parentId;
        zyl::Ref<IZylTreeNodeType> childType;
        QString childId;
        QString error;   // empty when the refresh succeeds
        QString captionAfter;
    } const cases[] = {
        {"one row", tall, "3", blad, "2", {}, "B2"},
        {"no row", tall, "3", blad, "9", "Refresh-query ga ingen rader, skulle ha gitt én rad: \r\n\r\n"
                                          "select g as node_id, 'B' || g as node_caption, 'x' || g as merke from "
                                          "generate_series(1, 3) g where g = 9  order by g", {}},
        {"two rows keep the first", rot, "", dobbel, "5", "Refresh-query ga multiple rader: \r\n\r\n"
                                                        "select g as node_id, 'D' || g as node_caption from "
                                                        "generate_series(1, 2) g where 5 > 0 ", "D1"},
        {"no refresh section", rot, "", fast, "7", "Ingen refresh-query på relasjon mellom nodetypene: Rot og Fast", {}},
        {"no relation", rot, "", fremmed, "1", "Klarte ikke finne relasjon mellom nodetypene: Rot og Fremmed", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zyl::Ref<MemoryTreeNode> parent = detachedRoot(c.parentType);
        parent->SetID(c.parentId);
        // The child is added by hand, without a query, so it can have an id that no row matches or
        // a type with no relation to its parent. The caption "gammel" then tells whether the
        // refresh wrote anything.
        const zyl::Ref<IZylTreeNode> child = parent->AddChild(c.childType);
        child->SetID(c.childId);
        child->SetCaption("gammel");
        const QString message = messageOf([&] { child->RefreshNode(); });
        if (c.error.isEmpty()) {
            EXPECT_EQ(message, "<nothing raised>");
            // The columns other than id and caption are read again as well; for id 2 the query
            // gives 'x' || 2.
            EXPECT_EQ(child->GetProperties()->GetValue("MERKE").toString(), "x2");
        } else {
            EXPECT_EQ(message, metatest::internalError("Problem under treenode.RefreshNode: " + c.error));
        }
        EXPECT_EQ(child->GetCaption(), c.captionAfter.isEmpty() ? "gammel" : c.captionAfter);
        EXPECT_EQ(child->GetChildCount(), 0);
    }
    // The relation is looked up between a node's parent and the node, so a node without a parent
    // cannot be refreshed and fails an assertion.
    EXPECT_THROW(detachedRoot(rot)->RefreshNode(), EAssertionFailed);
}

TEST_F(TreeNodeTest, UpdateBracketsDeliverOneChangeNodeAtTheOutermostEndAndOnlyWhenTheFocusMoved)
{
    const zyl::Ref<MemoryTreeNode> group = detachedRoot(gruppe);
    group->LoadChildren();
    const zyl::Ref<IZylTreeNode> a = group->GetChild(0), b = group->GetChild(1);
    // The focus starts on node 1 in each case. It then makes the moves inside as many nested
    // updates as depth says, and the listener must see only the net move from the start to the
    // end.
    struct Case {
        const char* what;
        int depth;
        std::vector<zyl::Ref<IZylTreeNode>> focusMoves;
        QStringList delivered;
    } const cases[] = {
        {"outside an update at once", 0, {b, a}, {"change 1>2", "change 2>1"}},
        {"nested, moved", 2, {b}, {"change 1>2"}},
        {"moved and back", 1, {b, a}, {}},
        {"moved twice", 3, {b, group->GetChild(2)}, {"change 1>3"}},
        {"not moved", 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set directly, as SetFocusedNode would add an entry of its own when the previous case
        // left the focus elsewhere.
        view->focused = a;
        events->entries.clear();
        for (int i = 0; i < c.depth; ++i)
            view->BeginUpdate();
        for (const auto& node : c.focusMoves)
            view->SetFocusedNode(node);
        for (int i = 0; i < c.depth; ++i) {
            // Checked just before the outermost bracket closes: neither the focus moves nor the
            // inner EndUpdate calls may have told the listener anything.
            if (i == c.depth - 1 && c.depth > 0) {
                EXPECT_TRUE(events->entries.isEmpty());
            }
            view->EndUpdate();
        }
        EXPECT_EQ(events->entries, c.delivered);
        EXPECT_FALSE(view->IsUpdating());
    }

    // Silent focus reaches no listener; a lone EndUpdate is a bug.
    events->entries.clear();
    // Even outside an update this moves the focus without an entry, unlike SetFocusedNode in the
    // first case.
    b->FocusSilently();
    EXPECT_EQ(view->GetFocusedNode(), b);
    EXPECT_TRUE(events->entries.isEmpty());
    EXPECT_THROW(view->EndUpdate(), EAssertionFailed);
}

TEST_F(TreeNodeTest, AFailingChildQueryEndsTheBracketAndKeepsTheChildrenMadeBefore)
{
    const zyl::Ref<MemoryTreeNode> root = detachedRoot(rot);
    // It is related last, so the query dividing by zero runs after the other child types of Rot
    // have given their four nodes. Those must remain, and the view must not be left in an update
    // by the exception.
    const zyl::Ref<IZylTreeNodeType_Internal> broken = nodeType(8, "Feil");
    relate(rot, broken, QStringLiteral("select 1 / 0 as node_id, 'x' as node_caption"), QString());
    EXPECT_THROW(root->LoadChildren(), Exception);
    EXPECT_FALSE(view->IsUpdating());
    EXPECT_EQ(childIds(root), (QStringList{"", "7", "1", "2"}));

    // A query failing after its first block adds none of its rows.
    const zyl::Ref<MemoryTreeNode> parent = detachedRoot(rot);
    // The division fails at id 200, after 199 good rows. The parent must still end up empty, so
    // nodes may not be added while rows are being read.
    EXPECT_THROW(parent->LoadChildrenByQuery(QStringLiteral("select id as node_id, 'C' || id as node_caption,"
                                                            " 1 / (200 - id) as ekstra from generate_series(1, 250) id"),
                                             tall),
                 Exception);
    EXPECT_EQ(parent->GetChildCount(), 0);
}

TEST_F(TreeNodeTest, ImageNamesAreResolvedByTheProviderAndIndexesComeFromTheViewsImageList)
{
    const zyl::Ref<NamedImageList> images(new NamedImageList);
    images->indexes = {{"Mappe", 4}, {"Bok", 9}};
    view->imageList = images;
    // The image name is set on the type and not on a node. The node of type Tall falls back on it
    // and gets index 4, while the type Blad has no image name and its node gives -1.
    tall->SetImageName("Mappe");
    const zyl::Ref<MemoryTreeNode> node = detachedRoot(tall);
    const zyl::Ref<MemoryTreeNode> plain = detachedRoot(blad);
    EXPECT_EQ(plain->GetImageIndex(), -1);
    EXPECT_EQ(node->GetImageIndex(), 4);

    // The cases run on one node and build on each other. "bok" is stored with the provider's
    // spelling, and "BOK" is then the same symbol, so nothing is redrawn. An unknown name raises
    // and changes nothing. An empty name clears the node's own image, and the type's index 4
    // returns.
    struct Case {
        QString name;
        QString nameAfter;
        int redraws;   // added by the step
        int index;
        bool raises;
    } const cases[] = {
        {"bok", "Bok", 1, 9, false},
        {"BOK", "Bok", 0, 9, false},
        {"Ukjent", "Bok", 0, 9, true},
        {"", "", 1, 4, false},
        {"", "", 0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The counter runs on through all cases, so only the difference over one step is compared.
        const int before = node->redraws;
        if (c.raises)
            EXPECT_EQ(messageOf([&] { node->SetImageName(c.name); }),
                      metatest::internalError("Klarte ikke finne grafisk symbol med navn: " + c.name,
                                              "TZylGraphicSymbolProvider.FindSymbol"));
        else
            node->SetImageName(c.name);
        EXPECT_EQ(node->GetImageName(), c.nameAfter);
        EXPECT_EQ(node->redraws - before, c.redraws);
        EXPECT_EQ(node->GetImageIndex(), c.index);
    }
    // The index is looked up at every call and not kept in the node, so a symbol taken out of the
    // image list gives -1 straight away.
    images->indexes.remove("Mappe");
    EXPECT_EQ(node->GetImageIndex(), -1);
}

} // namespace

namespace {

// Counts the has-children statements: the combined one (a select of one value) and the
// one per node.
struct QuestionCountingServices : TZYLDOADBServices {
    using TZYLDOADBServices::TZYLDOADBServices;
    QString SelectString(const QString& sql, const QString& defaultValue) override
    {
        ++combined;
        return TZYLDOADBServices::SelectString(sql, defaultValue);
    }
    int ExecSQLRowsProcessed(const QString& sql) override
    {
        ++single;
        return TZYLDOADBServices::ExecSQLRowsProcessed(sql);
    }
    int combined = 0;
    int single = 0;
};

// Children 1..5 below a parent of type "Foreldre", each asking the template of the case
// whether it has children of type "Barn".
struct HasChildrenCase {
    const char* name;
    const char* hasChildren;
    QList<bool> buttons;
    int combined;   // statements over all five ids (one more for each refused typing)
    int single;     // statements for one id each
};

// Adds counting services to the tree fixture. The tests written with TEST_F share this class but
// have no parameter, so only the TEST_P test may call GetParam.
class TreeHasChildrenTest : public TreeNodeTest, public ::testing::WithParamInterface<HasChildrenCase> {
protected:
    // Loads five children through the counting services and returns the button each one got during
    // the load. It then asks each child itself and expects the same answer, which adds to the
    // single count, so callers must reckon with those extra statements.
    QList<bool> buttonsAfterLoading(const zyl::Ref<IZylTreeNodeType_Internal>& parentType)
    {
        const zyl::Ref<MemoryTreeNode> parent = detachedRoot(parentType);
        parent->SetDBServices(services);
        parent->LoadChildren();
        QList<bool> buttons;
        for (int i = 0; i < parent->GetChildCount(); ++i) {
            buttons << memory(parent->GetChild(i))->expandButton;
            EXPECT_EQ(parent->GetChild(i)->HasChildren(), buttons.last()) << "child " << i;
        }
        return buttons;
    }

    void SetUp() override
    {
        TreeNodeTest::SetUp();
        // Needs the session that the base SetUp has just opened, and is released before the base
        // TearDown closes it.
        services = new QuestionCountingServices(session.get(), false);
    }
    void TearDown() override
    {
        services.reset();
        TreeNodeTest::TearDown();
    }

    zyl::Ref<QuestionCountingServices> services;
};

// The explicit order ties the list of buttons to the ids 1 to 5.
const char kFiveChildren[] = "select g as node_id, 'N' || g as node_caption from generate_series(1, 5) g order by g";

TEST_P(TreeHasChildrenTest, GiveEachNewChildTheButtonItsOwnStatementWouldGive)
{
    const HasChildrenCase& c = GetParam();
    const zyl::Ref<IZylTreeNodeType_Internal> parentType = nodeType(20, "Foreldre");
    const zyl::Ref<IZylTreeNodeType_Internal> childType = nodeType(21, "Barn");
    const zyl::Ref<IZylTreeNodeType_Internal> grandType = nodeType(22, "Barnebarn");
    relate(parentType, childType, QString::fromLatin1(kFiveChildren), QString());
    // The grandchildren are never loaded, so their child query is only there to give the relation
    // something to hold; what counts is the has-children query beside it.
    relate(childType, grandType, QStringLiteral("select 1 as node_id, 'x' as node_caption"),
           QString::fromUtf8(c.hasChildren));
    EXPECT_EQ(buttonsAfterLoading(parentType), c.buttons);
    // Asking each child again afterwards (above) runs one statement per child.
    EXPECT_EQ(services->combined, c.combined);
    EXPECT_EQ(services->single, c.single + 5);
}

// A placeholder standing alone, bare or quoted, can be answered for five ids at once. One inside a
// longer literal, glued to a digit (0[%ParentID%] becomes 01, 02 and so on) or followed by a
// comment is asked five times instead. "QuotedTakenAsText" takes two combined statements, because
// the first typing does not suit "like". The name of each case becomes part of the test name, so
// it must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Templates, TreeHasChildrenTest,
    ::testing::Values(
        HasChildrenCase{"BareNumber", "select 1 where [%ParentID%] > 3", {false, false, false, true, true}, 1, 0},
        HasChildrenCase{"QuotedComparedWithAnInteger",
                        "select 1 from generate_series(2, 3) g where g = '[%ParentID%]' limit 1",
                        {false, true, true, false, false}, 1, 0},
        HasChildrenCase{"QuotedTakenAsText", "select 1 where '[%PARENTID%]' like '4%';",
                        {false, false, false, true, false}, 2, 0},
        HasChildrenCase{"QuotedWithADoubledQuoteBeside",
                        "select 1 where 'it''s' <> '' and '[%ParentID%]' in ('1', '5')",
                        {true, false, false, false, true}, 1, 0},
        HasChildrenCase{"InsideALargerLiteral", "select 1 where 'n[%ParentID%]' = 'n2'",
                        {false, true, false, false, false}, 0, 5},
        HasChildrenCase{"AgainstAWord", "select 1 from generate_series(1, 2) g where g = 0[%ParentID%]",
                        {true, true, false, false, false}, 0, 5},
        HasChildrenCase{"BehindAComment", "select 1 where [%ParentID%] = 2 -- or [%ParentID%] = 3",
                        {false, true, false, false, false}, 0, 5},
        HasChildrenCase{"NoPlaceholder", "select 1", {true, true, true, true, true}, 1, 0}),
    [](const ::testing::TestParamInfo<HasChildrenCase>& info) { return std::string(info.param.name); });

// The second child type is asked only of the children the first said no for; a type
// without a query says yes without a statement.
TEST_F(TreeHasChildrenTest, ChildTypesAreAskedInOrderOfTheChildrenStillWithoutAYes)
{
    const zyl::Ref<IZylTreeNodeType_Internal> parentType = nodeType(20, "Foreldre");
    const zyl::Ref<IZylTreeNodeType_Internal> childType = nodeType(21, "Barn");
    relate(parentType, childType, QString::fromLatin1(kFiveChildren), QString());
    // The lists of child types do not own them.
    const zyl::Ref<IZylTreeNodeType_Internal> grandTypes[] = {nodeType(30, "Barnebarn"), nodeType(31, "Barnebarn"),
                                                              nodeType(32, "Alltid")};
    const char* const answersByType[] = {"select 1 where [%ParentID%] in (1, 2)", "select 1 where '[%ParentID%]' = '4'"};
    for (int i = 0; i < 2; ++i)
        relate(childType, grandTypes[i], QStringLiteral("select 1 as node_id, 'x' as node_caption"),
               QString::fromLatin1(answersByType[i]));
    // The first type says yes for 1 and 2. The second is asked about 3, 4 and 5 and says yes for
    // 4, so 3 and 5 stay without a button after two combined statements.
    EXPECT_EQ(buttonsAfterLoading(parentType), (QList<bool>{true, true, false, true, false}));
    EXPECT_EQ(services->combined, 2);
    // Asked again one by one: 1 and 2 by the first type only, 3, 4 and 5 by both.
    EXPECT_EQ(services->single, 2 + 3 * 2);

    relate(childType, grandTypes[2], QStringLiteral("select 1 as node_id, 'x' as node_caption"), QString());
    // Both counters start over so that the second load is measured alone.
    services->combined = services->single = 0;
    // The new type comes last, so the two queries still run before it; it then gives 3 and 5 their
    // yes.
    EXPECT_EQ(buttonsAfterLoading(parentType), (QList<bool>(5, true)));
    EXPECT_EQ(services->combined, 2) << "the third type needs no statement";
}

// Siblings of two types: each is asked its own type's child types, and the types that
// share a template and a session share its one statement.
TEST_F(TreeHasChildrenTest, SiblingsOfTwoTypesAreAskedTheirOwnTypesChildTypes)
{
    const zyl::Ref<IZylTreeNodeType_Internal> parentType = nodeType(20, "Foreldre");
    const zyl::Ref<IZylTreeNodeType_Internal> odd = nodeType(21, "Oddetal");
    const zyl::Ref<IZylTreeNodeType_Internal> even = nodeType(22, "Partal");
    relate(parentType, odd, QStringLiteral("select g as node_id, 'O' || g as node_caption from generate_series(1, 5, 2) g"),
           QString());
    relate(parentType, even, QStringLiteral("select g as node_id, 'P' || g as node_caption from generate_series(2, 4, 2) g"),
           QString());
    const zyl::Ref<IZylTreeNodeType_Internal> grandTypes[] = {nodeType(30, "Barnebarn"), nodeType(31, "Alltid")};
    const QString grandQuery = QStringLiteral("select 1 as node_id, 'x' as node_caption");
    // Both sibling types get this same text. The statement count of 1 below depends on it, since a
    // different template would need a statement of its own.
    const QString shared = QStringLiteral("select 1 where [%ParentID%] in (3, 4)");
    relate(odd, grandTypes[0], grandQuery, shared);
    relate(even, grandTypes[0], grandQuery, shared);
    // Only the even children have a second type, one that says yes without a statement.
    relate(even, grandTypes[1], grandQuery, QString());
    // Children 1, 3, 5, then 2, 4.
    EXPECT_EQ(buttonsAfterLoading(parentType), (QList<bool>{false, true, false, true, true}));
    EXPECT_EQ(services->combined, 1);
}

// A template the server refuses combined is asked once per child, and its own error
// reaches the caller as it did.
TEST_F(TreeHasChildrenTest, AFailingQueryFailsAsItsFirstOwnStatementDoes)
{
    const zyl::Ref<IZylTreeNodeType_Internal> parentType = nodeType(20, "Foreldre");
    const zyl::Ref<IZylTreeNodeType_Internal> childType = nodeType(21, "Barn");
    relate(parentType, childType, QString::fromLatin1(kFiveChildren), QString());
    const zyl::Ref<IZylTreeNodeType_Internal> grandType = nodeType(22, "Barnebarn");
    relate(childType, grandType, QStringLiteral("select 1 as node_id, 'x' as node_caption"),
           QStringLiteral("select 1 from finst_ikkje where id = [%ParentID%]"));
    // The expected text is fetched from the server by running the statement for the first child,
    // id 1, so the test does not have to spell out the server's wording. The load must raise that
    // message and not the one from the combined attempt.
    const QString alone = messageOf([&] { services->ExecSQLRowsProcessed("select 1 from finst_ikkje where id = 1"); });
    const zyl::Ref<MemoryTreeNode> parent = detachedRoot(parentType);
    parent->SetDBServices(services);
    EXPECT_EQ(messageOf([&] { parent->LoadChildren(); }), alone);
    EXPECT_FALSE(view->IsUpdating());
}

// The program's trace client goes to a trace window of the test's own.
class TreeNodeTraceTest : public TreeNodeTest {
protected:
    // Declared before the redirection that refers to it, so it is built first and destroyed last.
    // Both are in place before SetUp runs.
    testsupport::RecordingServer server{2};
    testsupport::ProgramTraceTo traced{server};
};

TEST_F(TreeNodeTraceTest, ChildrenReadThroughTheOlderColumnNamesWarnOncePerLoad)
{
    // Without an active trace client no warning would be sent, and the wait below would run to its
    // limit before failing.
    ASSERT_TRUE(L1DebugWindow().Active());
    const QString query = QStringLiteral("select g as id, 'C' || g as caption from generate_series(1, 3) g");
    const zyl::Ref<MemoryTreeNode> parent = detachedRoot(rot);
    EXPECT_EQ(parent->LoadChildrenByQuery(query, tall), 3);
    EXPECT_EQ(parent->LoadChildrenByQuery(query, tall), 3);
    QStringList warnings;
    // The warnings are polled for, and the list is read afresh each time until four have come or
    // the patience runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        warnings = server.received(0).filter("Trenode henter barn");
        return warnings.size() >= 4;
    }, testsupport::kPatienceMs));
    // The trace client adds the program's name in brackets after the message, so the expected text
    // has to end with it too.
    const QString suffix = QStringLiteral(". Query:") + kCrLf + query + QStringLiteral("   [")
        + L1DebugWindow().ApplicationName() + QStringLiteral("]");
    const QString idWarning = "Warning|Trenode henter barn via \"ID\", og ikke \"NODE_ID\"" + suffix;
    const QString captionWarning = "Warning|Trenode henter barn via \"CAPTION\", og ikke \"NODE_CAPTION\"" + suffix;
    // Two loads of three rows give two warnings each. A warning per row would make twelve, and one
    // per program run only two.
    EXPECT_EQ(warnings, QStringList({idWarning, captionWarning, idWarning, captionWarning}));
}

} // namespace
